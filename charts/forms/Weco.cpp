#include "charts/forms/Weco.h"

#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "charts/Series.h"
#include "dialogs/FormSupport.h"
#include "platform/draw/Target.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

namespace vt {

namespace {

constexpr int Seccion = 45;
constexpr int FilaAlto = 25;
constexpr int FilaArriba = 44;
constexpr int PicAncho = 48;

// Rules 8 to 12 share one caption.
int TextoRegla(int regla) { return regla <= 8 ? regla + 3 : 11; }

const char* const CaptionsRegla[] = {
    "",
    "punto por fuera del límite de control.",
    "puntos consecutivos en la zona entre 2 y 3 desviaciones.",
    "puntos consecutivos ascendiendo o descendiendo. ",
    "puntos consecutivos fuera de la zona de 1 desviación ambos lados.",
    "puntos consecutivos fuera de la zona de 1 desviación mismo lado.",
    "puntos consecutivos dentro de la zona de 1 desviación.",
    "puntos consecutivos alternando.",
    "puntos consecutivos por debajo o por arriba de la línea central.",
};

QString CaptionRegla(int regla)
{
    return forms::Caption(TextoRegla(regla), Seccion,
                          QString::fromUtf8(CaptionsRegla[std::min(regla, 8)]));
}

struct Pictograma {
    int regla;
    qint32 bit;
    double x, y;
};

constexpr Pictograma Pictogramas[] = {
    {1, 1, 6, 8},      {1, 2, 17, 9},      {2, 4, 12, 26},     {3, 8, 6, 40},
    {3, 16, 18, 40},   {4, 32, 12, 57},    {5, 32, 12, 74},    {6, 4, 12, 91},
    {7, 8192, 12, 108}, {8, 32, 12, 125},  {9, 32, 12, 142},   {10, 32, 12, 158},
    {11, 32, 12, 174}, {12, 32, 12, 190},
};

qint16 Bandera(const QCheckBox* c) { return c->isChecked() ? qint16(-1) : qint16(0); }

} // namespace

std::optional<int> TamanoReglaTecleado(const QString& texto)
{
    static const QRegularExpression entero(QStringLiteral("^\\s*(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = entero.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const int v = m.captured(1).toInt();
    if (v < ReglaTamanoMin || v > ReglaTamanoMax)
        return std::nullopt;
    return v;
}

bool GuardaTamanoRegla(ParamGraficaT& p, int grupo, int regla, bool esM, const QString& texto)
{
    const std::optional<int> v = TamanoReglaTecleado(texto);
    if (!v || regla < 3 || regla > 12 || grupo < 1 || grupo > 4)
        return false;
    const int k = GrupoReglas::Indice(grupo, regla);
    const int n = esM ? p.ReglasN[k] : *v;
    const int m = esM ? *v : p.ReglasM[k];
    // The other size may still be the unset 0 of a new installation; only
    // an order the two typed sizes break is refused.
    if (n >= ReglaTamanoMin && m >= ReglaTamanoMin && n > m)
        return false;
    (esM ? p.ReglasM : p.ReglasN)[k] = static_cast<qint16>(*v);
    return true;
}

Weco::Weco(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Weco"));
    setWindowTitle(QStringLiteral("Weco"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 8));
    SSTab1 = new QTabBar(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (const char* t : {"I, c, np", "X, p, u", "Rm", "R, S"})
        SSTab1->addTab(QString::fromLatin1(t));
    SSTab1->setGeometry(8, 8, 420, 28);
    for (int i = 1; i <= 12; ++i) {
        const int y = FilaArriba + (i - 1) * FilaAlto;
        txtRuleN1[i] = new QLineEdit(this);
        txtRuleN1[i]->setObjectName(QStringLiteral("txtRuleN1_%1").arg(i));
        txtRuleN1[i]->setGeometry(8, y, 28, 21);
        Label2[i] = new QLabel(this);
        Label2[i]->setAlignment(Qt::AlignCenter);
        Label2[i]->setGeometry(38, y, 24, 21);
        txtRuleM1[i] = new QLineEdit(this);
        txtRuleM1[i]->setObjectName(QStringLiteral("txtRuleM1_%1").arg(i));
        txtRuleM1[i]->setGeometry(64, y, 28, 21);
        for (QLineEdit* e : {txtRuleN1[i], txtRuleM1[i]}) {
            e->setMaxLength(2);
            e->setAlignment(Qt::AlignCenter);
        }
        chkRule[i] = new QCheckBox(this);
        chkRule[i]->setObjectName(QStringLiteral("chkRule_%1").arg(i));
        chkRule[i]->setGeometry(100, y, 440, 21);
        connect(chkRule[i], &QCheckBox::clicked, this, [this, i] { chkRule_Click(i); });
        if (i <= 2) {
            txtRuleN1[i]->setText(vb::CStr(i));
            txtRuleM1[i]->setText(vb::CStr(i == 1 ? 1 : 3));
            txtRuleN1[i]->setReadOnly(true);
            txtRuleM1[i]->setReadOnly(true);
            txtRuleN1[i]->setEnabled(false);
            txtRuleM1[i]->setEnabled(false);
        } else {
            connect(txtRuleN1[i], &QLineEdit::editingFinished, this, [this, i] { txtRuleN1_Change(i); });
            connect(txtRuleM1[i], &QLineEdit::editingFinished, this, [this, i] { txtRuleM1_Change(i); });
        }
    }
    const int abajo = FilaArriba + 12 * FilaAlto + 6;
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(552, FilaArriba - 4, PicAncho, 12 * FilaAlto);
    Picture1->setFrameShape(QFrame::Box);
    picture_ = std::make_unique<draw::ImageTarget>(PicAncho, 12 * FilaAlto);
    chkRC = new QCheckBox(this);
    chkUP = new QCheckBox(this);
    chkVB = new QCheckBox(this);
    chkBI = new QCheckBox(this);
    int k = 0;
    for (QCheckBox* c : {chkRC, chkUP, chkVB, chkBI}) {
        c->setGeometry(k < 2 ? 8 : 290, abajo + (k % 2) * 24, 280, 21);
        ++k;
    }
    connect(chkRC, &QCheckBox::clicked, this, &Weco::chkRC_Click);
    connect(chkUP, &QCheckBox::clicked, this, &Weco::chkUP_Click);
    connect(chkVB, &QCheckBox::clicked, this, &Weco::chkVB_Click);
    connect(chkBI, &QCheckBox::clicked, this, &Weco::chkBI_Click);
    bAceptar = new QPushButton(this);
    bAceptar->setObjectName(QStringLiteral("bAceptar"));
    bAceptar->setGeometry(500, abajo + 56, 100, 26);
    connect(bAceptar, &QPushButton::clicked, this, &Weco::bAceptar_Click);
    connect(SSTab1, &QTabBar::tabBarClicked, this, [this](int t) {
        if (t >= 0)
            SSTab1_Click(t);
    });
    setFixedSize(612, abajo + 92);
}

Weco::~Weco()
{
    // The pictures' target dies with the form: no later drawing may use it.
    if (Graficas().DestinoGrafico == picture_.get())
        Graficas().DestinoGrafico = nullptr;
}

void Weco::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

int Weco::grupo() const { return SSTab1->currentIndex() + 1; }

void Weco::Form_Activate()
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    setWindowTitle(forms::Caption(0, Seccion, QStringLiteral("Weco")));
    for (int i = 1; i <= 12; ++i) {
        Label2[i]->setText(forms::Caption(3, Seccion, QStringLiteral("de")));
        chkRule[i]->setText(CaptionRegla(i));
    }
    chkRC->setText(forms::Caption(13, Seccion, QStringLiteral("Reiniciar cálculo después de alarma")));
    chkUP->setText(forms::Caption(14, Seccion, QStringLiteral("En último punto mostrar automáticamente")));
    chkVB->setText(forms::Caption(15, Seccion, QStringLiteral("Requiere visto bueno de supervisor")));
    chkBI->setText(forms::Caption(16, Seccion, QStringLiteral("Captura forzosa de bitácora")));
    bAceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    SSTab1->setCurrentIndex(0);
    cargaGrupo();
    chkRC->setChecked(p.AlarmaReinicia != 0);
    chkUP->setChecked(p.AlarmaUltimoPunto != 0);
    chkVB->setChecked(p.AlarmaVistoBueno != 0);
    chkBI->setChecked(p.AlarmaBitacora != 0);
    chkVB->setEnabled(chkUP->isChecked());
    chkBI->setEnabled(chkUP->isChecked());
    dibujaPictogramas();
}

void Weco::cargaGrupo()
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    const int g = grupo();
    for (int i = 1; i <= 12; ++i) {
        const int k = GrupoReglas::Indice(g, i);
        if (i >= 3) {
            txtRuleN1[i]->setText(vb::CStr(p.ReglasN[k]));
            txtRuleM1[i]->setText(vb::CStr(p.ReglasM[k]));
        }
        chkRule[i]->setChecked(p.ReglasActivas[k] == 1);
    }
}

void Weco::dibujaPictogramas()
{
    draw::ImageTarget& t = *picture_;
    t.setScale(0, 0, 24, 200);
    t.Cls();
    Graficas().DestinoGrafico = &t;
    for (const Pictograma& p : Pictogramas)
        DibujaPictograma(p.x, p.y, p.bit, 1.0 / 540);
    Picture1->setPixmap(QPixmap::fromImage(t.image()));
}

void Weco::SSTab1_Click(int tab)
{
    SSTab1->setCurrentIndex(tab);
    cargaGrupo();
}

void Weco::chkRule_Click(int i)
{
    Parametros().ParamGrafica.ReglasActivas[GrupoReglas::Indice(grupo(), i)] =
        chkRule[i]->isChecked() ? 1 : 0;
}

void Weco::cambiaTamano(int i, bool esM)
{
    if (i < 3)
        return;
    ParamGraficaT& p = Parametros().ParamGrafica;
    QLineEdit* caja = esM ? txtRuleM1[i] : txtRuleN1[i];
    const int k = GrupoReglas::Indice(grupo(), i);
    const qint16 guardado = (esM ? p.ReglasM : p.ReglasN)[k];
    if (caja->text() == vb::CStr(guardado))
        return;
    if (!GuardaTamanoRegla(p, grupo(), i, esM, caja->text())) {
        caja->setText(vb::CStr(guardado));
        ui::MsgBox(forms::Caption(60, Seccion,
                                  QStringLiteral("Regla %1: N y M son números enteros de 1 a 99, "
                                                 "con N menor o igual que M."))
                       .replace(QStringLiteral("%1"), vb::CStr(i)),
                   ui::Buttons::Ok, ui::Icon::Exclamation, windowTitle());
    }
}

void Weco::txtRuleN1_Change(int i) { cambiaTamano(i, false); }
void Weco::txtRuleM1_Change(int i) { cambiaTamano(i, true); }

void Weco::chkRC_Click() { Parametros().ParamGrafica.AlarmaReinicia = Bandera(chkRC); }

void Weco::chkUP_Click()
{
    Parametros().ParamGrafica.AlarmaUltimoPunto = Bandera(chkUP);
    chkVB->setEnabled(chkUP->isChecked());
    chkBI->setEnabled(chkUP->isChecked());
}

void Weco::chkVB_Click() { Parametros().ParamGrafica.AlarmaVistoBueno = Bandera(chkVB); }
void Weco::chkBI_Click() { Parametros().ParamGrafica.AlarmaBitacora = Bandera(chkBI); }
void Weco::bAceptar_Click() { accept(); }

} // namespace vt
