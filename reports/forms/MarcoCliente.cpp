#include "reports/forms/MarcoCliente.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SelForm.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "reports/Calendario.h"
#include "reports/forms/PiezasReporte.h"
#include "reports/forms/Preview.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace vt {

namespace {

QRadioButton* Opcion(const char* nombre, const QString& texto, QWidget* padre)
{
    auto* o = new QRadioButton(texto, padre);
    o->setObjectName(QLatin1String(nombre));
    return o;
}

} // namespace

MarcoCliente::MarcoCliente(const QString& nombre, const QString& caption, bool ambito, PeriodoCliente modo,
                           QWidget* parent)
    : QDialog(parent), caption_(caption)
{
    setObjectName(nombre);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* raiz = new QVBoxLayout(this);
    auto* columnas = new QHBoxLayout;
    raiz->addLayout(columnas);
    if (ambito) {
        const MarcoAmbito m = CreaMarcoAmbito(this);
        Frame3 = m.Frame3;
        bFormato = m.bFormato;
        bMaquina = m.bMaquina;
        bProceso = m.bProceso;
        static_cast<QVBoxLayout*>(Frame3->layout())->addStretch();
        columnas->addWidget(Frame3);
        connect(bFormato, &QPushButton::clicked, this, &MarcoCliente::bFormato_Click);
        connect(bMaquina, &QPushButton::clicked, this, &MarcoCliente::bMaquina_Click);
        connect(bProceso, &QPushButton::clicked, this, &MarcoCliente::bProceso_Click);
    }
    opciones_ = new QVBoxLayout;
    columnas->addLayout(opciones_);
    auto* derecha = new QVBoxLayout;
    columnas->addLayout(derecha);
    Frame2 = new QGroupBox(QStringLiteral("Período"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* periodo = new QGridLayout(Frame2);
    Label1 = new QLabel(Frame2);
    Label2 = new QLabel(Frame2);
    periodo->addWidget(Label1, 0, 0);
    periodo->addWidget(Label2, 1, 0);
    const bool calendario = modo == PeriodoCliente::Calendario;
    if (calendario) {
        Label1->setText(QStringLiteral("Año"));
        Label2->setText(QStringLiteral("Semana"));
        txtAno = new QLineEdit(Frame2);
        txtAno->setObjectName(QStringLiteral("txtAno"));
        txtAno->setMaxLength(4);
        txtSemana = new QLineEdit(Frame2);
        txtSemana->setObjectName(QStringLiteral("txtSemana"));
        txtSemana->setMaxLength(2);
        periodo->addWidget(txtAno, 0, 1);
        periodo->addWidget(txtSemana, 1, 1);
    } else {
        dtpFecI = CreaSelectorFecha("dtpFecI", Frame2);
        dtpFecF = CreaSelectorFecha("dtpFecF", Frame2);
        periodo->addWidget(dtpFecI, 0, 1);
        periodo->addWidget(dtpFecF, 1, 1);
    }
    if (ambito) {
        opFabricacion = Opcion("opFabricacion", QStringLiteral("Fabricación"), Frame2);
        opCaducidad = Opcion("opCaducidad", QStringLiteral("Caducidad"), Frame2);
        periodo->addWidget(opFabricacion, 2, 0, 1, 2);
        periodo->addWidget(opCaducidad, 3, 0, 1, 2);
    }
    derecha->addWidget(Frame2);
    if (calendario) {
        Frame4 = new QGroupBox(this);
        Frame4->setObjectName(QStringLiteral("Frame4"));
        auto* tipo = new QVBoxLayout(Frame4);
        TipoS = Opcion("TipoS", QStringLiteral("Semanal"), Frame4);
        TipoM = Opcion("TipoM", QStringLiteral("Mensual"), Frame4);
        tipo->addWidget(TipoS);
        tipo->addWidget(TipoM);
        derecha->addWidget(Frame4);
    }
    derecha->addStretch();
    textos_ = new QGridLayout;
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Filt = new QLineEdit(this);
    Filt->setObjectName(QStringLiteral("Filt"));
    Filt->setMaxLength(80);
    textos_->addWidget(Label5, 0, 0);
    textos_->addWidget(Filt, 0, 1);
    raiz->addLayout(textos_);
    auto* abajo = new QHBoxLayout;
    Letra = CreaBoton("Letra", this);
    Preparar = new QPushButton(this);
    Preparar->setObjectName(QStringLiteral("Preparar"));
    Preparar->setDefault(true);
    abajo->addWidget(Letra);
    abajo->addStretch();
    abajo->addWidget(Preparar);
    raiz->addLayout(abajo);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    raiz->addWidget(Label4);
    // Wide enough for the caption in the title bar; the layout keeps the
    // window as wide as its frames need too (an explicit minimum would not
    // be raised by it).
    raiz->addItem(new QSpacerItem(forms::Px(4800), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    connect(Letra, &QPushButton::clicked, this, &MarcoCliente::Letra_Click);
    connect(Preparar, &QPushButton::clicked, this, &MarcoCliente::Preparar_Click);
}

void MarcoCliente::showEvent(QShowEvent* e)
{
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void MarcoCliente::Form_Load()
{
    setWindowTitle(caption_);
    Label5->setText(LangText(3, 0));
    Letra->setText(LangText(1, 2));
    Preparar->setText(LangText(2, 2));
    if (Frame4) {
        Frame4->setTitle(LangText(1, 37));
        const double hoy = vb::Now();
        txtAno->setText(vb::CStr(vb::Year(hoy)));
        txtSemana->setText(vb::CStr(SemanaCliente(hoy)));
        TipoS->setChecked(true);
    } else {
        Frame2->setTitle(LangText(6, 0));
        Label1->setText(LangText(7, 36));
        Label2->setText(LangText(8, 36));
        SelectoresAyer(*dtpFecI, *dtpFecF);
    }
    if (Frame3) {
        Frame3->setTitle(LangText(7, 26));
        IniciaSelFormatos(1);
        IniciaSelMaquinas(1);
        IniciaSelProductos(1);
        RotulosAmbito(bFormato, bMaquina, bProceso);
        opFabricacion->setChecked(true);
    }
    Filt->setText(Filtro);
    CargaLetraReporte(caption_, objectName() + QStringLiteral(". Form_Load."), *this, *Letra);
}

void MarcoCliente::Alcance(const QString& tipo)
{
    EligeAmbito(this, tipo);
    RotulosAmbito(bFormato, bMaquina, bProceso);
}

void MarcoCliente::bFormato_Click() { Alcance(QStringLiteral("FORMA")); }
void MarcoCliente::bMaquina_Click() { Alcance(QStringLiteral("MAQUI")); }
void MarcoCliente::bProceso_Click() { Alcance(QStringLiteral("PRODU")); }

void MarcoCliente::Letra_Click() { CambiaLetraReporte(caption_, *this, *Letra); }

void MarcoCliente::Preparar_Click()
{
    bool semanal = true, previo = true;
    if (Frame4) {
        semanal = TipoS->isChecked();
        const ResultadoRol rol = semanal ? RolSemanas(txtAno->text(), txtSemana->text())
                                         : RolMeses(txtAno->text(), txtSemana->text());
        // A period the calendar lacks has been told; a report on the slots
        // of an earlier run would carry the new title over the old dates.
        if (!rol.encontrado)
            return;
        previo = rol.previo;
    } else {
        ParamGraficaT& pg = Parametros().ParamGrafica;
        pg.FechaDesde = vb::ToDate(dtpFecI->dateTime());
        pg.FechaHasta = vb::ToDate(dtpFecF->dateTime());
    }
    Filtro = vb::Trim(Filt->text());
    vb::SetMousePointer(vb::pointer::Hourglass);
    ContextoCliente c = ContextoClientePrograma(objectName(), caption_, semanal, previo);
    if (txtSemana)
        c.semana = txtSemana->text();
    c.filtro = Filtro;
    c.fuente = *this;
    c.base = opCaducidad && opCaducidad->isChecked() ? BaseFecha::Caducidad : BaseFecha::Fabricacion;
    c.progreso = [this](const QString& t) {
        Label4->setText(t);
        Label4->repaint();
    };
    const ResultadoCliente r = Procedimiento(c);
    vb::SetMousePointer(vb::pointer::Default);
    if (!r.escrito)
        return;
    RutaInforme = r.ruta;
    const MedidasTexto m = MedidasImpresora(*this, pasoColumnas_, 5);
    Preview p(this);
    p.PrevCxH = m.columnas;
    p.PrevRxH = m.renglones;
    p.PrevGlp = RutaInforme;
    p.PrevTit = caption_;
    p.exec();
}

} // namespace vt
