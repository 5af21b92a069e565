/*
 * Copies a range of rows of the open data sheet to a backup file. Form_Load proposes the sheet's
 * whole range and a starting folder, and turns the button off when the database is not of the Jet
 * type. Aceptar_Click stores the range in the shared selection, prepares the destination folder,
 * asks before replacing a file, and runs RespaldaHoja on a connection of its own. The window
 * closes on success; a refusal or failure leaves it open with its fields intact.
 */
#include "sheet/forms/Respaldo.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/GrabaLog.h"
#include "sheet/RespaldoHoja.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

Respaldo::Respaldo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Respaldo"));
    setWindowTitle(QStringLiteral("Respaldo de la Hoja de Datos"));
    auto* v = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    auto* g = new QGridLayout(Frame1);
    Label1 = new QLabel(Frame1);
    Label2 = new QLabel(Frame1);
    Label3 = new QLabel(Frame1);
    RenIni = new QLineEdit(Frame1);
    RenFin = new QLineEdit(Frame1);
    for (QLineEdit* e : {RenIni, RenFin}) {
        e->setMaxLength(6);
        // The upper bound matches the maximum length: six digits, 999999.
        e->setValidator(new QIntValidator(0, 999999, e));
        e->setFixedWidth(forms::Px(1000));
    }
    RespRuta = new QLineEdit(Frame1);
    RespRuta->setMinimumWidth(forms::Px(4000));
    g->addWidget(Label1, 0, 0);
    g->addWidget(RenIni, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(RenFin, 1, 1);
    g->addWidget(Label3, 2, 0, 1, 2);
    g->addWidget(RespRuta, 3, 0, 1, 2);
    Aceptar = new QPushButton(this);
    Aceptar->setDefault(true);
    v->addWidget(Frame1);
    v->addWidget(Aceptar, 0, Qt::AlignRight);
    connect(Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });
}

void Respaldo::Form_Load()
{
    if (QWidget* p = parentWidget())
        move(p->geometry().topLeft() + QPoint(forms::Px(3600), forms::Px(600)));
    setWindowTitle(forms::Caption(0, 23, windowTitle()));
    Frame1->setTitle(forms::Caption(1, 23));
    Label1->setText(forms::Caption(2, 23));
    Label2->setText(forms::Caption(3, 23));
    Label3->setText(forms::Caption(4, 23));
    Aceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    EstadoGlobal& g = Globales();
    // The range shown when there is no connection or reading the rows throws: 1 to 1. The error is
    // reported and loading goes on, so the user can still type a range.
    std::pair<qint32, qint32> rango{1, 1};
    try {
        if (db::Conexion* con = AbreConDatos())
            rango = RangoFilasHoja(*con, g.TablaDatos);
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". Form_Load."), ToErrorInfo(e), QString(), ui::Icon::Exclamation);
    }
    RenIni->setText(NumberText(rango.first));
    RenFin->setText(NumberText(rango.second));
    RespRuta->setText(CarpetaRespaldoInicial(g.RutaApp));
    // The copy is a JET file made by the JET engine's statements: a sheet
    // on a server has nothing to copy it with.
    if (Globales().TipoBD != tipobd::Jet) {
        Aceptar->setEnabled(false);
        ui::MsgBox(LangText(9, 23) + QStringLiteral("\n\n") + Globales().TipoBD, ui::Buttons::Ok, ui::Icon::Exclamation,
                   windowTitle());
    }
}

void Respaldo::Aceptar_Click()
{
    EstadoGlobal& g = Globales();
    // Form_Load disables the button in this case, but the method is public and can be called
    // without it.
    if (g.TipoBD != tipobd::Jet)
        return;
    EstadoSeleccion& s = Seleccion();
    // Stored before the checks below, so the selection keeps this range even if the user declines
    // to overwrite or the copy fails.
    s.RenglonIni = qint32(vb::Val(RenIni->text()));
    s.RenglonFin = qint32(vb::Val(RenFin->text()));
    // The next names are appended directly, so the folder must end in a slash: "D:/resp/" with
    // format "F1" and machine "M2" gives "D:/resp/F1/M2".
    const QString carpeta = RutaConDiagonal(RespRuta->text());
    const QString destino = RutaRespaldo(carpeta, g.FormatoActual, g.MaquinaActual, g.ProductoActual);
    // The folder has to exist before the copy is written into it; if it cannot be made, nothing
    // has been opened yet and there is nothing to undo.
    if (!CreaDir(carpeta + vb::Trim(g.FormatoActual) + u'/' + vb::Trim(g.MaquinaActual)))
        return;
    // The question appears just when the file exists, and an answer other than Yes stops here,
    // before the pointer changes or a connection is opened.
    if (QFileInfo::exists(destino)
        && ui::MsgBox(destino + u'\n' + LangText(5, 23) + u'\n' + LangText(6, 23), ui::Buttons::YesNo,
                      ui::Icon::Exclamation, LangText(0, 23))
            != ui::Answer::Yes)
        return;
    // From here on, each return has to come after the pointer is set back to the default.
    vb::SetMousePointer(vb::pointer::Hourglass);
    db::Conexion hoja;
    if (!OpenDBOK(g.CadenaDatos, hoja, true)) {
        vb::SetMousePointer(vb::pointer::Default);
        return;
    }
    ErrorInfo error;
    const bool hecho = RespaldaHoja(hoja, destino, g.TablaDatos, g.TablaLog, g.TablaAudit, s.RenglonIni, s.RenglonFin,
                                    g.ClaveBD, &error);
    // The connection is closed and the pointer restored before the result is looked at, so neither
    // is held while an error message waits for the user.
    hoja.Close();
    vb::SetMousePointer(vb::pointer::Default);
    if (!hecho) {
        ReportError(objectName() + QStringLiteral(". Aceptar_Click."), error, QStringLiteral("\n\n") + LangText(7, 23),
                    ui::Icon::Exclamation);
        return;
    }
    // The message names the full destination, since the window that showed the folder closes next.
    MensajeTemporal(u'\n' + LangText(8, 23) + u' ' + destino, ui::Icon::Information, 6);
    accept();
}

} // namespace vt
