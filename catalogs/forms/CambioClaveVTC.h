#pragma once

// The configuration window's rename entries: the new code asked for and
// checked, the refusal or the merge question, the run and its outcome; and
// the rename a left-over journal tells of, offered when the window opens.

#include "catalogs/CascadaCambioClave.h"

namespace vt {

class VTC;

// PopMaqRename, PopProRename, PopFrmRename, PopCarRename: the window's
// current code of kind `c` renamed everywhere.
void PopRename(VTC& w, ClaseCambio c);

// When the window first shows: the four rename entries enabled and wired;
// then, when a rename was stopped before it ended, the question whether to
// take it back (or complete it, once its commits had begun), and that done.
void PreparaRenombres(VTC& w);

} // namespace vt
