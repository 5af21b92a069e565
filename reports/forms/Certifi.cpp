#include "reports/forms/Certifi.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "reports/Certificado.h"
#include "reports/CertificadoLibro.h"
#include "dialogs/Documentos.h"
#include "reports/forms/PiezasReporte.h"
#include "reports/forms/Preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vt {

using forms::Px;

Certifi::Certifi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Certifi"));
    ComboCCC = new QComboBox(this);
    ComboCCC->setObjectName(QStringLiteral("ComboCCC"));
    ComboCCC->setEditable(true);
    ComboCCC->setInsertPolicy(QComboBox::NoInsert);
    ComboCCC->setMaxVisibleItems(20);
    bSelDato = new QPushButton(this);
    bSelDato->setObjectName(QStringLiteral("bSelDato"));
    Preparar = new QPushButton(this);
    Preparar->setObjectName(QStringLiteral("Preparar"));
    Preparar->setDefault(true);
    TG = new grid::TDBGrid(this);
    TG->setObjectName(QStringLiteral("TG"));
    chkSaveAs = new QCheckBox(this);
    chkSaveAs->setObjectName(QStringLiteral("chkSaveAs"));
    txtSaveAs = new QLineEdit(this);
    txtSaveAs->setObjectName(QStringLiteral("txtSaveAs"));
    txtSaveAs->setAlignment(Qt::AlignRight);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    TG->setAllowAddNew(false);
    TG->setAllowDelete(false);
    TG->setAllowUpdate(true);
    // A pick from the list reads the template's concepts; a typed name is
    // read by Prepare, and only when it is listed.
    connect(ComboCCC, &QComboBox::activated, this, [this] { ComboCCC_Click(); });
    connect(bSelDato, &QPushButton::clicked, this, &Certifi::bSelDato_Click);
    connect(Preparar, &QPushButton::clicked, this, &Certifi::Preparar_Click);
    Form_Load();
    Coloca();
}

void Certifi::Coloca()
{
    // The buttons and the check box take the width of their captions in
    // the language in use, so that none is cut.
    const int m = Px(120);
    const int alto = std::max(Px(375), Preparar->sizeHint().height());
    const int wSel = std::max(Px(1260), bSelDato->sizeHint().width());
    const int wPrep = std::max(Px(1260), Preparar->sizeHint().width());
    const int ancho = Px(8400);
    const int wCombo = ancho - 4 * m - wSel - wPrep;
    ComboCCC->setGeometry(m, m, wCombo, alto);
    bSelDato->setGeometry(2 * m + wCombo, m, wSel, alto);
    Preparar->setGeometry(3 * m + wCombo + wSel, m, wPrep, alto);
    const int yGrid = 2 * m + alto;
    const int altoGrid = Px(3780);
    TG->setGeometry(m, yGrid, ancho - 2 * m, altoGrid);
    const int ySave = yGrid + altoGrid + m;
    const int wChk = chkSaveAs->sizeHint().width();
    chkSaveAs->setGeometry(m, ySave, wChk, alto);
    txtSaveAs->setGeometry(2 * m + wChk, ySave, ancho - 3 * m - wChk, alto);
    lblName->setGeometry(m, ySave + alto + m, ancho - 2 * m, alto);
    setFixedSize(ancho, ySave + 2 * alto + 3 * m);
}

Certifi::~Certifi()
{
    TG->setRecordset(db::Recordset());
    Data1.Close();
}

void Certifi::Form_Load()
{
    const EstadoGlobal& g = Globales();
    setWindowTitle(LangText(0, 6) + QStringLiteral(". ") + g.RutaCCC);
    bSelDato->setText(LangText(1, 0));
    Preparar->setText(LangText(2, 2));
    chkSaveAs->setText(LangText(7, 6));
    txtSaveAs->setToolTip(u' ' + LangText(8, 6) + u' ');
    listadas_ = PlantillasCertificado(g.RutaCCC);
    // The list is sorted as a sorted combo keeps it.
    QStringList orden = listadas_;
    std::sort(orden.begin(), orden.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    ComboCCC->clear();
    ComboCCC->addItems(orden);
    ComboCCC->setCurrentIndex(-1);
    ComboCCC->setEditText(QString());
}

QString Certifi::PlantillaElegida()
{
    const QString nombre = vb::Trim(ComboCCC->currentText());
    if (nombre.contains(u'.') && EsPlantillaListada(nombre, listadas_))
        return nombre;
    ui::MsgBox(LangText(1, 6) + u' ' + Globales().RutaCCC, ui::Buttons::Ok, ui::Icon::Exclamation);
    return QString();
}

void Certifi::ComboCCC_Click()
{
    const QString nombre = PlantillaElegida();
    if (nombre.isEmpty())
        return;
    const EstadoGlobal& g = Globales();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Preparar->setEnabled(false);
    lblName->setText(QStringLiteral("Reading VU_s ..."));
    const auto fin = [this] {
        lblName->clear();
        QApplication::restoreOverrideCursor();
        Preparar->setEnabled(true);
    };
    try {
        Conceptos = ConceptosPlantilla(g.RutaCCC + nombre);
        if (EsPlantillaLibro(nombre)) {
            const qsizetype punto = nombre.lastIndexOf(u'.');
            txtSaveAs->setText(g.RutaCCC + nombre.left(punto) + u'/' + g.ProductoActual + u'_'
                               + vb::FormatDate(vb::Now(), QStringLiteral("yymmdd_hhnn"))
                               + nombre.mid(punto));
            txtSaveAs->setCursorPosition(int(txtSaveAs->text().size()));
        }
        MuestraConceptos(Data1, *TG, nombre, Conceptos, QStringLiteral("VU_s"), 4650);
    } catch (const LayerError& e) {
        // A template that cannot be read lists nothing; the window stays.
        fin();
        ReportError(objectName() + QStringLiteral(". ComboCCC_Click."), ToErrorInfo(e));
        return;
    }
    fin();
}

void Certifi::bSelDato_Click()
{
    // That firm's installations get the dialog's second period.
    Filtro = SeleccionaDatos(this, Filtro, vb::UCase(Globales().NombreEmpresa).contains(QLatin1String("DREXA M")));
}

void Certifi::Preparar_Click()
{
    TG->commitPendingEdit();
    const QString nombre = PlantillaElegida();
    if (nombre.isEmpty())
        return;
    if (EsPlantillaLibro(nombre)) {
        // The filled workbook goes to the desktop's application in place of
        // a preview; another workbook certificate needs the template chosen
        // anew.
        Preparar->setEnabled(false);
        ArchivoCertificado = CertiProcExcel(objectName(), nombre, Filtro, ColActual, chkSaveAs->isChecked(),
                                            txtSaveAs->text(), LangText(0, 6),
                                            [this](const QString& t) { lblName->setText(t); });
        lblName->clear();
        if (!ArchivoCertificado.isEmpty())
            ViewDocumento(ArchivoCertificado);
        return;
    }
    MarcaAlarma = CertiProc(objectName(), nombre, Filtro, ColActual, LangText(0, 6), ArchivoCertificado);
    if (ArchivoCertificado.isEmpty())
        return;
    Preview p(this);
    const bool horizontal = Parametros().Printer.Horizontal;
    p.PrevCxH = horizontal ? 115 : 90;
    p.PrevRxH = horizontal ? 50 : 66;
    p.PrevGlp = ArchivoCertificado;
    p.PrevTit = windowTitle();
    p.PrintOff = MarcaAlarma ? -1 : 0;
    p.ExportOff = MarcaAlarma ? -1 : 0;
    VisorSinImpresion = MarcaAlarma;
    p.exec();
}

} // namespace vt
