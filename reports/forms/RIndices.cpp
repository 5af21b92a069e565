#include "reports/forms/RIndices.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

RIndices::RIndices(QWidget* parent)
    : MarcoCliente(QStringLiteral("RIndices"), QStringLiteral("Indices de Cumplimiento"), true,
                   PeriodoCliente::Calendario, parent)
{
    Frame6 = new QGroupBox(QStringLiteral("Límites"), this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    auto* l = new QVBoxLayout(Frame6);
    opLimAmar = new QRadioButton(QStringLiteral("de Control"), Frame6);
    opLimAmar->setObjectName(QStringLiteral("opLimAmar"));
    opLimRojo = new QRadioButton(QStringLiteral("Especificación"), Frame6);
    opLimRojo->setObjectName(QStringLiteral("opLimRojo"));
    opLimAmar->setChecked(true);
    l->addWidget(opLimAmar);
    l->addWidget(opLimRojo);
    l->addStretch();
    opciones_->addWidget(Frame6);
}

ResultadoCliente RIndices::Procedimiento(ContextoCliente& c)
{
    c.especificacion = opLimRojo->isChecked();
    Tonelaje = TonelajeIndicesProc(c);
    return HabiliProc(c, Tonelaje);
}

} // namespace vt
