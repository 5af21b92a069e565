/*
 * Writes pasted text into the sheet's recordset and reports what was refused. ImportaEnHoja does
 * the run: it logs the start if the policy asks for it, passes the user's rights and the
 * characteristics to ImportaTexto, records the changes, shows the refusals and moves to the last
 * N. Import is the window around it; its owner fills Destino and calls Form_Load before showing
 * it. FinalOK turns true only after a run that reached its end.
 */
#include "sheet/forms/Import.h"

#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "sheet/GrabaLog.h"
#include "sheet/Importacion.h"
#include "sheet/TextoImportacion.h"
#include "sheet/ValidaImportacion.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

QString numero(qint64 n)
{
    return NumberText(n);
}

// The summary of the refused cells and, under it, each of them: its line,
// column, text and why.
void MuestraRechazos(const ResultadoImportacion& r, int total)
{
    const ArregloCaracteristicas& cars = Globales().Caracteristicas;
    ui::Message m;
    m.text = numero(r.rechazadas) + QStringLiteral(" / ") + numero(total) + u' ' + LangText(11, 67);
    // The count covers all refused cells, while the list may hold fewer. With 120 refused and 100
    // listed, the extra line speaks of 20.
    if (r.rechazadas > int(r.rechazos.size()))
        m.text += QStringLiteral("\n") + LangText(26, 25).replace(QStringLiteral("%1"), numero(r.rechazadas - int(r.rechazos.size())));
    m.icon = ui::Icon::Exclamation;
    m.columns = {LangText(21, 25), LangText(22, 25), LangText(23, 25), LangText(24, 25)};
    for (const CeldaRechazada& c : r.rechazos) {
        // Characteristics are numbered from 1. A cell with index 0 or beyond the array gets a
        // blank record, so its reason can be worded without reading outside the array.
        const RegCaracteristica car =
            c.caracteristica >= 1 && c.caracteristica < cars.size() ? cars[c.caracteristica] : RegCaracteristica();
        m.rows.append({numero(c.linea), c.campo, c.texto, TextoMotivoRechazo(c.motivo, car)});
    }
    ui::current().message(m);
}

} // namespace

bool ImportaEnHoja(const QString& ventana, int seccion, const DestinoImportacion& destino, const QString& texto,
                   bool csv, int colFecha, int colHora)
{
    EstadoGlobal& g = Globales();
    const QString donde = csv ? ventana + QStringLiteral(". cmdPegar_Click") : ventana + QStringLiteral(". Aceptar_Click.");
    // Column 0 is refused before anything is logged or written. It is also the default of
    // DestinoImportacion, so a destination that was not filled in ends here.
    if (destino.columna == 0) {
        ui::MsgBox(LangText(1, seccion), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    vb::SetMousePointer(vb::pointer::Hourglass);
    db::Recordset rs = destino.rs;
    db::Conexion con = destino.con;
    // Read once, so that the start and the end of one run are either both to be logged or both
    // not.
    const bool registra = g.PoliticaSeguridad.RMaBiCa == 1;
    QString paso = QStringLiteral("PreProcess");
    try {
        if (registra) {
            const QString campo = destino.columna < rs.FieldCount() ? rs.field(destino.columna).Name() : QString();
            GrabaLog(LangText(8, 67) + QStringLiteral(" N=") + numero(destino.nInicial) + u' ' + campo);
        }
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(donde, ToErrorInfo(e), QStringLiteral("\n\nDoing ") + paso, ui::Icon::Critical);
        // The start is logged before the import, so a failure here ends the run with no cell
        // written.
        return false;
    }
    OpcionesImportacion op;
    op.columnaInicial = destino.columna;
    op.nInicial = destino.nInicial;
    op.csv = csv;
    op.colFecha = colFecha;
    op.colHora = colHora;
    // Only users with the right to modify may replace existing values. The right to capture is
    // checked apart, in Import::Form_Load.
    op.sobrescribe = g.DerechosUsuario.tiene(Derecho::Modificar);
    op.usuario = g.UsuarioActual;
    op.ahora = vb::Now();
    op.caracteristicas = &g.Caracteristicas;
    op.historia = &g.HistEspecificaciones;
    const ResultadoImportacion r = ImportaTexto(rs, con, texto, op);
    // Both updates come before the test of r.completa, because a run that stopped halfway may
    // already have written cells whose changes must be accounted for.
    if (r.fechaMinima)
        BajaFechasCambio(*r.fechaMinima);
    // Raised by one for each run that wrote something, however many cells it wrote.
    if (r.escritas > 0)
        ++Seleccion().CambiosHoja;
    if (!r.completa) {
        vb::SetMousePointer(vb::pointer::Default);
        QString cola = QStringLiteral("\n\nDoing ") + r.paso;
        if (r.lineaError > 0)
            cola += QStringLiteral("\nLine ") + numero(r.lineaError)
                + (r.campoError.isEmpty() ? QString() : QStringLiteral(", ") + r.campoError);
        ReportError(donde, r.error, cola, ui::Icon::Critical);
        return false;
    }
    // With 45 written and 5 refused the total is 50, and the summary begins "5 / 50".
    const int total = r.escritas + r.rechazadas;
    if (r.rechazadas > 0)
        MuestraRechazos(r, total);
    try {
        // The search starts from the first record, so it does not depend on where the import left
        // the cursor. It is skipped when no line was imported or there are no rows.
        if (r.ultimaN > 0 && rs.RecordCount() > 0)
            rs.Find(QStringLiteral("N=") + numero(r.ultimaN), 0, db::SearchDirection::Forward, db::adbookmark::First);
        if (registra)
            GrabaLog(LangText(9, 67) + QStringLiteral(" N=") + numero(r.ultimaN) + u' ' + r.nombreCampoDerecho + u' '
                     + numero(r.escritas) + QStringLiteral(" / ") + numero(total) + u' ' + LangText(10, 67));
    } catch (const LayerError& e) {
        // By now the cells are written. A false result from here means that the positioning or the
        // closing log line failed, not that the import was undone.
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(donde, ToErrorInfo(e), QStringLiteral("\n\nDoing PostProcess"), ui::Icon::Critical);
        return false;
    }
    vb::SetMousePointer(vb::pointer::Default);
    return true;
}

Import::Import(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Import"));
    setWindowTitle(QStringLiteral("Importación de Tablas"));
    auto* v = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Aceptar = new QPushButton(QStringLiteral("Pegar"), this);
    v->addWidget(Text1);
    v->addWidget(Aceptar, 0, Qt::AlignRight);
    resize(forms::Px(6600), forms::Px(4800));
    connect(Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });
}

void Import::Form_Load(const QString& tituloColumna, const QString& texto)
{
    if (QWidget* p = parentWidget())
        move(p->geometry().topLeft() + QPoint(forms::Px(4410), forms::Px(720)));
    if (!tituloColumna.isEmpty())
        setWindowTitle(LangText(0, 25) + QStringLiteral(" @") + tituloColumna);
    Aceptar->setText(forms::Caption(12, 2, Aceptar->text()));
    Aceptar->setEnabled(Globales().DerechosUsuario.tiene(Derecho::Capturar));
    // The text box shows line feeds as breaks; the import reads the text
    // as it came, so it is kept apart until the user edits it.
    Text1->setPlainText(texto);
    original_ = texto;
    // Cleared on each load, so the result of an earlier run is not taken for this one.
    FinalOK = false;
}

void Import::Aceptar_Click()
{
    const QString shown = Text1->toPlainText();
    QString texto = original_;
    // The original is compared in the form the text box gives back. Pairs are replaced before lone
    // carriage returns; the other way round "a\r\nb" would become two breaks and look edited. If
    // both agree, the original with its own line ends is imported.
    if (shown != QString(original_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'))
        texto = shown;
    // On failure the window stays open with its text, so the user can correct it and paste again.
    if (!ImportaEnHoja(objectName(), 25, Destino, TextoImportacionDelPortapapeles(texto)))
        return;
    FinalOK = true;
    accept();
}

} // namespace vt
