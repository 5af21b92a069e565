#include "reports/forms/RCarta.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/Documentos.h"
#include "dialogs/SelForm.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "reports/Calendario.h"
#include "reports/Certificado.h"
#include "reports/forms/PiezasReporte.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {

QString RCarta::Filtro;

namespace {

QDateTimeEdit* Selector(QWidget* parent, const char* nombre)
{
    auto* d = new QDateTimeEdit(parent);
    d->setObjectName(QLatin1String(nombre));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

RCarta::RCarta(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RCarta"));
    auto* raiz = new QVBoxLayout(this);

    auto* fila1 = new QHBoxLayout;
    auto* Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* periodo = new QGridLayout(Frame2);
    dtpFecI = Selector(Frame2, "dtpFecI");
    dtpFecF = Selector(Frame2, "dtpFecF");
    auto* lDesde = new QLabel(Frame2);
    lDesde->setObjectName(QStringLiteral("Label1"));
    auto* lHasta = new QLabel(Frame2);
    lHasta->setObjectName(QStringLiteral("Label2"));
    opFabricacion = new QRadioButton(QStringLiteral("Fabricación"), Frame2);
    opFabricacion->setObjectName(QStringLiteral("opFabricacion"));
    opCaducidad = new QRadioButton(QStringLiteral("Caducidad"), Frame2);
    opCaducidad->setObjectName(QStringLiteral("opCaducidad"));
    opFabricacion->setChecked(true);
    periodo->addWidget(lDesde, 0, 0);
    periodo->addWidget(dtpFecI, 0, 1);
    periodo->addWidget(opFabricacion, 0, 2);
    periodo->addWidget(lHasta, 1, 0);
    periodo->addWidget(dtpFecF, 1, 1);
    periodo->addWidget(opCaducidad, 1, 2);
    fila1->addWidget(Frame2, 1);

    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* ambito = new QVBoxLayout(Frame3);
    bFormato = new QPushButton(Frame3);
    bFormato->setObjectName(QStringLiteral("bFormato"));
    bMaquina = new QPushButton(Frame3);
    bMaquina->setObjectName(QStringLiteral("bMaquina"));
    bProceso = new QPushButton(Frame3);
    bProceso->setObjectName(QStringLiteral("bProceso"));
    ambito->addWidget(bFormato);
    ambito->addWidget(bMaquina);
    ambito->addWidget(bProceso);
    fila1->addWidget(Frame3);
    raiz->addLayout(fila1);

    auto* fila2 = new QHBoxLayout;
    auto* textos = new QGridLayout;
    auto* lFiltro = new QLabel(this);
    lFiltro->setObjectName(QStringLiteral("Label5"));
    auto* lColu = new QLabel(this);
    lColu->setObjectName(QStringLiteral("Label6"));
    Filt = new QLineEdit(this);
    Filt->setObjectName(QStringLiteral("Filt"));
    Filt->setMaxLength(80);
    Colu = new QLineEdit(this);
    Colu->setObjectName(QStringLiteral("Colu"));
    Colu->setMaxLength(80);
    textos->addWidget(lFiltro, 0, 0);
    textos->addWidget(Filt, 0, 1);
    textos->addWidget(lColu, 1, 0);
    textos->addWidget(Colu, 1, 1);
    fila2->addLayout(textos, 1);
    auto* FrameNivel = new QGroupBox(this);
    FrameNivel->setObjectName(QStringLiteral("Frame4"));
    auto* niveles = new QVBoxLayout(FrameNivel);
    chkNivel[0] = nullptr;
    for (int i = 3; i >= 1; --i) {
        chkNivel[i] = new QCheckBox(FrameNivel);
        chkNivel[i]->setObjectName(QStringLiteral("chkNivel%1").arg(i));
        niveles->addWidget(chkNivel[i]);
    }
    chkNivel[3]->setChecked(true);
    fila2->addWidget(FrameNivel);
    auto* FrameLim = new QGroupBox(this);
    FrameLim->setObjectName(QStringLiteral("Frame5"));
    auto* limites = new QVBoxLayout(FrameLim);
    opLimAmar = new QRadioButton(QStringLiteral("de Control"), FrameLim);
    opLimAmar->setObjectName(QStringLiteral("opLimAmar"));
    opLimRojo = new QRadioButton(QStringLiteral("Especificación"), FrameLim);
    opLimRojo->setObjectName(QStringLiteral("opLimRojo"));
    opLimAmar->setChecked(true);
    limites->addWidget(opLimAmar);
    limites->addWidget(opLimRojo);
    fila2->addWidget(FrameLim);
    raiz->addLayout(fila2);

    auto* fila3 = new QHBoxLayout;
    ComboCCC = new QComboBox(this);
    ComboCCC->setObjectName(QStringLiteral("ComboCCC"));
    ComboCCC->setEditable(true);
    ComboCCC->setInsertPolicy(QComboBox::NoInsert);
    Preparar = new QPushButton(this);
    Preparar->setObjectName(QStringLiteral("Preparar"));
    Preparar->setDefault(true);
    fila3->addWidget(ComboCCC, 1);
    fila3->addWidget(Preparar);
    raiz->addLayout(fila3);
    TG = new grid::TDBGrid(this);
    TG->setObjectName(QStringLiteral("TG"));
    TG->setAllowAddNew(false);
    TG->setAllowDelete(false);
    TG->setAllowUpdate(true);
    TG->setMinimumHeight(180);
    raiz->addWidget(TG, 1);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    raiz->addWidget(Label4);

    // Captions from the language table.
    setWindowTitle(QStringLiteral("Carta de Calidad"));
    Frame2->setTitle(LangText(6, 0));
    lDesde->setText(LangText(7, 36));
    lHasta->setText(LangText(8, 36));
    lFiltro->setText(LangText(3, 0));
    lColu->setText(LangText(4, 0));
    Frame3->setTitle(LangText(7, 26));
    Preparar->setText(LangText(2, 2));
    FrameNivel->setTitle(LangText(45, 44));
    chkNivel[3]->setText(LangText(46, 44));
    chkNivel[2]->setText(LangText(47, 44));
    chkNivel[1]->setText(LangText(48, 44));

    connect(ComboCCC, &QComboBox::activated, this, [this] { ComboCCC_Click(); });
    connect(Preparar, &QPushButton::clicked, this, &RCarta::Preparar_Click);
    connect(bFormato, &QPushButton::clicked, this, &RCarta::bFormato_Click);
    connect(bMaquina, &QPushButton::clicked, this, &RCarta::bMaquina_Click);
    connect(bProceso, &QPushButton::clicked, this, &RCarta::bProceso_Click);
    Form_Load();
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

RCarta::~RCarta()
{
    TG->setRecordset(db::Recordset());
    Data1.Close();
}

void RCarta::Form_Load()
{
    IniciaSelFormatos(1);
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    RotulosAmbito(bFormato, bMaquina, bProceso);
    // The whole of yesterday.
    const double ayer = std::floor(vb::Now()) - 1;
    dtpFecI->setDateTime(vb::FromDate(ayer));
    dtpFecF->setDateTime(vb::FromDate(ayer + vb::TimeSerial(23, 59, 59)));
    Filt->setText(vb::Trim(Filtro));
    Colu->setText(vb::Trim(Parametros().ParamGrafica.ColumnasSel));
    listadas_ = vb::DirList(CarpetaCliente() + QStringLiteral("*.xls"));
    QStringList orden = listadas_;
    std::sort(orden.begin(), orden.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    ComboCCC->clear();
    ComboCCC->addItems(orden);
    ComboCCC->setCurrentIndex(-1);
    ComboCCC->setEditText(QString());
}

QString RCarta::CartaElegida() const
{
    const QString nombre = vb::Trim(ComboCCC->currentText());
    return EsPlantillaListada(nombre, listadas_) ? nombre : QString();
}

void RCarta::ComboCCC_Click()
{
    const QString nombre = CartaElegida();
    if (nombre.isEmpty())
        return;
    Label4->setText(QStringLiteral("Leyendo ") + nombre + QStringLiteral(" ..."));
    Label4->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Conceptos = ConceptosPlantilla(CarpetaCliente() + nombre);
        MuestraConceptos(Data1, *TG, nombre, Conceptos, QStringLiteral("Conc"), 3510);
        Label4->setText(QStringLiteral("Capture las variables de usuario."));
    } catch (const LayerError& e) {
        // A letter that cannot be read lists nothing; the window stays.
        QApplication::restoreOverrideCursor();
        Label4->clear();
        ReportError(objectName() + QStringLiteral(". ComboCCC_Click."), ToErrorInfo(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void RCarta::Preparar_Click()
{
    TG->commitPendingEdit();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.FechaDesde = vb::ToDate(dtpFecI->dateTime());
    pg.FechaHasta = vb::ToDate(dtpFecF->dateTime());
    Filtro = vb::Trim(Filt->text());
    pg.ColumnasSel = vb::Trim(Colu->text());
    Seleccion().CaractSelec = CamposSeleccion(Globales().Caracteristicas, pg.ColumnasSel);
    ArchivoCarta.clear();
    const QString nombre = CartaElegida();
    if (nombre.isEmpty()) {
        ui::MsgBox(QStringLiteral("¡Seleccione antes un archivo de la carpeta Morvel!"));
        return;
    }
    OpcionesCarta o;
    o.desde = pg.FechaDesde;
    o.hasta = pg.FechaHasta;
    o.columnas = pg.ColumnasSel;
    o.caducidad = opCaducidad->isChecked();
    o.filtro = Filtro;
    for (int i = 1; i <= 3; ++i)
        o.niveles[std::size_t(i)] = chkNivel[i]->isChecked();
    o.especificacion = opLimRojo->isChecked();
    o.progreso = [this](const QString& t) {
        Label4->setText(t);
        Label4->repaint();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClavesCarta.clear();
    HabiliProc(objectName(), o, ClavesCarta);
    QApplication::restoreOverrideCursor();
    ArchivoCarta = CertiProcExcelCarta(objectName(), nombre, ClavesCarta, o.progreso);
    Label4->clear();
    if (!ArchivoCarta.isEmpty())
        ViewDocumento(ArchivoCarta);
}

void RCarta::bFormato_Click()
{
    EligeAmbito(this, QStringLiteral("FORMA"));
    RotulosAmbito(bFormato, bMaquina, bProceso);
}

void RCarta::bMaquina_Click()
{
    EligeAmbito(this, QStringLiteral("MAQUI"));
    RotulosAmbito(bFormato, bMaquina, bProceso);
}

void RCarta::bProceso_Click()
{
    EligeAmbito(this, QStringLiteral("PRODU"));
    RotulosAmbito(bFormato, bMaquina, bProceso);
}

} // namespace vt
