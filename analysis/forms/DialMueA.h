#pragma once

#include "analysis/forms/DialogoMuestreo.h"
#include "core/config/ParamGrafica.h"

// The settings of the MIL-STD-105 window ("MueAt"): batch size, level,
// stage, attribute type and AQL, and the chart language. There is no
// cancel: the dialog closes through its accept button, which stores the
// values shown.
namespace vt {

// The dialog's bounds: batch at least 2, a level of the seven or "II", the
// attribute type 0 or 1, an AQL from 0.01 to 10 (percent defective) or
// 1000 (defects per hundred units), not snapped; a stage outside 0 to 2 as
// normal.
void AcotaParametrosMueA(PlanAtributos& a);
// A batch typed: its leading number rounded, beyond 9,999,999 (the largest
// the box takes, a typed exponent too) as 9,999,999.
qint32 LoteTecleado(const QString& texto);

class DialMueA : public DialogoMuestreo {
    Q_OBJECT
public:
    explicit DialMueA(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *TLote, *NACal;
    QComboBox *NInsp, *NMues, *cboAttrType;

    void Form_Load() override;
    void cboAttrType_Click();
    void BConfOk_Click() override;
};

} // namespace vt
