#include "analysis/forms/DialMueV.h"

#include "analysis/PlanVariables.h"
#include "analysis/forms/DialMueA.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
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

DialMueV::DialMueV(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialMueV"));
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
    Label4 = new QLabel(Frame2);
    NMues = new QComboBox(Frame2);
    Label3 = new QLabel(Frame2);
    NACal = new QLineEdit(Frame2);
    NACal->setMaxLength(5);
    forma->addRow(Label1, TLote);
    forma->addRow(Label2, NInsp);
    forma->addRow(Label4, NMues);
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
    connect(BConfOk, &QPushButton::clicked, this, [this] { BConfOk_Click(); });
}

void DialMueV::Form_Load()
{
    setWindowTitle(LangText(0, 17));
    Frame2->setTitle(LangText(4, 17));
    Label2->setText(LangText(2, 17));
    Label4->setText(LangText(7, 17));
    Frame1->setTitle(LangText(7, 0));
    Check1->setText(LangText(22, 0));
    BConfOk->setText(LangText(0, 2));
    Norma norma = Norma::M414;
    PlanVariables* a = Linea(Version, norma);
    const bool z19 = a && norma == Norma::Z19;
    Label1->setText(LangText(1, 17) + (z19 ? QStringLiteral(" (2-9999999)") : QStringLiteral(" (3-9999999)")));
    Label3->setText(LangText(3, 17) + QStringLiteral(" (") + vb::CStr(z19 ? 0.1 : 0.04) + QLatin1Char('-')
                    + vb::CStr(z19 ? 10 : 15) + QLatin1Char(')'));
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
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
    ParamGraficaT& p = Parametros().ParamGrafica;
    Norma norma = Norma::M414;
    if (PlanVariables* a = Linea(Version, norma)) {
        a->Lote = LoteTecleado(TLote->text());
        a->Nivel = vb::Trim(NInsp->currentText());
        a->Etapa = qint16(NMues->currentIndex());
        a->AQL = float(TextoANumero(NACal->text()));
        AcotaParametrosVariables(*a, norma);
    }
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

int DialMueV::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
