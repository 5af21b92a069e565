#pragma once

// The rows a grid has painted lately, kept in segments of consecutive rows
// so that scrolling back costs no reading. A generation counter drops a
// segment that was read before the rows changed under it (a requery, a new
// filter, another sheet).

#include <QVariant>

#include <list>
#include <unordered_map>
#include <vector>

namespace vt::grid {

class RowCache {
public:
    using Row = std::vector<QVariant>;

    explicit RowCache(int segmentRows = 64, int maxSegments = 32);

    int segmentRows() const { return segmentRows_; }
    quint64 generation() const { return generation_; }
    // Every row may have changed: nothing cached is trusted any more.
    void invalidate();
    // One row changed (an edit): its segment is read again when asked for.
    void dropRow(qint64 row);

    // The cached row, or null; a hit makes its segment the most recent.
    const Row* row(qint64 row);
    qint64 segmentStart(qint64 row) const { return row - row % segmentRows_; }
    // Keeps `rows` read for the segment starting at `first` while the
    // generation was `generation`; false (and nothing kept) when it moved
    // on since. The least recently used segment makes room.
    bool store(quint64 generation, qint64 first, std::vector<Row> rows);
    std::size_t segmentCount() const { return segments_.size(); }

private:
    struct Segment {
        std::vector<Row> rows;
        std::list<qint64>::iterator lru;
    };
    int segmentRows_;
    int maxSegments_;
    quint64 generation_ = 0;
    std::unordered_map<qint64, Segment> segments_;
    std::list<qint64> lru_;
};

} // namespace vt::grid
