#include "reports/forms/RTarimas.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Strings.h"
#include "reports/Tarimas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace vt {

RTarimas::RTarimas(QWidget* parent)
    : MarcoCliente(QStringLiteral("RTarimas"), QStringLiteral("Disposición de Tarimas"), true,
                   PeriodoCliente::Selectores, parent)
{
    Label6 = new QLabel(LangText(4, 0), this);
    Colu = new QLineEdit(QStringLiteral("1-3,23"), this);
    Colu->setObjectName(QStringLiteral("Colu"));
    Colu->setMaxLength(80);
    textos_->addWidget(Label6, 1, 0);
    textos_->addWidget(Colu, 1, 1);
    // The listing's lines are long: the preview's characters per line go
    // by nines.
    pasoColumnas_ = 9;
}

ResultadoCliente RTarimas::Procedimiento(ContextoCliente& c)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.ColumnasSel = vb::Trim(Colu->text());
    return BitacoProc(c, Ordenado, pg.ColumnasSel);
}

} // namespace vt
