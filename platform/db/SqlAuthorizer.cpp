#include "platform/db/SqlAuthorizer.h"

#include <sqlite3.h>

#include <cstring>

namespace vt::db {

namespace {

// The programs are single-threaded; a scope counts for every connection of
// its thread, as the layer's own statements may touch any of them.
thread_local int t_own = 0;

// Pragmas that only read the schema or check the file.
bool describesSchema(const char* name)
{
    static const char* const kRead[] = {"table_info", "table_xinfo", "index_info", "index_xinfo", "index_list",
                                        "database_list", "foreign_key_list", "collation_list", "integrity_check",
                                        "quick_check"};
    for (const char* k : kRead)
        if (sqlite3_stricmp(name, k) == 0)
            return true;
    return false;
}

int authorize(void*, int action, const char* a, const char*, const char*, const char*)
{
    if (t_own > 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH: // VACUUM INTO attaches its target too
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        return a && describesSchema(a) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

} // namespace

void installAuthorizer(sqlite3* db)
{
    // Defensive mode keeps statements from corrupting the file on purpose
    // (writable schema, shadow tables of the full-text indexes).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(db, authorize, nullptr);
}

OwnStatements::OwnStatements()
{
    ++t_own;
}

OwnStatements::~OwnStatements()
{
    --t_own;
}

} // namespace vt::db
