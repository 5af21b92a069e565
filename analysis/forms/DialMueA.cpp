#include "analysis/forms/DialMueA.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/stats/Estadistica.h"
#include "dialogs/DialConf.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

DialMueA::DialMueA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialMueA"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    auto* raiz = new QVBoxLayout(this);
    Frame2 = new QGroupBox(this);
    auto* forma = new QFormLayout(Frame2);
    Label1 = new QLabel(Frame2);
    TLote = new QLineEdit(Frame2);
    TLote->setMaxLength(7);
    Label2 = new QLabel(Frame2);
    NInsp = new QComboBox(Frame2);
    NInsp->addItems(Niveles());
    Label4 = new QLabel(Frame2);
    NMues = new QComboBox(Frame2);
    Label5 = new QLabel(Frame2);
    cboAttrType = new QComboBox(Frame2);
    Label3 = new QLabel(Frame2);
    NACal = new QLineEdit(Frame2);
    NACal->setMaxLength(5);
    forma->addRow(Label1, TLote);
    forma->addRow(Label2, NInsp);
    forma->addRow(Label4, NMues);
    forma->addRow(Label5, cboAttrType);
    forma->addRow(Label3, NACal);
    auto* fila = new QHBoxLayout;
    fila->addWidget(Frame2, 2);
    Frame1 = new QGroupBox(this);
    auto* idioma = new QVBoxLayout(Frame1);
    lstIdioma = new QListWidget(Frame1);
    idioma->addWidget(lstIdioma);
    fila->addWidget(Frame1, 1);
    raiz->addLayout(fila);
    auto* abajo = new QHBoxLayout;
    Check1 = new QCheckBox(this);
    BConfOk = new QPushButton(this);
    BConfOk->setDefault(true);
    abajo->addWidget(Check1);
    abajo->addStretch();
    abajo->addWidget(BConfOk);
    raiz->addLayout(abajo);
    connect(cboAttrType, &QComboBox::currentIndexChanged, this, [this] { cboAttrType_Click(); });
    connect(BConfOk, &QPushButton::clicked, this, [this] { BConfOk_Click(); });
}

void DialMueA::Form_Load()
{
    setWindowTitle(LangText(0, 16));
    Frame2->setTitle(LangText(4, 16));
    Label1->setText(LangText(1, 16));
    Label2->setText(LangText(2, 16));
    Label4->setText(LangText(8, 16));
    Label5->setText(LangText(5, 16));
    Frame1->setTitle(LangText(7, 0));
    Check1->setText(LangText(22, 0));
    BConfOk->setText(LangText(0, 2));
    PlanAtributos& a = Parametros().ParamGrafica.MueAt;
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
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
    ParamGraficaT& p = Parametros().ParamGrafica;
    PlanAtributos& a = p.MueAt;
    a.Lote = LoteTecleado(TLote->text());
    a.Nivel = vb::Trim(NInsp->currentText());
    a.Etapa = qint16(NMues->currentIndex());
    a.AQL = float(TextoANumero(NACal->text()));
    a.TipoAtributo = qint16(cboAttrType->currentIndex());
    AcotaParametrosMueA(a);
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

int DialMueA::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
