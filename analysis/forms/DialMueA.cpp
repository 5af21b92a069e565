#include "analysis/forms/DialMueA.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace vt {

namespace {

const QStringList& Niveles()
{
    static const QStringList n = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
                                  QStringLiteral("I"),  QStringLiteral("II"), QStringLiteral("III")};
    return n;
}

} // namespace

void AcotaParametrosMueA(PlanAtributos& a)
{
    if (a.Lote < 2)
        a.Lote = 2;
    if (!Niveles().contains(a.Nivel))
        a.Nivel = QStringLiteral("II");
    a.TipoAtributo = std::clamp<qint16>(a.TipoAtributo, 0, 1);
    if (a.Etapa < 0 || a.Etapa > 2)
        a.Etapa = 0;
    if (a.AQL < 0.01F)
        a.AQL = 0.01F;
    const float maximo = a.TipoAtributo == 0 ? 10.F : 1000.F;
    if (a.AQL > maximo)
        a.AQL = maximo;
}

qint32 LoteTecleado(const QString& texto)
{
    double v = 0;
    try {
        v = vb::Val(texto);
    } catch (const LayerError&) {
        // A number beyond the double range typed: the largest batch.
        v = 9999999;
    }
    if (!(v <= 9999999))
        return 9999999;
    if (v < -9999999)
        return -9999999;
    return vb::CLng(v);
}

DialMueA::DialMueA(QWidget* parent) : DialogoMuestreo(QStringLiteral("DialMueA"), parent)
{
    TLote = CampoTexto(Label1, 7);
    NInsp = CampoLista(Label2);
    NInsp->addItems(Niveles());
    NMues = CampoLista(Label4);
    cboAttrType = CampoLista(Label5);
    NACal = CampoTexto(Label3, 5);
    Termina();
    connect(cboAttrType, &QComboBox::currentIndexChanged, this, [this] { cboAttrType_Click(); });
}

void DialMueA::Form_Load()
{
    setWindowTitle(LangText(0, 16));
    Frame2->setTitle(LangText(4, 16));
    Label1->setText(LangText(1, 16));
    Label2->setText(LangText(2, 16));
    Label4->setText(LangText(8, 16));
    Label5->setText(LangText(5, 16));
    TextosComunes();
    PlanAtributos& a = Parametros().ParamGrafica.MueAt;
    AcotaParametrosMueA(a);
    TLote->setText(vb::CStr(a.Lote));
    NInsp->setCurrentIndex(int(Niveles().indexOf(a.Nivel)));
    NMues->clear();
    NMues->addItems({LangText(9, 16), LangText(10, 16), LangText(11, 16)});
    NMues->setCurrentIndex(a.Etapa);
    NACal->setText(vb::CStr(double(a.AQL)));
    cboAttrType->blockSignals(true);
    cboAttrType->clear();
    cboAttrType->addItems({LangText(6, 16), LangText(7, 16)});
    cboAttrType->setCurrentIndex(a.TipoAtributo);
    cboAttrType->blockSignals(false);
    cboAttrType_Click();
}

void DialMueA::cboAttrType_Click()
{
    const int i = cboAttrType->currentIndex();
    if (i != 0 && i != 1)
        return;
    Label3->setText(LangText(3, 16) + QStringLiteral("(") + vb::CStr(0.01) + (i == 0 ? QStringLiteral("-10)")
                                                                                    : QStringLiteral("-1000)")));
}

void DialMueA::BConfOk_Click()
{
    PlanAtributos& a = Parametros().ParamGrafica.MueAt;
    a.Lote = LoteTecleado(TLote->text());
    a.Nivel = vb::Trim(NInsp->currentText());
    a.Etapa = qint16(NMues->currentIndex());
    a.AQL = float(TextoANumero(NACal->text()));
    a.TipoAtributo = qint16(cboAttrType->currentIndex());
    AcotaParametrosMueA(a);
    Cierra();
}

} // namespace vt
