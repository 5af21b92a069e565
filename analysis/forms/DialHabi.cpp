#include "analysis/forms/DialHabi.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "dialogs/DialConf.h"
#include "dialogs/SeleDato.h"
#include "dialogs/SelForm.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

namespace {

QString Texto(int item, int seccion)
{
    const EstadoGlobal& g = Globales();
    return g.TablaIdioma.text(g.IdiomaActual, item, seccion);
}

double* Desde(int k)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    return k == 0 ? &p.FechaDesde : k == 1 ? &p.FechaDesde2 : &p.FechaDesde3;
}

double* Hasta(int k)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    return k == 0 ? &p.FechaHasta : k == 1 ? &p.FechaHasta2 : &p.FechaHasta3;
}

} // namespace

DialHabi::DialHabi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialHabi"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    fraAmbito = new QGroupBox(this);
    auto* a = new QHBoxLayout(fraAmbito);
    BFormato = new QPushButton(fraAmbito);
    bMaquina = new QPushButton(fraAmbito);
    bProceso = new QPushButton(fraAmbito);
    for (QPushButton* b : {BFormato, bMaquina, bProceso})
        a->addWidget(b);
    raiz->addWidget(fraAmbito);
    fraPeriodos = new QGroupBox(this);
    auto* p = new QGridLayout(fraPeriodos);
    lblInicial = new QLabel(fraPeriodos);
    lblFinal = new QLabel(fraPeriodos);
    p->addWidget(lblInicial, 0, 0);
    p->addWidget(lblFinal, 0, 1);
    for (int k = 0; k < 3; ++k) {
        FecI[size_t(k)] = new QDateEdit(fraPeriodos);
        FecF[size_t(k)] = new QDateEdit(fraPeriodos);
        for (QDateEdit* d : {FecI[size_t(k)], FecF[size_t(k)]}) {
            d->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
            d->setMinimumDate(QDate(1899, 12, 30));
            d->setCalendarPopup(true);
        }
        p->addWidget(FecI[size_t(k)], k + 1, 0);
        p->addWidget(FecF[size_t(k)], k + 1, 1);
    }
    raiz->addWidget(fraPeriodos);
    auto* fila = new QHBoxLayout;
    fraSubgrupos = new QGroupBox(this);
    auto* s = new QVBoxLayout(fraSubgrupos);
    bSelDato = new QPushButton(fraSubgrupos);
    s->addWidget(bSelDato);
    fila->addWidget(fraSubgrupos);
    fraIdioma = new QGroupBox(this);
    auto* i = new QVBoxLayout(fraIdioma);
    lstIdioma = new QListWidget(fraIdioma);
    lstIdioma->setMaximumHeight(90);
    i->addWidget(lstIdioma);
    fila->addWidget(fraIdioma);
    raiz->addLayout(fila);
    auto* m = new QHBoxLayout;
    lblMinimo = new QLabel(this);
    txtMinimo = new QLineEdit(this);
    txtMinimo->setMaxLength(6);
    txtMinimo->setText(QStringLiteral("2"));
    m->addWidget(lblMinimo);
    m->addWidget(txtMinimo);
    raiz->addLayout(m);
    chkFuera = new QCheckBox(this);
    chkGuardar = new QCheckBox(this);
    raiz->addWidget(chkFuera);
    raiz->addWidget(chkGuardar);
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setDefault(true);
    raiz->addWidget(cmdAceptar);
    connect(BFormato, &QPushButton::clicked, this, [this] { BFormato_Click(); });
    connect(bMaquina, &QPushButton::clicked, this, [this] { bMaquina_Click(); });
    connect(bProceso, &QPushButton::clicked, this, [this] { bProceso_Click(); });
    connect(bSelDato, &QPushButton::clicked, this, [this] { bSelDato_Click(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
}

void DialHabi::rotulos() { RotulosAmbito(BFormato, bMaquina, bProceso); }

void DialHabi::Form_Load()
{
    setWindowTitle(Texto(0, 47));
    fraIdioma->setTitle(Texto(7, 0));
    fraPeriodos->setTitle(Texto(4, 47));
    lblInicial->setText(Texto(5, 47));
    lblFinal->setText(Texto(6, 47));
    fraAmbito->setTitle(Texto(7, 26));
    fraSubgrupos->setTitle(Texto(0, 0));
    bSelDato->setText(Texto(1, 0));
    lblMinimo->setText(Texto(21, 37));
    chkFuera->setText(Texto(13, 47));
    chkGuardar->setText(Texto(22, 0));
    cmdAceptar->setText(Texto(0, 2));
    IniciaSelFormatos(1);
    IniciaSelMaquinas(1);
    IniciaSelProductos(1);
    rotulos();
    const ParamGraficaT& p = Parametros().ParamGrafica;
    LlenaIdiomas(lstIdioma, p.NIdi);
    for (int k = 0; k < 3; ++k) {
        FecI[size_t(k)]->setDate(vb::FromDate(*Desde(k)).date());
        FecF[size_t(k)]->setDate(vb::FromDate(*Hasta(k)).date());
    }
    txtMinimo->setText(vb::CStr(double(p.DatosMinimo)));
    chkFuera->setChecked(p.MarcaFuera != 0);
}

void DialHabi::ambito(const QString& tipo)
{
    EligeAmbito(this, tipo);
    rotulos();
}

void DialHabi::bSelDato_Click()
{
    SeleDato d(this);
    d.Filtro = Filtro;
    d.exec();
    Filtro = d.Filtro;
}

void DialHabi::cmdAceptar_Click()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    for (int k = 0; k < 3; ++k) {
        *Desde(k) = vb::ToDate(FecI[size_t(k)]->date());
        *Hasta(k) = vb::ToDate(FecF[size_t(k)]->date());
    }
    // A minimum that is no whole number keeps the one in force.
    bool ok = false;
    const int minimo = vb::Trim(txtMinimo->text()).toInt(&ok);  // Qt form: a whole number typed, no locale involved
    if (ok && minimo >= 0 && minimo <= 32767)
        p.DatosMinimo = qint16(minimo);
    p.MarcaFuera = chkFuera->isChecked() ? 1 : 0;
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    if (chkGuardar->isChecked()) {
        const int opcion = DialConf::Pregunta();
        GPConfGuarda(opcion);
        GuardaSele(opcion);
    }
    accept();
}

int DialHabi::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
