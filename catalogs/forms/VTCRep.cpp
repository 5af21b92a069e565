#include "catalogs/forms/VTCRep.h"

#include "charts/Dibujo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/Documentos.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "reports/ReporteHTML.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

namespace {

template <typename W>
W* Control(QWidget* padre, const QString& nombre)
{
    W* w = new W(padre);
    w->setObjectName(nombre);
    return w;
}

// The field a chooser shows, or none.
std::optional<CampoListado> Elegido(const QComboBox* combo, const QList<CampoListado>& campos)
{
    const int i = combo->currentIndex();
    if (i < 0 || i >= campos.size())
        return std::nullopt;
    return campos[i];
}

// The hourglass while a listing is written, back on every way out.
struct PunteroEspera {
    PunteroEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PunteroEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

VTCRep::VTCRep(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VTCRep"));
    auto* lay = new QVBoxLayout(this);

    Frame3 = Control<QGroupBox>(this, QStringLiteral("Frame3"));
    {
        auto* l = new QVBoxLayout(Frame3);
        Titulo1 = Control<QLineEdit>(Frame3, QStringLiteral("Titulo1"));
        Titulo2 = Control<QLineEdit>(Frame3, QStringLiteral("Titulo2"));
        l->addWidget(Titulo1);
        l->addWidget(Titulo2);
    }
    lay->addWidget(Frame3);

    auto* orden = new QHBoxLayout;
    Frame1[0] = Control<QGroupBox>(this, QStringLiteral("Frame1_0"));
    {
        auto* g = new QGridLayout(Frame1[0]);
        Combo1 = Control<QComboBox>(Frame1[0], QStringLiteral("Combo1"));
        Option1 = Control<QRadioButton>(Frame1[0], QStringLiteral("Option1"));
        Option2 = Control<QRadioButton>(Frame1[0], QStringLiteral("Option2"));
        Label1 = Control<QLabel>(Frame1[0], QStringLiteral("Label1"));
        Label2 = Control<QLabel>(Frame1[0], QStringLiteral("Label2"));
        ClaIni = Control<QLineEdit>(Frame1[0], QStringLiteral("ClaIni"));
        ClaFin = Control<QLineEdit>(Frame1[0], QStringLiteral("ClaFin"));
        g->addWidget(Combo1, 0, 0, 1, 2);
        g->addWidget(Option1, 1, 0);
        g->addWidget(Option2, 1, 1);
        g->addWidget(Label1, 2, 0);
        g->addWidget(ClaIni, 2, 1);
        g->addWidget(Label2, 3, 0);
        g->addWidget(ClaFin, 3, 1);
    }
    Frame1[1] = Control<QGroupBox>(this, QStringLiteral("Frame1_1"));
    {
        auto* g = new QGridLayout(Frame1[1]);
        Combo2 = Control<QComboBox>(Frame1[1], QStringLiteral("Combo2"));
        Option3 = Control<QRadioButton>(Frame1[1], QStringLiteral("Option3"));
        Option4 = Control<QRadioButton>(Frame1[1], QStringLiteral("Option4"));
        g->addWidget(Combo2, 0, 0, 1, 2);
        g->addWidget(Option3, 1, 0);
        g->addWidget(Option4, 1, 1);
        g->setRowStretch(2, 1);
    }
    orden->addWidget(Frame1[0], 1);
    orden->addWidget(Frame1[1], 1);
    lay->addLayout(orden);

    Frame2 = Control<QGroupBox>(this, QStringLiteral("Frame2"));
    {
        auto* g = new QGridLayout(Frame2);
        Combo3 = Control<QComboBox>(Frame2, QStringLiteral("Combo3"));
        cboSelComp1 = Control<QComboBox>(Frame2, QStringLiteral("cboSelComp1"));
        SelCondi1 = Control<QLineEdit>(Frame2, QStringLiteral("SelCondi1"));
        Option5 = Control<QRadioButton>(Frame2, QStringLiteral("Option5"));
        Option6 = Control<QRadioButton>(Frame2, QStringLiteral("Option6"));
        Combo4 = Control<QComboBox>(Frame2, QStringLiteral("Combo4"));
        cboSelComp2 = Control<QComboBox>(Frame2, QStringLiteral("cboSelComp2"));
        SelCondi2 = Control<QLineEdit>(Frame2, QStringLiteral("SelCondi2"));
        auto* union_ = new QHBoxLayout;
        union_->addWidget(Option5);
        union_->addWidget(Option6);
        union_->addStretch();
        g->addWidget(Combo3, 0, 0);
        g->addWidget(cboSelComp1, 0, 1);
        g->addWidget(SelCondi1, 0, 2);
        g->addLayout(union_, 1, 0, 1, 3);
        g->addWidget(Combo4, 2, 0);
        g->addWidget(cboSelComp2, 2, 1);
        g->addWidget(SelCondi2, 2, 2);
        g->setColumnStretch(0, 2);
        g->setColumnStretch(2, 2);
    }
    lay->addWidget(Frame2);

    auto* pie = new QHBoxLayout;
    lblDoing = Control<QLabel>(this, QStringLiteral("lblDoing"));
    bLetra = Control<QPushButton>(this, QStringLiteral("bLetra"));
    bPreparar = Control<QPushButton>(this, QStringLiteral("bPreparar"));
    bPreparar->setDefault(true);
    pie->addWidget(lblDoing, 1);
    pie->addWidget(bLetra);
    pie->addWidget(bPreparar);
    lay->addLayout(pie);

    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4})
        c->setMinimumContentsLength(18);
    for (QComboBox* c : {cboSelComp1, cboSelComp2})
        c->setMinimumContentsLength(3);
    setMinimumWidth(forms::Px(7800));

    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(bLetra, &QPushButton::clicked, this, &VTCRep::bLetra_Click);
    connect(bPreparar, &QPushButton::clicked, this, &VTCRep::bPreparar_Click);
}

void VTCRep::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void VTCRep::Form_Load()
{
    Frame3->setTitle(Caption(1, 58));
    Frame1[0]->setTitle(Caption(2, 58));
    Option1->setText(Caption(3, 58));
    Option2->setText(Caption(4, 58));
    Label1->setText(Caption(5, 58));
    Label2->setText(Caption(6, 58));
    Frame1[1]->setTitle(Caption(7, 58));
    Option3->setText(Caption(3, 58));
    Option4->setText(Caption(4, 58));
    Frame2->setTitle(Caption(8, 58));
    Option5->setText(Caption(9, 58));
    Option6->setText(Caption(10, 58));
    bPreparar->setText(Caption(2, 2));
    Option1->setChecked(true);
    Option3->setChecked(true);
    Option5->setChecked(true);
    lblDoing->clear();

    const int item = ItemListado(Reporte);
    setWindowTitle(LangText(item, 46));
    Titulo1->setText(LangText(1, 46));
    Titulo2->setText(LangText(item, 46));
    campos_ = CamposListado(Reporte, Globales().IdiomaActual);
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4}) {
        c->clear();
        for (const CampoListado& f : campos_)
            c->addItem(f.linea());
        c->setCurrentIndex(-1);
    }
    for (QComboBox* c : {cboSelComp1, cboSelComp2}) {
        c->clear();
        c->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                     QStringLiteral(">="), QStringLiteral("<>")});
        c->setCurrentIndex(-1);
    }
    if (!campos_.isEmpty()) {
        Combo1->setCurrentIndex(0);
        Combo1_Click();
    }

    try {
        static_cast<FuenteReporte&>(*this) = LeeFuenteInforme(windowTitle());
    } catch (const LayerError&) {
        // A font row the window cannot read: the listing starts with the
        // default font, and the next choice stores a sound row.
        static_cast<FuenteReporte&>(*this) = FuenteReporte{};
    }
    MuestraFuenteBoton(*this, *bLetra);
}

void VTCRep::Combo1_Click()
{
    const std::optional<CampoListado> f = Elegido(Combo1, campos_);
    if (!f)
        return;
    switch (f->tipo.unicode()) {
    case u'T':
        ClaIni->setText(QString());
        ClaFin->setText(QStringLiteral("ZZZZ"));
        break;
    case u'N':
        ClaIni->setText(QStringLiteral("0"));
        ClaFin->setText(QStringLiteral("999999"));
        break;
    case u'D':
        ClaIni->clear();
        ClaFin->clear();
        break;
    default:
        break;
    }
}

void VTCRep::bLetra_Click()
{
    EligeFuenteGrafica(*this);
    try {
        GuardaFuenteInforme(windowTitle(), *this);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("VTCRep. bLetra_Click."), ToErrorInfo(e));
    }
    MuestraFuenteBoton(*this, *bLetra);
}

PeticionListado VTCRep::Peticion() const
{
    PeticionListado p;
    p.reporte = Reporte;
    p.titulo1 = Titulo1->text();
    p.titulo2 = Titulo2->text();
    p.fuente = *this;
    if (const auto f = Elegido(Combo1, campos_))
        p.orden = *f;
    p.descendente = Option2->isChecked();
    p.orden2 = Elegido(Combo2, campos_);
    p.descendente2 = Option4->isChecked();
    p.desde = ClaIni->text();
    p.hasta = ClaFin->text();
    const auto condicion = [&](const QComboBox* campo, const QComboBox* comp, const QLineEdit* valor) {
        std::optional<CondicionListado> c;
        if (const auto f = Elegido(campo, campos_))
            c = CondicionListado{*f, comp->currentText(), valor->text()};
        return c;
    };
    p.condicion1 = condicion(Combo3, cboSelComp1, SelCondi1);
    p.condicion2 = condicion(Combo4, cboSelComp2, SelCondi2);
    p.unionO = Option6->isChecked();
    return p;
}

void VTCRep::Progreso(const QString& texto)
{
    // Painted at once: the listing runs inside this click, and the label
    // is the only thing that changes meanwhile.
    lblDoing->setText(texto);
    lblDoing->repaint();
}

bool VTCRep::InfGenera(const QString& ruta)
{
    return vt::InfGenera(Peticion(), ruta, [this](const QString& t) { Progreso(t); });
}

void VTCRep::bPreparar_Click()
{
    try {
        const QString ruta = PreparaRutaReporte(Reporte);
        if (ruta.isEmpty())
            return;  // CreaDir has said why
        Globales().ArchivoReporte = ruta;
        bool escrito = false;
        {
            PunteroEspera espera;
            escrito = InfGenera(ruta);
        }
        lblDoing->clear();
        if (escrito)
            ViewDocumento(ruta);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("VTCRep. BPreparar_Click."), ToErrorInfo(e));
    }
}

} // namespace vt
