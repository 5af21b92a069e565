#include "analysis/forms/DialMue1916.h"

#include "analysis/Plan1916.h"
#include "analysis/forms/DialMueA.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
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

namespace vt {

DialMue1916::DialMue1916(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialMue1916"));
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
    TLote->setMaxLength(6);
    Label2 = new QLabel(Frame2);
    txtVerLvl = new QLineEdit(Frame2);
    txtVerLvl->setMaxLength(1);
    Label3 = new QLabel(Frame2);
    cboEtapa = new QComboBox(Frame2);
    forma->addRow(Label1, TLote);
    forma->addRow(Label2, txtVerLvl);
    forma->addRow(Label3, cboEtapa);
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
    connect(BConfOk, &QPushButton::clicked, this, [this] { BConfOk_Click(); });
}

void DialMue1916::Form_Load()
{
    setWindowTitle(LangText(0, 56));
    Frame2->setTitle(LangText(4, 56));
    Label1->setText(LangText(1, 56));
    Label2->setText(LangText(2, 56));
    Label3->setText(LangText(3, 56));
    Frame1->setTitle(LangText(7, 0));
    Check1->setText(LangText(22, 0));
    BConfOk->setText(LangText(0, 2));
    ParamGraficaT& p = Parametros().ParamGrafica;
    LlenaIdiomas(lstIdioma, p.NIdi);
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
    ParamGraficaT& p = Parametros().ParamGrafica;
    PlanCeroAceptacion& a = p.Mue19;
    a.Lote = LoteTecleado(TLote->text());
    a.Indice = qint16(std::clamp<qint32>(LoteTecleado(txtVerLvl->text()), -32768, 32767));
    const int i = cboEtapa->currentIndex();
    if (i >= 0 && i <= 2)
        a.Tipo = QString(QLatin1Char("NAR"[i]));
    AcotaDialogo1916(a);
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

int DialMue1916::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
