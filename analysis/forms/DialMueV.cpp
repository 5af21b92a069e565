#include "analysis/forms/DialMueV.h"

#include "analysis/PlanVariables.h"
#include "analysis/forms/DialMueA.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vt {

namespace {

// The settings line and standard of the version; null for another.
PlanVariables* Linea(const QString& version, Norma& norma)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    if (version == QLatin1String("414")) {
        norma = Norma::M414;
        return &p.MueVa;
    }
    if (version == QLatin1String("Z19")) {
        norma = Norma::Z19;
        return &p.MueZ1;
    }
    return nullptr;
}

} // namespace

DialMueV::DialMueV(QWidget* parent) : DialogoMuestreo(QStringLiteral("DialMueV"), parent)
{
    TLote = CampoTexto(Label1, 7);
    NInsp = CampoLista(Label2);
    NMues = CampoLista(Label4);
    NACal = CampoTexto(Label3, 5);
    Termina();
}

void DialMueV::Form_Load()
{
    setWindowTitle(LangText(0, 17));
    Frame2->setTitle(LangText(4, 17));
    Label2->setText(LangText(2, 17));
    Label4->setText(LangText(7, 17));
    TextosComunes();
    Norma norma = Norma::M414;
    PlanVariables* a = Linea(Version, norma);
    const bool z19 = a && norma == Norma::Z19;
    Label1->setText(LangText(1, 17) + (z19 ? QStringLiteral(" (2-9999999)") : QStringLiteral(" (3-9999999)")));
    Label3->setText(LangText(3, 17) + QStringLiteral(" (") + vb::CStr(z19 ? 0.1 : 0.04) + QLatin1Char('-')
                    + vb::CStr(z19 ? 10 : 15) + QLatin1Char(')'));
    if (!a)
        return;
    AcotaParametrosVariables(*a, norma);
    // A stage a hand-edited file put outside 0 to 2 is shown as normal.
    if (a->Etapa < 0 || a->Etapa > 2)
        a->Etapa = 0;
    TLote->setText(vb::CStr(a->Lote));
    NInsp->clear();
    NInsp->addItems(DatosDeNorma(norma).niveles);
    NInsp->setCurrentIndex(int(DatosDeNorma(norma).niveles.indexOf(a->Nivel)));
    NMues->clear();
    NMues->addItems({LangText(8, 17), LangText(9, 17), LangText(10, 17)});
    NMues->setCurrentIndex(a->Etapa);
    NACal->setText(vb::CStr(double(a->AQL)));
}

void DialMueV::BConfOk_Click()
{
    Norma norma = Norma::M414;
    if (PlanVariables* a = Linea(Version, norma)) {
        a->Lote = LoteTecleado(TLote->text());
        a->Nivel = vb::Trim(NInsp->currentText());
        a->Etapa = qint16(NMues->currentIndex());
        a->AQL = float(TextoANumero(NACal->text()));
        AcotaParametrosVariables(*a, norma);
    }
    Cierra();
}

} // namespace vt
