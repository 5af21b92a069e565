#include "sheet/Brunelo.h"

namespace vt {

// The link is not built yet: an accepted value is stored and nothing else
// happens.
void Brunelo(int, const QVariant&, int, const QString&, const FilaEditada&) {}

} // namespace vt
