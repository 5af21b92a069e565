#pragma once

#include "analysis/forms/DialogoMuestreo.h"

// The settings of the MIL-STD-1916 window ("Mue19"): batch size,
// verification level, stage and the chart language. No cancel: the accept
// button stores the values shown.
namespace vt {

class DialMue1916 : public DialogoMuestreo {
    Q_OBJECT
public:
    explicit DialMue1916(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *TLote, *txtVerLvl;
    QComboBox* cboEtapa;

    void Form_Load() override;
    void BConfOk_Click() override;
};

} // namespace vt
