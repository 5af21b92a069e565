#pragma once

struct sqlite3;

namespace vt::db {

// The JET kind's files are opened with an authorizer: statements that come
// from the system (its SQL, passed through the translator or as they stand)
// may not attach or detach files, compact into another file (VACUUM INTO)
// or run pragmas other than the ones that only describe the schema or
// check the file. The
// layer's own work (attaching the files a statement names, the union
// views, rebuilding a table) runs inside an OwnStatements scope.
void installAuthorizer(sqlite3* db);

class OwnStatements {
public:
    OwnStatements();
    ~OwnStatements();
    OwnStatements(const OwnStatements&) = delete;
    OwnStatements& operator=(const OwnStatements&) = delete;
};

} // namespace vt::db
