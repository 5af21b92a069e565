#include "reports/forms/RCumpli.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/Periodos.h"
#include "dialogs/Documentos.h"
#include "dialogs/SelForm.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "reports/Cumplimiento.h"
#include "reports/forms/PiezasReporte.h"

#include <QCheckBox>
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

namespace {

template <typename W>
W* Control(QWidget* parent, const char* nombre)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(nombre));
    return w;
}

QDateTimeEdit* Fecha(QWidget* parent, const char* nombre)
{
    auto* d = Control<QDateTimeEdit>(parent, nombre);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));   // Qt form: the picker's own display
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* Caja(QWidget* parent, const char* nombre, int largo)
{
    auto* t = Control<QLineEdit>(parent, nombre);
    t->setMaxLength(largo);
    return t;
}

QString Unidos(std::initializer_list<int> items)
{
    QStringList t;
    for (int i : items)
        t << LangText(i, 0);
    return t.join(QStringLiteral(", "));
}

} // namespace

RCumpli::RCumpli(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RCumpli"));
    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    raiz->addLayout(arriba);

    auto* izquierda = new QVBoxLayout;
    arriba->addLayout(izquierda);
    const MarcoAmbito ambito = CreaMarcoAmbito(this);
    Frame3 = ambito.Frame3;
    bFormato = ambito.bFormato;
    bMaquina = ambito.bMaquina;
    bProceso = ambito.bProceso;
    izquierda->addWidget(Frame3);
    Frame1 = Control<QGroupBox>(this, "Frame1");
    auto* grupos = new QVBoxLayout(Frame1);
    Option1 = Control<QRadioButton>(Frame1, "Option1");
    Option2 = Control<QRadioButton>(Frame1, "Option2");
    Option3 = Control<QRadioButton>(Frame1, "Option3");
    for (QRadioButton* o : {Option1, Option2, Option3})
        grupos->addWidget(o);
    Option1->setChecked(true);
    izquierda->addWidget(Frame1);
    izquierda->addStretch();

    auto* derecha = new QVBoxLayout;
    arriba->addLayout(derecha);
    Frame2 = Control<QGroupBox>(this, "Frame2");
    auto* periodo = new QGridLayout(Frame2);
    Label1 = Control<QLabel>(Frame2, "Label1");
    Label2 = Control<QLabel>(Frame2, "Label2");
    FecI = Fecha(Frame2, "FecI");
    FecF = Fecha(Frame2, "FecF");
    periodo->addWidget(Label1, 0, 0);
    periodo->addWidget(FecI, 0, 1);
    periodo->addWidget(Label2, 1, 0);
    periodo->addWidget(FecF, 1, 1);
    derecha->addWidget(Frame2);
    Frame5 = Control<QGroupBox>(this, "Frame5");
    auto* niveles = new QHBoxLayout(Frame5);
    // Shown critical first, as the levels read everywhere else.
    for (int i : {3, 2, 1}) {
        chkNivel[size_t(i)] = Control<QCheckBox>(Frame5, "chkNivel");
        chkNivel[size_t(i)]->setObjectName(QStringLiteral("chkNivel") + vb::CStr(i));
        chkNivel[size_t(i)]->setChecked(true);
        niveles->addWidget(chkNivel[size_t(i)]);
    }
    derecha->addWidget(Frame5);
    auto* numeros = new QGridLayout;
    Label5 = Control<QLabel>(this, "Label5");
    txtCpkMin = Caja(this, "txtCpkMin", 5);
    txtCpkMax = Caja(this, "txtCpkMax", 5);
    txtCpkMin->setText(QStringLiteral("0.0"));
    txtCpkMax->setText(QStringLiteral("9.9"));
    Label3 = Control<QLabel>(this, "Label3");
    txtMinimo = Caja(this, "txtMinimo", 6);
    txtMinimo->setText(QStringLiteral("2"));
    numeros->addWidget(Label5, 0, 0);
    numeros->addWidget(txtCpkMin, 0, 1);
    numeros->addWidget(txtCpkMax, 0, 2);
    numeros->addWidget(Label3, 1, 0);
    numeros->addWidget(txtMinimo, 1, 1);
    derecha->addLayout(numeros);
    derecha->addStretch();

    auto* filtro = new QHBoxLayout;
    Label6 = Control<QLabel>(this, "Label6");
    Filt = Caja(this, "Filt", 80);
    Filt->setToolTip(QStringLiteral("Fields: Caracteristica, nPlan, nReal, Cp, Cpk, nFuera, NBitacora"));
    filtro->addWidget(Label6);
    filtro->addWidget(Filt, 1);
    raiz->addLayout(filtro);

    auto* abajo = new QHBoxLayout;
    bLetra = Control<QPushButton>(this, "bLetra");
    bLetra->setAutoDefault(false);
    bPreparar = Control<QPushButton>(this, "bPreparar");
    bPreparar->setDefault(true);
    abajo->addWidget(bLetra);
    abajo->addStretch();
    abajo->addWidget(bPreparar);
    raiz->addLayout(abajo);
    lblDoing = Control<QLabel>(this, "lblDoing");
    raiz->addWidget(lblDoing);

    connect(bFormato, &QPushButton::clicked, this, &RCumpli::bFormato_Click);
    connect(bMaquina, &QPushButton::clicked, this, &RCumpli::bMaquina_Click);
    connect(bProceso, &QPushButton::clicked, this, &RCumpli::bProceso_Click);
    connect(bLetra, &QPushButton::clicked, this, &RCumpli::bLetra_Click);
    connect(bPreparar, &QPushButton::clicked, this, &RCumpli::bPreparar_Click);
}

void RCumpli::showEvent(QShowEvent* e)
{
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    // Activate: the caption in the current language, every time.
    setWindowTitle(LangText(0, 77));
    QDialog::showEvent(e);
}

void RCumpli::Form_Load()
{
    setWindowTitle(LangText(0, 77));
    Frame1->setTitle(LangText(1, 77));
    Option1->setText(Unidos({18, 19, 20, 21}));
    Option2->setText(Unidos({19, 18, 20, 21}));
    Option3->setText(Unidos({19, 21}));
    Frame3->setTitle(LangText(7, 26));
    Frame2->setTitle(LangText(6, 0));
    Label1->setText(LangText(7, 36));
    Label2->setText(LangText(8, 36));
    Frame5->setTitle(LangText(45, 44));
    chkNivel[3]->setText(LangText(46, 44));
    chkNivel[2]->setText(LangText(47, 44));
    chkNivel[1]->setText(LangText(48, 44));
    Label6->setText(LangText(3, 0));
    Label3->setText(LangText(2, 77));
    Label5->setText(LangText(3, 77));
    bPreparar->setText(LangText(2, 2));
    IniciaSelFormatos(1);
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    RotulosAmbito(bFormato, bMaquina, bProceso);
    PeriodoInicialReporte();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    FecI->setDateTime(vb::FromDate(pg.FechaDesde));
    FecF->setDateTime(vb::FromDate(pg.FechaHasta));
    Filt->clear();
    txtMinimo->setText(vb::CStr(pg.DatosMinimo));
    txtCpkMin->setText(vb::CStr(pg.CpkMinimo));
    txtCpkMax->setText(vb::CStr(pg.CpkMaximo));
    CargaLetraReporte(windowTitle(), objectName() + QStringLiteral(". Form_Load."), *this, *bLetra);
}

void RCumpli::Alcance(const QString& tipo)
{
    EligeAmbito(this, tipo);
    RotulosAmbito(bFormato, bMaquina, bProceso);
}

void RCumpli::bFormato_Click() { Alcance(QStringLiteral("FORMA")); }
void RCumpli::bMaquina_Click() { Alcance(QStringLiteral("MAQUI")); }
void RCumpli::bProceso_Click() { Alcance(QStringLiteral("PRODU")); }

void RCumpli::bLetra_Click() { CambiaLetraReporte(windowTitle(), *this, *bLetra); }

void RCumpli::Progreso(const QString& texto)
{
    lblDoing->setText(texto);
    lblDoing->repaint();
}

int RCumpli::Agrupacion() const { return Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 1; }

void RCumpli::bPreparar_Click()
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    try {
        pg.FechaDesde = vb::ToDate(FecI->dateTime());
        pg.FechaHasta = vb::ToDate(FecF->dateTime());
        pg.ColumnasSel.clear();
        pg.NIdi = 1;
        pg.DatosMinimo = qint16(std::clamp(vb::Int(vb::Val(txtMinimo->text())), -32768.0, 32767.0));
        pg.CpkMinimo = vb::Val(txtCpkMin->text());
        pg.CpkMaximo = vb::Val(txtCpkMax->text());
        pg.ModoDesde = ModoSeleccion::Fecha;
        pg.ModoHasta = ModoSeleccion::Fecha;

        cumplimiento::PeticionCumplimiento p;
        p.ventana = objectName();
        p.desde = pg.FechaDesde;
        p.hasta = pg.FechaHasta;
        for (size_t i = 1; i <= 3; ++i)
            p.niveles[i] = chkNivel[i]->isChecked();
        p.minimo = pg.DatosMinimo;
        p.cpkMinimo = pg.CpkMinimo;
        p.cpkMaximo = pg.CpkMaximo;
        p.cCpk = pg.CCpk;
        p.progreso = [this](const QString& t) { Progreso(t); };
        vb::SetMousePointer(vb::pointer::Hourglass);
        IniciaSelFormatos(0);
        IniciaSelMaquinas(0);
        IniciaSelProductos(0);
        const EstadoSeleccion& s = Seleccion();
        p.formatos = s.SelFormatos.lista();
        p.maquinas = s.SelMaquinas.lista();
        p.productos = s.SelProductos.lista();
        if (!g.ConConfig.isOpen() && !OpenDBOK(g.CadenaConfig, g.ConConfig, true)) {
            vb::SetMousePointer(vb::pointer::Default);
            return;
        }
        const cumplimiento::ResultadoCumplimiento r = cumplimiento::HabiliProc(p);
        vb::SetMousePointer(vb::pointer::Default);
        // A table that could not be filled is not listed: it holds another run's rows.
        if (!r.ok)
            return;
        if (!r.algunFormato)
            MensajeTemporal(LangText(1, 26), ui::Icon::Exclamation, 3);

        cumplimiento::ListadoCumplimiento l;
        l.ventana = objectName();
        l.agrupacion = Agrupacion();
        l.filtro = Filt->text();
        l.desde = pg.FechaDesde;
        l.hasta = pg.FechaHasta;
        l.fuente = *this;
        l.progreso = p.progreso;
        vb::SetMousePointer(vb::pointer::Hourglass);
        const QString ruta = cumplimiento::ListaCumplimiento(l);
        Progreso(QString());
        vb::SetMousePointer(vb::pointer::Default);
        // A listing that was not written is not opened.
        if (ruta.isEmpty())
            return;
        g.ArchivoReporte = ruta;
        ViewDocumento(ruta);
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(objectName() + QStringLiteral(". bPreparar_Click."), ToErrorInfo(e), QString(), ui::Icon::None);
    }
}

} // namespace vt
