#include "reports/forms/REstable.h"

#include "core/Globales.h"
#include "reports/Estabilidad.h"

#include <QLabel>
#include <QLineEdit>

namespace vt {

REstable::REstable(QWidget* parent) : MarcoReporte(QStringLiteral("REstable"), parent)
{
    // The frame's progress label is this window's Label4; Label3 captions
    // the minimum.
    Label4 = MarcoReporte::Label3;
    Label4->setObjectName(QStringLiteral("Label4"));
    txtMinimo = CajaMinimo(Label3);
    VentanaFijaBlanca();
}

void REstable::CargaOpciones(bool automatico)
{
    (void)automatico;
    Label3->setText(LangText(13, 83));
}

ResultadoReporte REstable::Procedimiento(const ContextoReporte& c) { return StableProc(c, txtMinimo->text()); }

} // namespace vt
