#include "catalogs/forms/ModiCXP.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "dialogs/SelForm.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// The pointer shows the hourglass while the change runs.
struct Reloj {
    Reloj() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~Reloj() { vb::SetMousePointer(vb::pointer::Default); }
};

} // namespace

ModiCXP::ModiCXP(QWidget* parent) : QDialog(parent)
{
    // A fixed dialog: no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("ModiCXP"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    auto* rejilla = new QGridLayout;
    raiz->addLayout(rejilla);
    const char* rotulos[4] = {"Plan de Control", "Especificación A", "Especificación B", "Especificación C"};
    const auto& campos = CamposModiCxP();
    for (int k = 0; k < NumCamposModiCxP; ++k) {
        const int fila = k == 0 ? 0 : 1 + (k - 1) / 3;
        const int col = k == 0 ? 0 : (k - 1) % 3;
        if (k == 0 || col == 0)
            rejilla->addWidget(new QLabel(QString::fromUtf8(rotulos[fila]), this), fila, 0);
        auto* c = new QCheckBox(this);
        c->setObjectName(QLatin1String(campos[size_t(k)].check));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(campos[size_t(k)].caja));
        e->setMaxLength(9);
        e->setToolTip(QLatin1String(campos[size_t(k)].cxp));
        e->setFixedWidth(vb::TwipsToPixels(1100));
        auto* par = new QHBoxLayout;
        par->addWidget(c);
        par->addWidget(e);
        rejilla->addLayout(par, fila, 1 + col);
        Check[size_t(k)] = c;
        Caja[size_t(k)] = e;
    }
    Frame1 = new QGroupBox(this);
    auto* ambito = new QHBoxLayout(Frame1);
    bMaquina = new QPushButton(Frame1);
    bProceso = new QPushButton(Frame1);
    bCarac = new QPushButton(Frame1);
    for (QPushButton* b : {bMaquina, bProceso, bCarac})
        ambito->addWidget(b);
    raiz->addWidget(Frame1);
    bModificar = new QPushButton(this);
    raiz->addWidget(bModificar, 0, Qt::AlignRight);
    Label3 = new QLabel(this);
    Label3->setMinimumHeight(vb::TwipsToPixels(600));
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    raiz->addWidget(Label3);
    bMaquina->setObjectName(QStringLiteral("bMaquina"));
    bProceso->setObjectName(QStringLiteral("bProceso"));
    bCarac->setObjectName(QStringLiteral("bCarac"));
    bModificar->setObjectName(QStringLiteral("bModificar"));
    Label3->setObjectName(QStringLiteral("Label3"));
    connect(bMaquina, &QPushButton::clicked, this, [this] { bMaquina_Click(); });
    connect(bProceso, &QPushButton::clicked, this, [this] { bProceso_Click(); });
    connect(bCarac, &QPushButton::clicked, this, [this] { bCarac_Click(); });
    connect(bModificar, &QPushButton::clicked, this, [this] { bModificar_Click(); });
    Form_Load();
}

void ModiCXP::Form_Load()
{
    setWindowTitle(QStringLiteral("Modificación Masiva de Características"));
    Frame1->setTitle(LangText(7, 26));
    // A selection of several entries is kept from an earlier window; one
    // entry or none becomes the current machine and product and one empty
    // characteristic.
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    IniciaSelCaract(1);
    Rotulos();
    bModificar->setText(QStringLiteral("Modificar"));
}

void ModiCXP::Rotulos()
{
    const EstadoSeleccion& s = Seleccion();
    bMaquina->setText(RotuloAmbito(9, s.SelMaquinas));
    bProceso->setText(RotuloAmbito(10, s.SelProductos));
    // Item 12 of the section holds the heading's right message: the
    // characteristics take the picker's own title word.
    bCarac->setText(RotuloAmbito(11, s.SelCaract));
}

void ModiCXP::Elige(const QString& tipo)
{
    if (tipo == QLatin1String("MAQUI"))
        IniciaSelMaquinas(0);
    else if (tipo == QLatin1String("PRODU"))
        IniciaSelProductos(0);
    else
        IniciaSelCaract(0);
    SelForm d(this);
    d.Modo = QString();
    d.Tipo = tipo;
    if (AbreSelForm)
        AbreSelForm(d);
    else
        d.exec();
    Rotulos();
}

void ModiCXP::bMaquina_Click() { Elige(QStringLiteral("MAQUI")); }
void ModiCXP::bProceso_Click() { Elige(QStringLiteral("PRODU")); }
void ModiCXP::bCarac_Click() { Elige(QStringLiteral("CARAC")); }

void ModiCXP::bModificar_Click()
{
    Reloj reloj;
    ModiCxPProc();
}

void ModiCXP::ModiCxPProc()
{
    IniciaSelFormatos(0);
    IniciaSelMaquinas(0);
    IniciaSelProductos(0);
    PedidoModiCxP pedido;
    for (int k = 0; k < NumCamposModiCxP; ++k)
        if (Check[size_t(k)]->isChecked() && !vb::Trim(Caja[size_t(k)]->text()).isEmpty())
            pedido[size_t(k)] = vb::Trim(Caja[size_t(k)]->text());
    EstadoGlobal& g = Globales();
    const EstadoSeleccion& s = Seleccion();
    QDateTime ahora = vb::ClockNow();
    ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
    const auto avance = [this](const QString& texto) {
        Label3->setText(texto);
        Label3->repaint();
    };
    // The label speaks of this run only: a refused one leaves it empty.
    avance(QString());
    ResultadoModiCxP r;
    try {
        if (!g.ConConfig.isOpen() && !OpenDBOK(g.CadenaConfig, g.ConConfig, true))
            return;
        r = vt::ModiCxPProc(g.ConConfig, s.SelMaquinas.lista(), s.SelProductos.lista(), s.SelCaract.lista(), pedido,
                            ahora, avance);
    } catch (const LayerError& e) {
        // The run is one transaction: nothing of it stays.
        ReportError(QStringLiteral("ModiCXP. ModiCxPProc."), ToErrorInfo(e), QString(), ui::Icon::Critical);
        return;
    }
    if (!r.rechazo.isEmpty()) {
        ui::MsgBox(r.rechazo, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    avance(FinModiCxP(r.encontradas, ahora));
}

} // namespace vt
