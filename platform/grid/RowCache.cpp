/*
 * Finds rows by the segment that holds them and drops the least recently used segment when full.
 * Map and use list change together: an entry keeps its own place in the list, newest first. Rows
 * read under an older generation are refused.
 */
#include "platform/grid/RowCache.h"

#include <algorithm>

namespace vt::grid {

RowCache::RowCache(int segmentRows, int maxSegments)
    : segmentRows_(std::max(1, segmentRows)), maxSegments_(std::max(1, maxSegments))
{
}

void RowCache::invalidate()
{
    ++generation_;
    segments_.clear();
    lru_.clear();
}

void RowCache::dropRow(qint64 row)
{
    auto it = segments_.find(segmentStart(row));
    if (it == segments_.end())
        return;
    lru_.erase(it->second.lru);
    segments_.erase(it);
}

const RowCache::Row* RowCache::row(qint64 row)
{
    if (row < 0)
        return nullptr;
    auto it = segments_.find(segmentStart(row));
    if (it == segments_.end())
        return nullptr;
    const std::size_t i = std::size_t(row - it->first);
    if (i >= it->second.rows.size())
        return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second.rows[i];
}

bool RowCache::store(quint64 generation, qint64 first, std::vector<Row> rows)
{
    if (generation != generation_ || first < 0 || first % segmentRows_ != 0)
        return false;
    // A segment stored again must first give up its old place in the list, or it would be listed
    // twice.
    dropRow(first);
    while (segments_.size() >= std::size_t(maxSegments_)) {
        segments_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(first);
    Segment& s = segments_[first];
    s.rows = std::move(rows);
    s.lru = lru_.begin();
    return true;
}

} // namespace vt::grid
