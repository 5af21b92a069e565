#pragma once

#include "platform/LayerError.h"

namespace vt::xlsx {

// The numbers the workbook layer raises. 1004 is what the spreadsheet
// program answered to any operation it refused (a damaged or foreign file,
// a reference it could not resolve), and callers branch on it as they did.
namespace err {
constexpr qint64 Refused = 1004;
constexpr qint64 FileNotFound = 53;
} // namespace err

inline QString errSource() { return QStringLiteral("Veltrano.Xlsx"); }

} // namespace vt::xlsx
