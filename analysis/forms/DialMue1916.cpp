#include "analysis/forms/DialMue1916.h"

#include "analysis/Plan1916.h"
#include "analysis/forms/DialMueA.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vt {

DialMue1916::DialMue1916(QWidget* parent) : DialogoMuestreo(QStringLiteral("DialMue1916"), parent)
{
    TLote = CampoTexto(Label1, 6);
    txtVerLvl = CampoTexto(Label2, 1);
    cboEtapa = CampoLista(Label3);
    Termina();
}

void DialMue1916::Form_Load()
{
    setWindowTitle(LangText(0, 56));
    Frame2->setTitle(LangText(4, 56));
    Label1->setText(LangText(1, 56));
    Label2->setText(LangText(2, 56));
    Label3->setText(LangText(3, 56));
    TextosComunes();
    ParamGraficaT& p = Parametros().ParamGrafica;
    AcotaDialogo1916(p.Mue19);
    TLote->setText(vb::CStr(p.Mue19.Lote));
    txtVerLvl->setText(vb::CStr(int(p.Mue19.Indice)));
    cboEtapa->clear();
    cboEtapa->addItems({LangText(5, 56), LangText(6, 56), LangText(7, 56)});
    const QString& e = p.Mue19.Tipo;
    cboEtapa->setCurrentIndex(e == QLatin1String("N") ? 0 : e == QLatin1String("A") ? 1 : e == QLatin1String("R") ? 2 : -1);
}

void DialMue1916::BConfOk_Click()
{
    PlanCeroAceptacion& a = Parametros().ParamGrafica.Mue19;
    a.Lote = LoteTecleado(TLote->text());
    a.Indice = qint16(std::clamp<qint32>(LoteTecleado(txtVerLvl->text()), -32768, 32767));
    const int i = cboEtapa->currentIndex();
    if (i >= 0 && i <= 2)
        a.Tipo = QString(QLatin1Char("NAR"[i]));
    AcotaDialogo1916(a);
    Cierra();
}

} // namespace vt
