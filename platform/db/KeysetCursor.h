#pragma once

// The rows of a keyset cursor: at open only the keys of the query's rows
// are read, in the query's order; the rows themselves are fetched by key in
// pages as they are asked for and kept in a small cache, so a sheet of a
// million rows opens in the time of its keys and costs the memory of its
// keys. Clones share the keys and the cache.
//
// Only a query over one base table with a single integer key qualifies:
// "SELECT [TOP n] list FROM table [WHERE ...] [ORDER BY ...]", or a table
// opened by name. Other queries keep the static cursor.

#include "platform/db/Conexion.h"
#include "platform/db/RowStore.h"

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

    std::size_t size() const { return keys_.size(); }
    qint64 key(std::size_t id) const { return keys_[id]; }
    int keyField() const { return keyField_; }

    // The page holding row `id` and the row's place in it, fetched when it
    // is not cached. The reference holds until the next fetch.
    const RowStore& rowAt(std::size_t id, std::size_t* slot);
    // False when the row's key no longer finds a row (deleted by another
    // program, or by another cursor).
    bool exists(std::size_t id);

    // A row added through the cursor, by its key; returns its id.
    std::size_t append(qint64 key);
    // After a row was written: its page is read again when next asked for.
    void changed(std::size_t id, const QVariant& newKey);
    // Reads the keys again (Requery). Row ids start afresh.
    void reload();

    std::size_t memoryUse() const;

    // Rows per page and pages kept; tests make them small so that their
    // sheets page.
    static void setPaging(int pageRows, int pages);
    static int pageRows();

private:
    struct Page {
        RowStore rows;
        std::vector<bool> present;
        std::list<std::size_t>::iterator lru;
    };
    Page& fetch(std::size_t page);
    void drop(std::size_t page);

    Backend* backend() const;

    std::shared_ptr<ConnImpl> conn_;
    KeysetQuery query_;
    QVariantList params_;
    std::vector<FieldInfo> fields_;
    QString keyName_;   // the key as the query's dialect writes it
    int keyField_ = -1;
    std::vector<qint64> keys_;
    std::unordered_map<std::size_t, Page> pages_;
    std::list<std::size_t> lru_;   // most recent first
};

} // namespace vt::db
