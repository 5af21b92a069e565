#pragma once

// A catalog window loads once and activates at every showing: its load sets
// captions and state that live while the window does, its activation reads
// its grid again (each showing, and the return from a window it opened).

#include <QDialog>

namespace vt {

class VentanaCatalogo : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual void Form_Load() = 0;
    virtual void Form_Activate() {}

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool cargada_ = false;
};

} // namespace vt
