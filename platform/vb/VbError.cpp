#include "platform/vb/VbError.h"

#include <QHash>

namespace vt::vb {

VbError::VbError(int number, const QString& description, const QString& source)
    : LayerError(number, source, description.isEmpty() ? ErrorDescription(number) : description)
{
}

QString ErrorDescription(int number)
{
    static const QHash<int, QString> texts = {
        {3, QStringLiteral("Return without GoSub")},
        {5, QStringLiteral("Invalid procedure call or argument")},
        {6, QStringLiteral("Overflow")},
        {7, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {10, QStringLiteral("This array is fixed or temporarily locked")},
        {11, QStringLiteral("Division by zero")},
        {13, QStringLiteral("Type mismatch")},
        {28, QStringLiteral("Out of stack space")},
        {52, QStringLiteral("Bad file name or number")},
        {53, QStringLiteral("File not found")},
        {54, QStringLiteral("Bad file mode")},
        {55, QStringLiteral("File already open")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {59, QStringLiteral("Bad record length")},
        {61, QStringLiteral("Disk full")},
        {62, QStringLiteral("Input past end of file")},
        {63, QStringLiteral("Bad record number")},
        {64, QStringLiteral("Bad file name")},
        {67, QStringLiteral("Too many files")},
        {68, QStringLiteral("Device unavailable")},
        {70, QStringLiteral("Permission denied")},
        {71, QStringLiteral("Disk not ready")},
        {74, QStringLiteral("Can't rename with different drive")},
        {75, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {91, QStringLiteral("Object variable or With block variable not set")},
        {93, QStringLiteral("Invalid pattern string")},
        {94, QStringLiteral("Invalid use of Null")},
        {282, QStringLiteral("No foreign application responded to a DDE initiate")},
        {339, QStringLiteral("Component not correctly registered or a file is missing or invalid")},
        {365, QStringLiteral("Unable to unload within this context")},
        {380, QStringLiteral("Invalid property value")},
        {384, QStringLiteral("A form can't be moved or sized while minimized or maximized")},
        {396, QStringLiteral("'Property' cannot be set within a page")},
        {400, QStringLiteral("Form already displayed; can't show modally")},
        {401, QStringLiteral("Can't show non-modal form when modal form is displayed")},
        {424, QStringLiteral("Object required")},
        {429, QStringLiteral("ActiveX component can't create object")},
        {430, QStringLiteral("Class does not support Automation or does not support expected interface")},
        {438, QStringLiteral("Object doesn't support this property or method")},
        {440, QStringLiteral("Automation error")},
        {482, QStringLiteral("Printer error")},
        {32755, QStringLiteral("Cancel was selected.")},
    };
    const auto it = texts.constFind(number);
    if (it != texts.constEnd())
        return *it;
    return QStringLiteral("Application-defined or object-defined error");
}

void Raise(int number, const QString& description, const QString& source)
{
    throw VbError(number, description, source);
}

} // namespace vt::vb
