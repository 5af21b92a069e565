/*
 * Turns the current data selection into delimited text and hands it to the clipboard or to a file.
 * Aceptar_Click picks the route, and both routes take the same steps: Opciones and Textos read the
 * window, the heading lines are built, AbreSeleccion opens the shared RsAnalisis, and
 * FilasExportacion passes its rows on line by line. They differ when the selection cannot be
 * opened: the clipboard route drops everything, while the file route keeps the headings. The owner
 * must call Form_Load before showing the window, since it sets the texts, the file name and
 * ColActual.
 */
#include "sheet/forms/Export.h"

#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SeleDato.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>

namespace vt {

namespace {

// Ends each clipboard line and is also the separator behind the "Enter" option.
const QString kCrLf = QStringLiteral("\r\n");

// Errors of the file export by the runtime's numbers.
constexpr qint64 kRutaNoEncontrada = 76;

} // namespace

Export::Export(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Export"));
    setWindowTitle(QStringLiteral("Exportar a archivo externo "));
    auto* v = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    auto* f1 = new QGridLayout(Frame1);
    chkTitulos = new QCheckBox(QStringLiteral("Títulos"), Frame1);
    chkCaraProps = new QCheckBox(QStringLiteral("Propiedades Características"), Frame1);
    chkNumero = new QCheckBox(QStringLiteral("N muestra"), Frame1);
    chkIdenti = new QCheckBox(QStringLiteral("Identificación muestra"), Frame1);
    f1->addWidget(chkTitulos, 0, 0);
    f1->addWidget(chkCaraProps, 0, 1);
    f1->addWidget(chkNumero, 1, 0);
    f1->addWidget(chkIdenti, 1, 1);
    Frame2 = new QGroupBox(this);
    auto* f2 = new QHBoxLayout(Frame2);
    const char* seps[] = {"Tabs", "Comas", "Espacios", "Enter"};
    // The index ties three places together: these buttons, the captions 8 to 11 in Form_Load and
    // the separator table in Opciones. A change of order has to be made in all of them.
    for (int i = 0; i < 4; ++i) {
        Separar[std::size_t(i)] = new QRadioButton(QString::fromLatin1(seps[i]), Frame2);
        f2->addWidget(Separar[std::size_t(i)]);
    }
    Frame3 = new QGroupBox(this);
    auto* f3 = new QGridLayout(Frame3);
    // Radio buttons exclude each other among children of one parent, so the target choice in
    // Frame3 stays independent of the separator choice in Frame2.
    optClipB = new QRadioButton(Frame3);
    optArchivo = new QRadioButton(Frame3);
    ExpFile = new QLineEdit(Frame3);
    ExpFile->setMinimumWidth(forms::Px(3600));
    f3->addWidget(optClipB, 0, 0);
    f3->addWidget(optArchivo, 1, 0);
    f3->addWidget(ExpFile, 1, 1);
    auto* botones = new QHBoxLayout;
    bSelDato = new QPushButton(this);
    Aceptar = new QPushButton(this);
    Aceptar->setDefault(true);
    botones->addWidget(bSelDato);
    botones->addStretch();
    botones->addWidget(Aceptar);
    v->addWidget(Frame1);
    v->addWidget(Frame2);
    v->addWidget(Frame3);
    v->addLayout(botones);
    for (QCheckBox* c : {chkTitulos, chkCaraProps, chkNumero, chkIdenti})
        c->setChecked(true);
    Separar[0]->setChecked(true);
    optClipB->setChecked(true);
    // A replaceable function, so that the owner can send the text elsewhere without touching
    // CopyPortapapeles.
    Portapapeles = [](const QString& t) {
        QClipboard* c = QGuiApplication::clipboard();
        c->clear();
        c->setText(t);
    };
    // The signal fires both when the option is set and when it is cleared, so this one connection
    // also covers the choice of optArchivo. It is made after the defaults are set, hence the
    // direct call at the end of Form_Load.
    connect(optClipB, &QRadioButton::toggled, this, [this] { optClipB_Click(); });
    connect(bSelDato, &QPushButton::clicked, this, [this] { bSelDato_Click(); });
    connect(Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });
}

void Export::Form_Load(int columnaGrid)
{
    if (QWidget* p = parentWidget())
        move(p->geometry().topLeft() + QPoint(forms::Px(3000), forms::Px(600)));
    setWindowTitle(forms::Caption(0, 21, windowTitle()));
    Frame1->setTitle(forms::Caption(1, 21));
    chkTitulos->setText(forms::Caption(5, 21, chkTitulos->text()));
    chkCaraProps->setText(forms::Caption(20, 21, chkCaraProps->text()));
    chkNumero->setText(forms::Caption(19, 21, chkNumero->text()));
    chkIdenti->setText(forms::Caption(6, 21, chkIdenti->text()));
    Frame2->setTitle(forms::Caption(7, 21));
    for (int i = 0; i < 4; ++i)
        Separar[std::size_t(i)]->setText(forms::Caption(8 + i, 21, Separar[std::size_t(i)]->text()));
    Frame3->setTitle(forms::Caption(12, 21));
    optClipB->setText(forms::Caption(17, 21));
    optArchivo->setText(forms::Caption(18, 21));
    bSelDato->setText(forms::Caption(1, 0));
    Aceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    // In this pattern "nn" stands for the minutes, as "mm" is the month. A window loaded at
    // 14:07:09 proposes a name ending in _140709.xls, so exports made at different seconds do not
    // collide.
    ExpFile->setText(QStringLiteral("VLTRExport") + vb::FormatDate(vb::Now(), QStringLiteral("_yymmdd_hhnnss"))
                     + QStringLiteral(".xls"));
    // Grid column 7 gives 2, for example. AbreSeleccion uses the result to locate the rows, so
    // Form_Load must have run before an export.
    ColActual = columnaGrid - 5;
    optClipB_Click();
}

void Export::optClipB_Click()
{
    ExpFile->setEnabled(optArchivo->isChecked());
}

void Export::bSelDato_Click()
{
    // The dialog sets the selection's fields and characteristics; the
    // filter is the window's own.
    SeleDato d(this);
    d.Filtro = Filtro;
    d.Formato = Globales().FormatoActual;
    d.exec();
    // Taken back however the dialog was closed, as the result of exec is not looked at.
    Filtro = d.Filtro;
}

void Export::Aceptar_Click()
{
    if (optClipB->isChecked())
        CopyPortapapeles();
    else
        ExportArchivo();
}

OpcionesExportacion Export::Opciones(bool archivo) const
{
    OpcionesExportacion op;
    op.titulos = chkTitulos->isChecked();
    op.caraProps = chkCaraProps->isChecked();
    op.numero = chkNumero->isChecked();
    op.identi = chkIdenti->isChecked();
    // Same order as the Separar buttons: with the second one checked, i is 1 and the separator is
    // a comma.
    static const QString seps[] = {QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(" "), kCrLf};
    for (int i = 0; i < 4; ++i)
        if (Separar[std::size_t(i)]->isChecked())
            op.separador = seps[i];
    op.archivo = archivo;
    return op;
}

TextosExportacion Export::Textos(bool archivo) const
{
    TextosExportacion t;
    t.encabezado = Encabezado;
    t.lblEspSup = LangText(21, 21);
    t.lblEspInf = LangText(22, 21);
    t.lblLimSupCtl = LangText(23, 21);
    t.lblLimInfCtl = LangText(24, 21);
    t.lblEspNom = LangText(25, 21);
    t.tituloN = LangText(44, 0);
    t.tituloFecha = LangText(45, 0);
    t.tituloTurno = LangText(47, 0);
    t.tituloOperador = LangText(48, 0);
    // The only heading text that depends on the target; the others are the same for clipboard and
    // file.
    t.tituloBitacora = archivo ? LangText(16, 21) : LangText(26, 0);
    t.idioma = Globales().IdiomaActual;
    return t;
}

bool Export::AbreSeleccion()
{
    EstadoSeleccion& s = Seleccion();
    const EstadoGlobal& g = Globales();
    // The rows are located before the recordset is opened. Both calls work on the shared selection
    // state, and callers read RsAnalisis only after a true result.
    UbicaRenglones(s.ClonHojaDatos, ColActual, s.RenglonIni, s.RenglonFin);
    return IniDataProcOK(g.CadenaDatos, g.TablaDatos, Filtro, s.RsAnalisis, g.Caracteristicas[0].ColumnasSelect,
                         QStringLiteral("*"), 0, 0);
}

void Export::CopyPortapapeles()
{
    vb::SetMousePointer(vb::pointer::Hourglass);
    const EstadoGlobal& g = Globales();
    // Taken once and used for the headings and for the rows, so that both carry the same
    // characteristics in the same columns.
    const std::vector<int> sel = CaracteristicasSeleccionadas(g.Caracteristicas, Seleccion().CaractSelec);
    const OpcionesExportacion op = Opciones(false);
    QString texto;
    for (const QString& l : LineasEncabezadoExportacion(op, Textos(false), g.Caracteristicas, sel))
        texto += l + kCrLf;
    // The text gathered so far is dropped: the clipboard keeps what it had and the window stays
    // open for another selection.
    if (!AbreSeleccion()) {
        vb::SetMousePointer(vb::pointer::Default);
        return;
    }
    FilasExportacion(op, Seleccion().RsAnalisis, g.Caracteristicas, sel, [&](const QString& l) { texto += l + kCrLf; });
    // Handed over in one piece after the last row, so the clipboard does not receive a partial
    // export.
    Portapapeles(texto);
    vb::SetMousePointer(vb::pointer::Default);
    accept();
}

void Export::ExportArchivo()
{
    const QString donde = objectName() + QStringLiteral(". ExportArchivo.");
    ui::FileRequest pide;
    pide.mode = ui::FileMode::Folder;
    pide.title = LangText(40, 21) + u' ' + ExpFile->text();
    const std::optional<QString> carpeta = ui::current().chooseFile(pide);
    // No value or an empty one means that no folder was chosen, and the export ends without a
    // message. Only the folder is asked for; the file name comes from ExpFile.
    if (!carpeta || carpeta->isEmpty())
        return;
    const QString ruta = RutaConDiagonal(*carpeta) + ExpFile->text();
    // The question is put only when the file exists, because && stops at the first false operand.
    // Anything but Yes leaves the old file as it is.
    if (QFileInfo::exists(ruta)
        && ui::MsgBox(ruta + QStringLiteral("\n\n") + LangText(13, 21) + QStringLiteral("\n\n") + LangText(14, 21),
                      ui::Buttons::YesNo, ui::Icon::Exclamation, LangText(0, 21), 2)
            != ui::Answer::Yes)
        return;
    // The file is written beside its name and takes it only when every
    // write and the sync went through: a full disk or a killed run leaves
    // no half file (and the file it was to replace stays).
    files::WholeFileWriter f;
    if (!f.open(ruta)) {
        // The folder chosen is gone or the name cannot be a file: the
        // runtime's "path not found", and the name is typed again.
        const ErrorInfo e{kRutaNoEncontrada, QStringLiteral("Veltrano"), qt_error_string(f.errorNumber())};
        ReportError(donde, e, QStringLiteral("\n\n") + ruta + u'\n' + LangText(15, 21), ui::Icon::Exclamation);
        ExpFile->setFocus();
        return;
    }
    vb::SetMousePointer(vb::pointer::Hourglass);
    const EstadoGlobal& g = Globales();
    const std::vector<int> sel = CaracteristicasSeleccionadas(g.Caracteristicas, Seleccion().CaractSelec);
    const OpcionesExportacion op = Opciones(true);
    EscritorExportacion escritor(f);
    // Nothing is checked line by line; a failed write is learned from termina once all lines have
    // been handed over.
    for (const QString& l : LineasEncabezadoExportacion(op, Textos(true), g.Caracteristicas, sel))
        escritor.linea(l);
    // When the selection has no rows the file keeps its heading lines.
    const bool hayFilas = AbreSeleccion();
    // The result is kept because it is needed twice: here for the rows and at the end to decide
    // whether the window closes.
    if (hayFilas)
        FilasExportacion(op, Seleccion().RsAnalisis, g.Caracteristicas, sel,
                         [&](const QString& l) { escritor.linea(l); });
    const bool escrito = escritor.termina();
    // Restored before the result is examined, so the error message and the normal end both show
    // the usual pointer.
    vb::SetMousePointer(vb::pointer::Default);
    if (!escrito) {
        // The runtime's "Disk full" where the disk or the file's limit is
        // reached, its "Device I/O error" for any other failed write.
        const int causa = escritor.causa();
        // ENOSPC gives error 61, for example, and EIO gives 57. The system's own text for the
        // cause goes along in both cases.
        const bool lleno = causa == ENOSPC || causa == EDQUOT || causa == EFBIG;
        ReportError(donde, ErrorInfo{lleno ? 61 : 57, QStringLiteral("Veltrano"), qt_error_string(causa)},
                    QStringLiteral("\n"));
        return;
    }
    // Without rows the file with its headings is already in place, but the window stays open so
    // that the selection can be changed.
    if (hayFilas)
        accept();
}

} // namespace vt
