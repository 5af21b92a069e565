#include "sheet/Ortevia.h"

namespace vt {

// The link is not built yet: every change passes.
void Ortevia(int, const QVariant&, bool&, int, const QString&, const FilaEditada&) {}

} // namespace vt
