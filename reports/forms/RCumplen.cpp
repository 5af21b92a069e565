#include "reports/forms/RCumplen.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SelForm.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "reports/Calendario.h"
#include "reports/CumplimientoCliente.h"
#include "reports/forms/PiezasReporte.h"
#include "reports/forms/PreviewCR9.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace vt {

RCumplen::RCumplen(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RCumplen"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* raiz = new QVBoxLayout(this);
    auto* columnas = new QHBoxLayout;
    raiz->addLayout(columnas);
    auto* izquierda = new QVBoxLayout;
    columnas->addLayout(izquierda);
    const MarcoAmbito ambito = CreaMarcoAmbito(this);
    Frame3 = ambito.Frame3;
    BFormato = ambito.bFormato;
    BFormato->setObjectName(QStringLiteral("BFormato"));
    bMaquina = ambito.bMaquina;
    bProceso = ambito.bProceso;
    izquierda->addWidget(Frame3);
    Frame5 = new QGroupBox(this);
    auto* niveles = new QVBoxLayout(Frame5);
    for (int i = 3; i >= 1; --i) {
        chkNivel[std::size_t(i)] = new QCheckBox(Frame5);
        chkNivel[std::size_t(i)]->setObjectName(QStringLiteral("chkNivel") + vb::CStr(i));
        niveles->addWidget(chkNivel[std::size_t(i)]);
    }
    izquierda->addWidget(Frame5);
    izquierda->addStretch();
    auto* centro = new QVBoxLayout;
    columnas->addLayout(centro);
    Frame2 = new QGroupBox(this);
    auto* periodo = new QGridLayout(Frame2);
    Label1 = new QLabel(Frame2);
    Label2 = new QLabel(Frame2);
    dtpFecI = CreaSelectorFecha("dtpFecI", Frame2);
    dtpFecF = CreaSelectorFecha("dtpFecF", Frame2);
    opFabricacion = new QRadioButton(QStringLiteral("Fabricación"), Frame2);
    opCaducidad = new QRadioButton(QStringLiteral("Caducidad"), Frame2);
    periodo->addWidget(Label1, 0, 0);
    periodo->addWidget(dtpFecI, 0, 1);
    periodo->addWidget(Label2, 1, 0);
    periodo->addWidget(dtpFecF, 1, 1);
    periodo->addWidget(opFabricacion, 2, 0, 1, 2);
    periodo->addWidget(opCaducidad, 3, 0, 1, 2);
    centro->addWidget(Frame2);
    auto* minimo = new QHBoxLayout;
    Label3 = new QLabel(this);
    txtMinimo = new QLineEdit(this);
    txtMinimo->setObjectName(QStringLiteral("txtMinimo"));
    txtMinimo->setMaxLength(6);
    minimo->addWidget(Label3);
    minimo->addWidget(txtMinimo);
    centro->addLayout(minimo);
    chkTotalTipo = new QCheckBox(QStringLiteral("Totales por Tipo"), this);
    chkTotalTipo->setObjectName(QStringLiteral("chkTotalTipo"));
    centro->addWidget(chkTotalTipo);
    centro->addStretch();
    Frame1 = new QGroupBox(this);
    auto* idioma = new QVBoxLayout(Frame1);
    lstIdioma = new QListWidget(Frame1);
    lstIdioma->setObjectName(QStringLiteral("lstIdioma"));
    idioma->addWidget(lstIdioma);
    columnas->addWidget(Frame1);
    auto* textos = new QGridLayout;
    Label5 = new QLabel(this);
    Filt = new QLineEdit(this);
    Filt->setObjectName(QStringLiteral("Filt"));
    Filt->setMaxLength(80);
    Label6 = new QLabel(this);
    Colu = new QLineEdit(this);
    Colu->setObjectName(QStringLiteral("Colu"));
    Colu->setMaxLength(80);
    textos->addWidget(Label5, 0, 0);
    textos->addWidget(Filt, 0, 1);
    textos->addWidget(Label6, 1, 0);
    textos->addWidget(Colu, 1, 1);
    raiz->addLayout(textos);
    auto* abajo = new QHBoxLayout;
    Label4 = new QLabel(this);
    Preparar = new QPushButton(this);
    Preparar->setObjectName(QStringLiteral("Preparar"));
    Preparar->setDefault(true);
    abajo->addWidget(Label4, 1);
    abajo->addWidget(Preparar);
    raiz->addLayout(abajo);
    // Wide enough for the caption; the layout keeps the window as wide as
    // its frames need too (an explicit minimum would not be raised by it).
    raiz->addItem(new QSpacerItem(forms::Px(7000), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    connect(BFormato, &QPushButton::clicked, this, [this] { Alcance(QStringLiteral("FORMA")); });
    connect(bMaquina, &QPushButton::clicked, this, [this] { Alcance(QStringLiteral("MAQUI")); });
    connect(bProceso, &QPushButton::clicked, this, [this] { Alcance(QStringLiteral("PRODU")); });
    connect(Preparar, &QPushButton::clicked, this, &RCumplen::Preparar_Click);
}

void RCumplen::showEvent(QShowEvent* e)
{
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void RCumplen::Alcance(const QString& tipo)
{
    EligeAmbito(this, tipo);
    RotulosAmbito(BFormato, bMaquina, bProceso);
}

void RCumplen::Form_Load()
{
    setWindowTitle(LangText(0, 37) + QStringLiteral(" Cumplimiento"));
    Frame1->setTitle(LangText(7, 0));
    Frame2->setTitle(LangText(6, 0));
    Label1->setText(LangText(7, 36));
    Label2->setText(LangText(8, 36));
    Label5->setText(LangText(3, 0));
    Label6->setText(LangText(4, 0));
    Frame3->setTitle(LangText(7, 26));
    Preparar->setText(LangText(2, 2));
    Label3->setText(LangText(21, 37));
    Frame5->setTitle(LangText(45, 44));
    chkNivel[3]->setText(LangText(46, 44));
    chkNivel[2]->setText(LangText(47, 44));
    chkNivel[1]->setText(LangText(48, 44));
    for (int i = 1; i <= 3; ++i)
        chkNivel[std::size_t(i)]->setChecked(true);
    chkTotalTipo->setChecked(true);
    txtMinimo->setText(QStringLiteral("1"));
    opFabricacion->setChecked(true);
    IniciaSelFormatos(1);
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    RotulosAmbito(BFormato, bMaquina, bProceso);
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
    SelectoresAyer(*dtpFecI, *dtpFecF);
    Filt->setText(vb::Trim(Filtro));
    Colu->setText(vb::Trim(Parametros().ParamGrafica.ColumnasSel));
}

void RCumplen::Preparar_Click()
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.FechaDesde = vb::ToDate(dtpFecI->dateTime());
    pg.FechaHasta = vb::ToDate(dtpFecF->dateTime());
    Filtro = vb::Trim(Filt->text());
    pg.ColumnasSel = vb::Trim(Colu->text());
    FijaIdiomaReporte(*lstIdioma);
    cumplimiento_cliente::ContextoCumplimiento c;
    c.ventana = objectName();
    c.idioma = pg.NIdi;
    c.desde = pg.FechaDesde;
    c.hasta = pg.FechaHasta;
    c.base = opCaducidad->isChecked() ? BaseFecha::Caducidad : BaseFecha::Fabricacion;
    c.filtro = Filtro;
    c.columnas = pg.ColumnasSel;
    for (int i = 1; i <= 3; ++i)
        c.niveles[std::size_t(i)] = chkNivel[std::size_t(i)]->isChecked();
    c.minimo = cumplimiento_cliente::MinimoDatos(txtMinimo->text());
    c.totalPorTipo = chkTotalTipo->isChecked();
    c.progreso = [this](const QString& t) {
        Label4->setText(t);
        Label4->repaint();
    };
    vb::SetMousePointer(vb::pointer::Hourglass);
    const cumplimiento_cliente::ResultadoCumplimiento r = cumplimiento_cliente::HabiliProc(c);
    vb::SetMousePointer(vb::pointer::Default);
    // The viewer shows what this run committed, never another run's rows.
    if (!r.grabado)
        return;
    const TablaIdiomaT& t = Globales().TablaIdioma;
    PreviewCR9 v(this);
    v.setWindowTitle(windowTitle());
    v.TipoCnx = tipobd::Jet;
    v.Reporte = CarpetaCliente() + QStringLiteral("MR5.RPT");
    v.DataSource = Globales().RutaApp + QStringLiteral("VLTRWORK.MDB");
    v.FormulaNom[0] = QStringLiteral("{@PERIODO}");
    v.FormulaVal[0] = u'"' + t.text(c.idioma, 1, 10) + u' ' + FecLang(vb::FromDate(c.desde)) + u' '
                      + t.text(c.idioma, 2, 10) + u' ' + FecLang(vb::FromDate(c.hasta)) + u'"';
    v.SortCampo1 = QStringLiteral("MR5.Caracteristica");
    v.SortDir1 = QStringLiteral("+");
    v.HabilitarPrint = true;
    v.HabilitarExport = true;
    v.exec();
}

} // namespace vt
