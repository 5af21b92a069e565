#pragma once

#include "analysis/forms/DialogoMuestreo.h"

#include <QString>

// The settings of the variables sampling windows: `Version` "414" edits
// the "MueVa" line, "Z19" the "MueZ1" line (batch size, level, stage, AQL),
// any other no plan setting; the chart language for all. No cancel: the
// accept button stores the values shown, bounded.
namespace vt {

class DialMueV : public DialogoMuestreo {
    Q_OBJECT
public:
    explicit DialMueV(QWidget* parent = nullptr);

    QString Version;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *TLote, *NACal;
    QComboBox *NInsp, *NMues;

    void Form_Load() override;
    void BConfOk_Click() override;
};

} // namespace vt
