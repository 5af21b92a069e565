#pragma once

#include <QtGlobal>

// A process-wide count of the statements the layer has run on any engine
// (queries, commands and the layer's own SQL), so that a caller can tell
// whether some work read the database at all.
namespace vt::db {

quint64 StatementCount();
// Called by the engines once per statement run.
void CountStatement();

} // namespace vt::db
