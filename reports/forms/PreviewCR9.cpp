#include "reports/forms/PreviewCR9.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Screen.h"
#include "platform/vb/VbError.h"
#include "reports/MarcadoPreview.h"
#include "reports/ReporteHTML.h"
#include "reports/forms/Preview.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace vt {

namespace {

constexpr int kSeccion = 64;

struct Reloj {
    Reloj() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~Reloj() { vb::SetMousePointer(vb::pointer::Default); }
    Reloj(const Reloj&) = delete;
    Reloj& operator=(const Reloj&) = delete;
};

} // namespace

PreviewCR9::PreviewCR9(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewCR9"));
    CRViewer91 = new QTextBrowser(this);
    CRViewer91->setObjectName(QStringLiteral("CRViewer91"));
    CRViewer91->setOpenLinks(false);
    bImprime = new QPushButton(this);
    bImprime->setObjectName(QStringLiteral("bImprime"));
    bExport = new QPushButton(this);
    bExport->setObjectName(QStringLiteral("bExport"));
    connect(bImprime, &QPushButton::clicked, this, &PreviewCR9::bImprime_Click);
    connect(bExport, &QPushButton::clicked, this, &PreviewCR9::bExport_Click);
    resize(forms::Px(9600), forms::Px(7200));
}

void PreviewCR9::showEvent(QShowEvent* e)
{
    setWindowState(windowState() | Qt::WindowMaximized);
    Form_Load();
    QDialog::showEvent(e);
}

void PreviewCR9::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void PreviewCR9::Form_Resize()
{
    const int boton = forms::Px(375);
    const int margen = forms::Px(60);
    bImprime->setGeometry(margen, margen, forms::Px(1500), boton);
    bExport->setGeometry(margen * 2 + forms::Px(1500), margen, forms::Px(1500), boton);
    const int arriba = margen * 2 + boton;
    CRViewer91->setGeometry(margen, arriba, std::max(1, width() - 2 * margen), std::max(1, height() - arriba - margen));
}

void PreviewCR9::Form_Load()
{
    Reloj reloj;
    bImprime->setText(forms::Caption(6, kSeccion, QStringLiteral("Imprimir")));
    bExport->setText(forms::Caption(8, kSeccion, QStringLiteral("A Excel")));
    bImprime->setEnabled(false);
    bExport->setEnabled(false);
    CRViewer91->clear();
    archivo_.clear();
    PeticionReporteTabla p;
    p.ventana = objectName();
    p.titulo = windowTitle();
    p.Reporte = Reporte;
    p.TipoCnx = TipoCnx;
    p.DataSource = DataSource;
    p.UserName = UserName;
    p.Password = Password;
    p.ICatalog = ICatalog;
    p.FormulaNom = FormulaNom;
    p.FormulaVal = FormulaVal;
    p.FormulaSelReg = FormulaSelReg;
    p.SortCampo1 = SortCampo1;
    p.SortDir1 = SortDir1;
    p.SortCampo2 = SortCampo2;
    p.SortDir2 = SortDir2;
    p.fuente = LeeFuenteInforme(windowTitle());
    const QString ruta = PreparaRutaReporte(windowTitle());
    if (ruta.isEmpty() || !EscribeReporteTabla(p, ruta))
        return;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return;
    archivo_ = ruta;
    Globales().ArchivoReporte = ruta;
    CRViewer91->setHtml(QString::fromUtf8(f.readAll()));
    bImprime->setEnabled(HabilitarPrint);
    bExport->setEnabled(HabilitarExport);
}

void PreviewCR9::bImprime_Click()
{
    if (!HabilitarPrint || archivo_.isEmpty())
        return;
    const std::optional<ui::PrinterChoice> c = ui::current().choosePrinter(ui::PrinterRequest{});
    if (!c)
        return;
    Reloj reloj;
    std::unique_ptr<QTextDocument> doc(CRViewer91->document()->clone());
    // A letter page at the screen's 96 dots an inch, the document laid out
    // on it and stretched over the paper.
    doc->setPageSize(c->landscape ? QSizeF(11 * 96, 8.5 * 96) : QSizeF(8.5 * 96, 11 * 96));
    trabajo_.Begin(c->printerName, c->outputFile, c->landscape, c->copies, windowTitle());
    for (int i = 0; i < doc->pageCount(); ++i) {
        if (i > 0)
            trabajo_.paper()->NewPage();
        trabajo_.paper()->PaintDocument(*doc, i);
    }
    if (!trabajo_.End()) {
        const QString destino = c->outputFile.isEmpty() ? c->printerName : c->outputFile;
        ReportError(objectName() + QStringLiteral(". bImprime_Click."),
                    ErrorInfo{vb::err::PrinterError, QStringLiteral("Printer"),
                              vb::ErrorDescription(vb::err::PrinterError) + QStringLiteral(": ") + destino});
    }
}

void PreviewCR9::bExport_Click()
{
    if (!HabilitarExport || archivo_.isEmpty())
        return;
    ui::FileRequest r;
    r.mode = ui::FileMode::Save;
    r.title = windowTitle();
    r.filter = QStringLiteral("Excel (*.xlsx)|*.xlsx");
    r.initialDir = Preview::GetFolderPath();
    r.fileName = TituloArchivoReporte(windowTitle()) + QStringLiteral(".xlsx");
    const std::optional<QString> elegido = ui::current().chooseFile(r);
    if (!elegido || elegido->isEmpty())
        return;
    QString destino = *elegido;
    if (!destino.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        destino += QStringLiteral(".xlsx");
    Reloj reloj;
    try {
        QFile f(archivo_);
        if (!f.open(QIODevice::ReadOnly))
            vb::Raise(vb::err::FileNotFound, vb::ErrorDescription(vb::err::FileNotFound) + QStringLiteral(": ") + archivo_);
        ExportaTablaLibro(CeldasTablaHTML(QString::fromUtf8(f.readAll())), destino);
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". bExport_Click."), ToErrorInfo(e));
    }
}

} // namespace vt
