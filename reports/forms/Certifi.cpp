#include "reports/forms/Certifi.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SeleDato.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "reports/Certificado.h"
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
    setFixedSize(Px(7200), Px(5400));
    ComboCCC = forms::Crea<QComboBox>(this, Px(120), Px(120), Px(4200), Px(315), QStringLiteral("ComboCCC"));
    ComboCCC->setEditable(true);
    ComboCCC->setInsertPolicy(QComboBox::NoInsert);
    ComboCCC->setMaxVisibleItems(20);
    bSelDato = forms::Crea<QPushButton>(this, Px(4440), Px(120), Px(1260), Px(375), QStringLiteral("bSelDato"));
    Preparar = forms::Crea<QPushButton>(this, Px(5820), Px(120), Px(1260), Px(375), QStringLiteral("Preparar"));
    Preparar->setDefault(true);
    TG = forms::Crea<grid::TDBGrid>(this, Px(120), Px(600), Px(6960), Px(3780), QStringLiteral("TG"));
    chkSaveAs = forms::Crea<QCheckBox>(this, Px(120), Px(4500), Px(1500), Px(315), QStringLiteral("chkSaveAs"));
    txtSaveAs = forms::Crea<QLineEdit>(this, Px(1680), Px(4500), Px(5400), Px(315), QStringLiteral("txtSaveAs"));
    txtSaveAs->setAlignment(Qt::AlignRight);
    lblName = forms::Crea<QLabel>(this, Px(120), Px(4920), Px(6960), Px(315), QStringLiteral("lblName"));
    TG->setAllowAddNew(false);
    TG->setAllowDelete(false);
    TG->setAllowUpdate(true);
    // A pick from the list reads the template's concepts; a typed name is
    // read by Prepare, and only when it is listed.
    connect(ComboCCC, &QComboBox::activated, this, [this] { ComboCCC_Click(); });
    connect(bSelDato, &QPushButton::clicked, this, &Certifi::bSelDato_Click);
    connect(Preparar, &QPushButton::clicked, this, &Certifi::Preparar_Click);
    Form_Load();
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
        TG->setRecordset(db::Recordset());
        Data1.ConnectionString = g.CadenaTrabajo;
        Data1.RecordSource = ConsultaCertifi();
        Data1.Parameters = {nombre};
        Data1.Refresh();
        AgregaConceptos(Data1.Connection(), nombre, Conceptos);
        Data1.Refresh();
        TG->setRecordset(Data1.Recordset());
        TG->column(0).visible = false;
        TG->column(1).caption = QStringLiteral("VU_s");
        TG->column(1).locked = true;
        TG->column(2).widthTwips = 4650;
        TG->columnsChanged();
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
    SeleDato d(this);
    d.SegundaFecha = vb::UCase(Globales().NombreEmpresa).contains(QLatin1String("DREXA M"));
    d.Filtro = Filtro;
    d.exec();
    Filtro = d.Filtro;
}

void Certifi::Preparar_Click()
{
    TG->commitPendingEdit();
    const QString nombre = PlantillaElegida();
    if (nombre.isEmpty())
        return;
    if (EsPlantillaLibro(nombre)) {
        ui::MsgBox(LangText(30, 6), ui::Buttons::Ok, ui::Icon::Information);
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
