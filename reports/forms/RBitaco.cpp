#include "reports/forms/RBitaco.h"

#include "core/Globales.h"
#include "core/selection/EstadoSeleccion.h"
#include "reports/ReporteBitacora.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace vt {

RBitaco::RBitaco(QWidget* parent) : MarcoReporte(QStringLiteral("RBitaco"), parent)
{
    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* lay = new QVBoxLayout(Frame4);
    for (size_t i = 1; i < chkIncluir.size(); ++i) {
        chkIncluir[i] = new QCheckBox(Frame4);
        chkIncluir[i]->setObjectName(QStringLiteral("chkIncluir_%1").arg(i));
        lay->addWidget(chkIncluir[i]);
    }
    opciones_->addWidget(Frame4);
}

void RBitaco::CargaOpciones(bool automatico)
{
    Frame4->setTitle(LangText(9, 36));
    for (size_t i = 1; i < chkIncluir.size(); ++i)
        chkIncluir[i]->setText(LangText(int(9 + i), 36));
    const IncluyeBitacora d = automatico ? IncluyeBitacora{true, true, false, false} : Seleccion().IncluirBitacora;
    chkIncluir[1]->setChecked(d.bitacora);
    chkIncluir[2]->setChecked(d.malos);
    chkIncluir[3]->setChecked(d.buenos);
    chkIncluir[4]->setChecked(d.faltantes);
}

void RBitaco::GuardaOpciones()
{
    IncluyeBitacora& d = Seleccion().IncluirBitacora;
    d.bitacora = chkIncluir[1]->isChecked();
    d.malos = chkIncluir[2]->isChecked();
    d.buenos = chkIncluir[3]->isChecked();
    d.faltantes = chkIncluir[4]->isChecked();
}

ResultadoReporte RBitaco::Procedimiento(const ContextoReporte& c) { return BitacoProc(c); }

} // namespace vt
