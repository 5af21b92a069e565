#include "platform/db/Sentencias.h"

namespace vt::db {

namespace {
// Single-threaded like the rest of the program: no atomic needed.
quint64 cuenta = 0;
} // namespace

quint64 StatementCount() { return cuenta; }
void CountStatement() { ++cuenta; }

} // namespace vt::db
