// The grid's segment cache, without a database.

#include "platform/grid/RowCache.h"

#include <gtest/gtest.h>

using vt::grid::RowCache;

namespace {

std::vector<RowCache::Row> rowsFrom(int first, int n)
{
    std::vector<RowCache::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QVariant(first + i)});
    return rows;
}

} // namespace

TEST(RowCache, KeepsRecentSegmentsAndDropsStaleOnes)
{
    RowCache c(4, 2);
    EXPECT_EQ(c.row(0), nullptr);
    EXPECT_EQ(c.segmentStart(9), 8);
    ASSERT_TRUE(c.store(c.generation(), 0, rowsFrom(0, 4)));
    ASSERT_TRUE(c.store(c.generation(), 4, rowsFrom(4, 4)));
    ASSERT_NE(c.row(1), nullptr);
    EXPECT_EQ(c.row(1)->front().toInt(), 1);
    // Segment 0 was used last: storing a third drops segment 4.
    ASSERT_TRUE(c.store(c.generation(), 8, rowsFrom(8, 2)));
    EXPECT_EQ(c.segmentCount(), 2u);
    EXPECT_EQ(c.row(5), nullptr);
    EXPECT_NE(c.row(2), nullptr);
    EXPECT_EQ(c.row(9)->front().toInt(), 9);
    EXPECT_EQ(c.row(10), nullptr) << "a short last segment ends where its rows end";

    // A read begun before the rows changed is not kept.
    const quint64 before = c.generation();
    c.invalidate();
    EXPECT_EQ(c.segmentCount(), 0u);
    EXPECT_FALSE(c.store(before, 0, rowsFrom(0, 4)));
    EXPECT_EQ(c.row(0), nullptr);
    EXPECT_FALSE(c.store(c.generation(), 3, rowsFrom(3, 4))) << "segments start on their boundary";

    // An edited row's segment goes; the others stay.
    ASSERT_TRUE(c.store(c.generation(), 0, rowsFrom(0, 4)));
    ASSERT_TRUE(c.store(c.generation(), 4, rowsFrom(4, 4)));
    c.dropRow(6);
    EXPECT_EQ(c.row(6), nullptr);
    EXPECT_NE(c.row(0), nullptr);
}
