#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The frame the sampling windows' settings dialogs share: the plan's
// fields in `Frame2`, the chart language list in `Frame1` beside them, the
// "save as default" box and the accept button below. There is no cancel:
// the dialog closes through its accept button, which stores the values
// shown.
namespace vt {

class DialogoMuestreo : public QDialog {
    Q_OBJECT
public:
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QListWidget* lstIdioma = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* BConfOk = nullptr;

    virtual void Form_Load() = 0;
    virtual void BConfOk_Click() = 0;
    int exec() override;

protected:
    // The dialog named `nombre` with its settings frame, to which the
    // fields are added in their order, then `Termina`.
    DialogoMuestreo(const QString& nombre, QWidget* parent);
    // A row of the settings frame: its label and a text box of `largo`
    // characters at most, or a list.
    QLineEdit* CampoTexto(QLabel*& etiqueta, int largo);
    QComboBox* CampoLista(QLabel*& etiqueta);
    // The language frame, the box and the button, after the fields.
    void Termina();
    // The shared captions and the language list, when the dialog loads.
    void TextosComunes();
    // The chart language picked, the settings saved when the box is ticked,
    // and the dialog closed.
    void Cierra();
    void reject() override {}

private:
    QFormLayout* forma_ = nullptr;
};

} // namespace vt
