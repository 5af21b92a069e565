#include "reports/forms/RHabilid.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "reports/Habilidad.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

RHabilid::RHabilid(QWidget* parent) : MarcoReporte(QStringLiteral("RHabilid"), parent)
{
    // The frame's progress label is this window's Label4; Label3 captions
    // the minimum.
    Label4 = MarcoReporte::Label3;
    Label4->setObjectName(QStringLiteral("Label4"));
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* tipos = new QVBoxLayout(Frame4);
    const auto opcion = [&](const QString& nombre) {
        auto* b = new QRadioButton(Frame4);
        b->setObjectName(nombre);
        tipos->addWidget(b);
        return b;
    };
    TipoA = opcion(QStringLiteral("TipoA"));
    TipoAT = opcion(QStringLiteral("TipoAT"));
    TipoB = opcion(QStringLiteral("TipoB"));
    TipoC = opcion(QStringLiteral("TipoC"));
    TipoA->setChecked(true);
    opciones_->addWidget(Frame4);
    txtMinimo = CajaMinimo(Label3);
    VentanaFijaBlanca();
}

int RHabilid::ItemTitulo() const
{
    // The window's caption is the Cp's title; the report's follows the kind.
    return TipoB->isChecked() ? 15 : TipoC->isChecked() ? 16 : 0;
}

void RHabilid::CargaOpciones(bool automatico)
{
    Frame4->setTitle(LangText(1, 37));
    TipoA->setText(LangText(2, 37));
    TipoAT->setText(LangText(18, 37));
    TipoB->setText(LangText(3, 37));
    TipoC->setText(LangText(4, 37));
    Label3->setText(LangText(21, 37));
    if (automatico)
        TipoA->setChecked(true);
}

void RHabilid::GuardaOpciones()
{
    // A week from the period's start, whatever end the selection had; the
    // end stays for the next report.
    if (TipoC->isChecked()) {
        ParamGraficaT& pg = Parametros().ParamGrafica;
        pg.FechaHasta = pg.FechaDesde + 7 - 1.0 / 86400;
    }
}

ResultadoReporte RHabilid::Procedimiento(const ContextoReporte& c)
{
    rhabilid::Opciones o;
    o.tipo = TipoA->isChecked()    ? rhabilid::Tipo::Cps
             : TipoAT->isChecked() ? rhabilid::Tipo::CpsTabla
             : TipoB->isChecked()  ? rhabilid::Tipo::Cumple
                                   : rhabilid::Tipo::Semanal;
    o.minimo = vb::Val(txtMinimo->text());
    o.tipoCpk = Parametros().ParamGrafica.CCpk;
    return rhabilid::HabiliProc(c, o);
}

} // namespace vt
