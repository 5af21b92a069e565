#pragma once

#include "platform/db/DbError.h"

#include <QString>

struct sqlite3;

namespace vt::db {

// Checks the JET database password of the database `schema` ("main" or the
// alias of an attached file) against the salted hash kept in the file.
// A wrong password gives error 3031; a file without the layer's meta table is
// taken as one without password.
DbError verifyJetPassword(sqlite3* db, const QString& schema, const QString& password);

// The password check of a file whose pages may be damaged (before a
// salvage copies its rows): the stored hash is read by a full scan of the
// meta table, past a damaged index. NoPassword when the file keeps none;
// Unreadable when its meta table or password row cannot be read.
enum class JetPasswordCheck { Matches, NoPassword, Wrong, Unreadable };
JetPasswordCheck checkJetPasswordOfDamagedFile(sqlite3* db, const QString& password);

// Makes `password` the file's password (an empty one removes it). Creates the
// meta table when the file has none.
DbError setJetPassword(sqlite3* db, const QString& schema, const QString& password);

// Creates the meta table shared by the layer in `schema` when it is missing.
DbError ensureJetMeta(sqlite3* db, const QString& schema);

} // namespace vt::db
