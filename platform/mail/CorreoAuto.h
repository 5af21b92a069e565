#pragma once

#include <QString>

// The automatic mail of the system: what the program's mail sender is given
// (the hook Globales().Mail) by the log-on's lock-out notice and the
// capture's critical-value notice.
namespace vt::mail {

// The mode ("AUTO"), the addresses (several joined by "; "), an attachment
// path, the settings section that holds subject and body ("<Content3>"),
// and the texts that fill its fields.
struct CorreoAuto {
    QString Modo;
    QString Para;
    QString Copia;
    QString Adjuntar;
    QString Content;
    QString Param1;
    QString Param2;
    QString Param3;
    bool operator==(const CorreoAuto&) const = default;
};

} // namespace vt::mail
