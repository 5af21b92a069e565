#pragma once

#include "platform/LayerError.h"

#include <QString>

// The runtime errors of the original's language, raised by this layer as
// exceptions with the same numbers, so that the system's handlers can branch
// on them ("resume", "skip", "show and leave") exactly as the original did.
namespace vt::vb {

namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int Subscript = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIO = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadFileName = 64;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPropertyValue = 380;
constexpr int PrinterError = 482;
constexpr int CancelSelected = 32755;
} // namespace err

class VbError : public LayerError {
public:
    // An empty description takes the runtime's own English text.
    explicit VbError(int number, const QString& description = QString(),
                     const QString& source = QString());

    // The runtime's numbers are 16-bit.
    int number() const { return static_cast<int>(LayerError::number()); }
};

// The runtime's English text of an error number ("Overflow", "File not
// found", ...); unknown numbers give "Application-defined or object-defined
// error".
QString ErrorDescription(int number);

[[noreturn]] void Raise(int number, const QString& description = QString(),
                        const QString& source = QString());

} // namespace vt::vb
