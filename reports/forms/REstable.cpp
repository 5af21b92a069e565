#include "reports/forms/REstable.h"

#include "core/Globales.h"
#include "reports/Estabilidad.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace vt {

REstable::REstable(QWidget* parent) : MarcoReporte(QStringLiteral("REstable"), parent)
{
    // The frame's progress label is this window's Label4; Label3 captions
    // the minimum.
    Label4 = MarcoReporte::Label3;
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* fila = new QHBoxLayout;
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txtMinimo = new QLineEdit(QStringLiteral("2"), this);
    txtMinimo->setObjectName(QStringLiteral("txtMinimo"));
    txtMinimo->setAlignment(Qt::AlignCenter);
    txtMinimo->setMaxLength(6);
    txtMinimo->setMaximumWidth(txtMinimo->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    fila->addWidget(Label3);
    fila->addWidget(txtMinimo);
    fila->addStretch();
    opciones_->addLayout(fila);
    // A fixed window on white, in the report windows' bold small face,
    // with no minimise or maximise button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
                   & ~Qt::WindowMinMaxButtonsHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    setFont(letra);
}

void REstable::CargaOpciones(bool automatico)
{
    (void)automatico;
    Label3->setText(LangText(13, 83));
}

ResultadoReporte REstable::Procedimiento(const ContextoReporte& c) { return StableProc(c, txtMinimo->text()); }

} // namespace vt
