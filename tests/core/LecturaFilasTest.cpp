/*
 * Checks the helpers that split a long key list into queries of limited size and build their
 * placeholders and parameters.
 */
#include "core/selection/LecturaFilas.h"

#include <gtest/gtest.h>

TEST(LecturaFilas, KeysGoInBatchesThatKeepTheirOrder)
{
    const auto keys = [](int n) {
        QStringList k;
        for (int i = 0; i < n; ++i)
            k << QStringLiteral("C%1").arg(i);
        return k;
    };
    EXPECT_TRUE(vt::KeyBatches({}).isEmpty());
    EXPECT_EQ(vt::KeyBatches(keys(vt::kKeysPerQuery)).size(), 1);
    // Two full batches plus one key leave a last batch of size 1, and joining the batches must
    // give back the original list.
    const QList<QStringList> batches = vt::KeyBatches(keys(2 * vt::kKeysPerQuery + 1));
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[1].size(), vt::kKeysPerQuery);
    EXPECT_EQ(batches[2], QStringList{keys(2 * vt::kKeysPerQuery + 1).last()});
    EXPECT_EQ(batches[0] + batches[1] + batches[2], keys(2 * vt::kKeysPerQuery + 1));

    // Placeholders are bound by position, so the fixed values must come before the keys.
    const QVariantList params = vt::ParamsWithKeys({QStringLiteral("M1"), 7}, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(params, (QVariantList{QStringLiteral("M1"), 7, QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(vt::Marcadores(3), QStringLiteral("?,?,?"));
}
