#pragma once

#include "platform/db/Conexion.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QTextEdit;

namespace vt {

// The text keys of one characteristic (its CXPINFOP, CXPAVI01, CXPAVI02
// and CXPAVI03 columns).
struct ClavesAviso {
    QString Informacion;
    QString Limites;
    QString Corridas;
    QString Adhesion;
};

// One row of table TEX.
struct FilaTex {
    QString Clave;
    std::array<QString, 7> Lineas;
};

// Which texts are shown; the caller turns them on.
struct InterruptoresAviso {
    bool VerInformacion = false;
    bool VerAvisoLimites = false;
    bool VerAvisoCorridas = false;
    bool VerAvisoAdhesion = false;
};

// The caption's tail and the text of the notices switched on, in the
// system's order; VerInformacion is turned off after use.
struct TextoAviso {
    QString Titulo;
    QString Texto;
};
TextoAviso ArmaAviso(InterruptoresAviso& ver, const ClavesAviso& claves, const QList<FilaTex>& tex);

// Every row of TEX, in the table's order.
QList<FilaTex> LeeTablaTex(const vt::db::Conexion& con);

// The notice and information texts of one characteristic.
class Aviso : public QDialog {
    Q_OBJECT
public:
    explicit Aviso(QWidget* parent = nullptr);
    static Aviso& Instance();

    int ColAbs = 0;
    InterruptoresAviso Ver;

    // Where the texts come from: the configuration connection (closed: the
    // program's own), and the keys of characteristic ColAbs (set by the
    // program that holds them).
    vt::db::Conexion ConConfig;
    std::function<ClavesAviso(int)> ClavesDe;

    QTextEdit* Text1;

    void Form_Load();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace vt
