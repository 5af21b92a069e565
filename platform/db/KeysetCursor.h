#pragma once

// The rows of a keyset cursor: the keys of the query's rows, in the query's
// order, and the rows themselves fetched by key in pages as they are asked
// for and kept in a small cache, so a sheet of a million rows costs the
// memory of its keys. Clones share the keys and the cache.
//
// A small result reads all its keys at open. A large one whose order ends
// with the key (as a sheet's "order by Fecha,N" does) on the JET kind counts
// its rows at open and reads keys only when a position needs them: the first
// or last few thousand by themselves (what a grid opened on its last row
// shows), all of them on the first position in between. Membership is the
// one counted at open: rows added later (their keys above the highest one at
// the count) stay out; a row deleted by another program before its key was
// read leaves its place to the rows after it, and the last place of the
// stretch read reads as deleted.
//
// Only a query over one base table with a single integer or text key
// qualifies: "SELECT [TOP n] list FROM table [WHERE ...] [ORDER BY ...]",
// or a table opened by name; with a text key, only a query with an ORDER
// BY. Other queries keep the static cursor. A text
// key (a catalog's code) is held as a number of the cursor's own, one per
// distinct text, so that the keys of a catalog cost what a sheet's do;
// rows added by others are fenced off by the engine's row id then, since
// a new code may sort anywhere.

#include "platform/db/Conexion.h"
#include "platform/db/RowStore.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vt::db {

// The parts of a query a keyset cursor rebuilds its statements from.
struct KeysetQuery {
    QString head;   // "SELECT " or "SELECT TOP 500 " as written
    QString list;   // the select list
    QString table;  // the table as written in the query
    QString rest;   // WHERE / ORDER BY, empty when absent
};

// Splits `sql` when it has the one-table form above; false otherwise.
bool splitKeysetQuery(const QString& sql, KeysetQuery* out);

class KeysetRows {
public:
    // Opens the query as a keyset when it qualifies: fills `fields` with
    // the fields of the result and returns the rows; null otherwise (the
    // caller opens it as a static cursor).
    static std::shared_ptr<KeysetRows> open(const std::shared_ptr<ConnImpl>& conn, const KeysetQuery& query, const QVariantList& params,
                                            std::vector<FieldInfo>* fields);

    std::size_t size() const { return count_; }
    int keyField() const { return keyField_; }
    // True once every key is read (always, for a small result).
    bool allKeysRead() const { return complete_; }

    // The page holding row `id` and the row's place in it, fetched when it
    // is not cached. The reference holds until the next fetch.
    const RowStore& rowAt(std::size_t id, std::size_t* slot);
    // False when the row's key no longer finds a row (deleted by another
    // program, or by another cursor).
    bool exists(std::size_t id);

    // A row added through the cursor, by its key and the values it was
    // written with (every field, in field order); returns its id.
    std::size_t append(const QVariant& key, const std::vector<QVariant>& row);
    // After a row was written: its page is read again when next asked for.
    void changed(std::size_t id, const QVariant& newKey);
    // Reads the keys again (Requery). Row ids start afresh.
    void reload();

    std::size_t memoryUse() const;

    // Rows per page and pages kept; tests make them small so that their
    // sheets page.
    static void setPaging(int pageRows, int pages);
    static int pageRows();
    // Results of at least `fromRows` rows read their keys as needed, the
    // first and the last `endRows` of them by themselves; tests lower both
    // so that their sheets read keys lazily too.
    static void setLazyKeys(std::size_t fromRows, std::size_t endRows);

private:
    struct Page {
        RowStore rows;
        std::vector<bool> present;
        std::list<std::size_t>::iterator lru;
    };
    Page& fetch(std::size_t page);
    void drop(std::size_t page);

    Backend* backend() const;
    // Splits the order of `query_` for lazy reading; false when its last
    // term is not the key alone (the order of ties would then be the
    // engine's, which reading from either end cannot reproduce).
    bool splitOrder(const QString& keyColumn);
    // Makes sure the keys of rows [first, last) are read.
    void ensureKeys(std::size_t first, std::size_t last);
    std::vector<qint64> readKeys(const QString& order, std::size_t top);
    // The cursor's number for a key as the engine gives it (a text gets
    // the next free one the first time); the key a number stands for.
    qint64 keyOf(const QVariant& value);
    qint64 keyOf(const ColumnData& column, std::size_t row);
    QVariant keyValue(qint64 key) const;
    std::vector<qint64> keysOf(const RowStore& rows);
    void readEnd(bool tail);
    void readAllKeys();
    qint64& keyAt(std::size_t id);
    std::size_t headRows() const;
    std::size_t tailBegin() const;

    std::shared_ptr<ConnImpl> conn_;
    KeysetQuery query_;
    QVariantList params_;
    std::vector<FieldInfo> fields_;
    QString keyName_;   // the key as the query's dialect writes it
    int keyField_ = -1;
    // A text key: the texts by their numbers, and the numbers by text.
    bool textKey_ = false;
    std::vector<QString> texts_;
    QHash<QString, qint64> numbers_;
    // The column whose highest value at the count fences off the rows
    // added later: the key itself, or the row id for a text key.
    QString fence_;
    QString where_;      // the query's WHERE condition, for counting and reading keys
    QString order_;      // its ORDER BY terms, and the same reversed
    QString reversed_;
    bool lazy_ = false;  // the order allows reading keys from either end
    std::size_t count_ = 0;
    qint64 maxKey_ = 0;  // the table's highest fence value at the count
    // Every key once complete_; before, only the first headRows() (when
    // headRead_) and the rows from tailBegin() on (when tailRead_).
    bool complete_ = true;
    bool headRead_ = false;
    bool tailRead_ = false;
    std::vector<qint64> keys_;
    std::vector<qint64> head_;
    std::vector<qint64> tail_;
    std::unordered_map<std::size_t, Page> pages_;
    std::list<std::size_t> lru_;   // most recent first
};

} // namespace vt::db
