#include "analysis/forms/DialogoMuestreo.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"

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

DialogoMuestreo::DialogoMuestreo(const QString& nombre, QWidget* parent) : QDialog(parent)
{
    setObjectName(nombre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    Frame2 = new QGroupBox(this);
    forma_ = new QFormLayout(Frame2);
}

QLineEdit* DialogoMuestreo::CampoTexto(QLabel*& etiqueta, int largo)
{
    etiqueta = new QLabel(Frame2);
    auto* campo = new QLineEdit(Frame2);
    campo->setMaxLength(largo);
    forma_->addRow(etiqueta, campo);
    return campo;
}

QComboBox* DialogoMuestreo::CampoLista(QLabel*& etiqueta)
{
    etiqueta = new QLabel(Frame2);
    auto* campo = new QComboBox(Frame2);
    forma_->addRow(etiqueta, campo);
    return campo;
}

void DialogoMuestreo::Termina()
{
    auto* raiz = new QVBoxLayout(this);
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

void DialogoMuestreo::TextosComunes()
{
    Frame1->setTitle(LangText(7, 0));
    Check1->setText(LangText(22, 0));
    BConfOk->setText(LangText(0, 2));
    LlenaIdiomas(lstIdioma, Parametros().ParamGrafica.NIdi);
}

void DialogoMuestreo::Cierra()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = qint16(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    if (Check1->isChecked())
        GPConfGuarda(DialConf::Pregunta());
    accept();
}

int DialogoMuestreo::exec()
{
    Form_Load();
    return QDialog::exec();
}

} // namespace vt
