#include "reports/forms/MarcoReporte.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/NuevosCampos.h"
#include "core/selection/Periodos.h"
#include "dialogs/Documentos.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SelForm.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "reports/Correo.h"
#include "reports/forms/PiezasReporte.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

namespace {

// How long an unattended window stays after its run, for the mail to leave.
constexpr int kEsperaCierreMs = 5000;

bool EsAuto(const QString& modo) { return modo == QLatin1String("AUTO"); }

} // namespace

MarcoReporte::MarcoReporte(const QString& nombre, QWidget* parent) : QDialog(parent)
{
    setObjectName(nombre);
    const ControlesReporte c = CreaControlesReporte(this, QStringLiteral("bPreparar"));
    Frame2 = c.Frame2;
    bSelDato = c.bSelDato;
    Frame1 = c.Frame1;
    lstIdioma = c.lstIdioma;
    Letra = c.Letra;
    chkEMail = c.chkEMail;
    bPreparar = c.preparar;
    opciones_ = c.opciones;
    const MarcoAmbito ambito = CreaMarcoAmbito(this);
    Frame3 = ambito.Frame3;
    bFormato = ambito.bFormato;
    bMaquina = ambito.bMaquina;
    bProceso = ambito.bProceso;
    c.izquierda->insertWidget(0, Frame3);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    c.raiz->addWidget(Label3);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kEsperaCierreMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &MarcoReporte::Timer1_Timer);
    connect(bFormato, &QPushButton::clicked, this, &MarcoReporte::bFormato_Click);
    connect(bMaquina, &QPushButton::clicked, this, &MarcoReporte::bMaquina_Click);
    connect(bProceso, &QPushButton::clicked, this, &MarcoReporte::bProceso_Click);
    connect(bSelDato, &QPushButton::clicked, this, &MarcoReporte::bSelDato_Click);
    connect(Letra, &QPushButton::clicked, this, &MarcoReporte::Letra_Click);
    connect(bPreparar, &QPushButton::clicked, this, &MarcoReporte::bPreparar_Click);
}

void MarcoReporte::showEvent(QShowEvent* e)
{
    if (!activada_)
        Form_Load();
    QDialog::showEvent(e);
    if (!activada_) {
        activada_ = true;
        // The first activation runs once the window stands on the screen.
        QTimer::singleShot(0, this, &MarcoReporte::Form_Activate);
    }
}

QLineEdit* MarcoReporte::CajaMinimo(QLabel*& rotulo)
{
    auto* fila = new QHBoxLayout;
    rotulo = new QLabel(this);
    rotulo->setObjectName(QStringLiteral("Label3"));
    auto* caja = new QLineEdit(QStringLiteral("2"), this);
    caja->setObjectName(QStringLiteral("txtMinimo"));
    caja->setAlignment(Qt::AlignCenter);
    caja->setMaxLength(6);
    caja->setMaximumWidth(caja->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    fila->addWidget(rotulo);
    fila->addWidget(caja);
    fila->addStretch();
    opciones_->addLayout(fila);
    return caja;
}

void MarcoReporte::VentanaFijaBlanca()
{
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
                   & ~Qt::WindowMinMaxButtonsHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    setFont(letra);
}

void MarcoReporte::Captions() { RotulosAmbito(bFormato, bMaquina, bProceso); }

void MarcoReporte::Form_Load()
{
    setWindowTitle(LangText(ItemTitulo(), SeccionTitulo()));
    Frame1->setTitle(LangText(7, 0));
    Frame2->setTitle(LangText(0, 0));
    bSelDato->setText(LangText(1, 0));
    Frame3->setTitle(LangText(7, 26));
    IniciaSelFormatos(1);
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    Captions();
    Letra->setText(LangText(1, 2));
    bPreparar->setText(LangText(2, 2));
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
    const bool automatico = EsAuto(Modo);
    CargaOpciones(automatico);
    ParamGraficaT& pg = Parametros().ParamGrafica;
    const double ahora = vb::Now();
    if (automatico) {
        const std::optional<double> inicio = InicioPeriodoAuto(ahora, Periodo);
        periodoMal_ = !inicio;
        if (inicio) {
            pg.FechaDesde = *inicio;
            pg.FechaHasta = ahora;
        }
    } else {
        PeriodoInicialReporte();
    }
    CargaLetraReporte(windowTitle(), objectName() + QStringLiteral(". Form_Load."), *this, *Letra);
}

void MarcoReporte::Form_Activate()
{
    if (!EsAuto(Modo))
        return;
    if (periodoMal_) {
        // A period letter the program does not know: said, nothing written.
        ui::MsgBox(objectName() + QStringLiteral(". Form_Activate.\n") + LangText(14, 36) + QStringLiteral(" \"")
                       + Periodo + u'"',
                   ui::Buttons::Ok, ui::Icon::Critical);
        resultado_ = ResultadoReporte();
        intentado_ = true;
        Timer1->start(0);
        return;
    }
    bFormato_Click();
    bMaquina_Click();
    bProceso_Click();
    bPreparar_Click();
    Timer1->start();
}

void MarcoReporte::Timer1_Timer()
{
    if (EsAuto(Modo))
        accept();
}

void MarcoReporte::Alcance(const QString& tipo)
{
    EligeAmbito(this, tipo, Modo);
    Captions();
}

void MarcoReporte::bFormato_Click() { Alcance(QStringLiteral("FORMA")); }
void MarcoReporte::bMaquina_Click() { Alcance(QStringLiteral("MAQUI")); }
void MarcoReporte::bProceso_Click() { Alcance(QStringLiteral("PRODU")); }

void MarcoReporte::bSelDato_Click()
{
    Filtro = SeleccionaDatos(this, Filtro);
}

void MarcoReporte::Letra_Click() { CambiaLetraReporte(windowTitle(), *this, *Letra); }

void MarcoReporte::Progreso(const QString& texto)
{
    Label3->setText(texto);
    Label3->repaint();
}

void MarcoReporte::bPreparar_Click()
{
    EstadoGlobal& g = Globales();
    const bool automatico = EsAuto(Modo);
    GuardaOpciones();
    FijaIdiomaReporte(*lstIdioma);
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    intentado_ = true;
    idCorreo_.clear();
    resultado_ = ResultadoReporte();
    vb::SetMousePointer(vb::pointer::Hourglass);
    if (automatico && !g.ConConfig.isOpen()) {
        if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true)) {
            vb::SetMousePointer(vb::pointer::Default);
            return;
        }
    }
    try {
        if (automatico)
            AnchosCampos();
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(objectName() + QStringLiteral(". bPreparar_Click."), ToErrorInfo(e), QString(), ui::Icon::None);
        return;
    }
    IniciaSelFormatos(0);
    IniciaSelMaquinas(0);
    IniciaSelProductos(0);
    ContextoReporte c = ContextoPrograma(objectName(), windowTitle(),
                                         g.TablaIdioma.text(pg.NIdi, ItemTitulo(), SeccionTitulo()), Filtro, *this);
    c.progreso = [this](const QString& t) { Progreso(t); };
    resultado_ = Procedimiento(c);
    vb::SetMousePointer(vb::pointer::Default);
    // A report that was not written is neither opened nor mailed.
    if (!resultado_.escrito)
        return;
    adjuntar = resultado_.ruta;
    if (!resultado_.algunFormato)
        MensajeTemporal(LangText(1, 26), ui::Icon::Exclamation, 3);
    if (!automatico) {
        vb::SetMousePointer(vb::pointer::Hourglass);
        ViewDocumento(adjuntar);
        vb::SetMousePointer(vb::pointer::Default);
        if (chkEMail->isChecked())
            OfreceCorreoReporte(this, adjuntar);
        return;
    }
    EnviaAuto();
}

void MarcoReporte::EnviaAuto()
{
    CorreoAuto m;
    m.Modo = QStringLiteral("AUTO");
    m.Para = Para;
    m.Copia = Copia;
    m.Content = QStringLiteral("<Content1>");
    m.Adjuntar = adjuntar;
    idCorreo_ = EncolaCorreoAuto(m);
    if (!idCorreo_.isEmpty())
        BuzonCorreo().flush();
}

int MarcoReporte::EstadoAuto() const
{
    if (!intentado_ || !resultado_.escrito || idCorreo_.isEmpty())
        return estado_reporte::Fallo;
    return BuzonCorreo().pending().contains(idCorreo_) ? estado_reporte::EnBandeja : estado_reporte::Enviado;
}

} // namespace vt
