#pragma once

#include <QList>
#include <QString>

// The automatic mail of the system: what the sender is given, and the
// stand-in sender the programs install until mail is sent for real. The
// stand-in keeps every mail it is given and sends nothing.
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

class BuzonPendiente {
public:
    void guarda(const CorreoAuto& correo) { correos_ << correo; }
    const QList<CorreoAuto>& correos() const { return correos_; }
    void limpia() { correos_.clear(); }

private:
    QList<CorreoAuto> correos_;
};

// The program's one stand-in box.
BuzonPendiente& Pendientes();

} // namespace vt::mail
