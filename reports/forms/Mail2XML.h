#pragma once

#include "reports/VTMail.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vt {

// "Mail Config": the editor of VTMail.xml. Three tabs hold the templates
// (report attachment, user locked out, critical value rejected); below
// them the SMTP account. Save asks for whom (DialConf) and writes the file
// in its layout, the password protected. SMTP is the one method offered.
class Mail2XML : public QDialog {
    Q_OBJECT
public:
    explicit Mail2XML(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    std::array<QLineEdit*, 3> txtSubject;
    std::array<QPlainTextEdit*, 3> txtMensaje;
    QRadioButton* optSMTP;
    QLineEdit* txtHost;
    QLineEdit* txtPort;
    QLineEdit* txtAuthMethod;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QLineEdit* txtFrom;
    QPushButton* cmdSave;
    // Captions of the boxes: subject and message of each tab, then the
    // method and the six SMTP boxes.
    std::array<QLabel*, 6> lblPlantilla;
    std::array<QLabel*, 6> lblSmtp;

    void Form_Load();
    void optSMTP_Click();
    void cmdSave_Click();
    // The editor's fields as they would be saved (the password as typed).
    DatosVTMail Datos() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The stored password when it could not be opened: kept as it is
    // unless the user types another.
    QString claveGuardada_;
    bool claveIlegible_ = false;
};

} // namespace vt
