#pragma once

namespace vt::test {

// Registers every chart and study window for its kinds, as the program does
// at its start. (Apart from the tests, as the chart headers and the sheet's
// share names.)
void RegistraVentanasPrograma();

} // namespace vt::test
