#pragma once

// The database connection dialog: switches the installation between a JET
// catalog and a server catalog, tests the choice, sets it for this run and,
// with "Predeterminar" ticked, makes it the installation's default.

#include "core/kinds/DirecBD.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

class FrmDirec : public QDialog {
    Q_OBJECT
public:
    explicit FrmDirec(QWidget* parent = nullptr);

    // Enables the captions and boxes of whichever frame is enabled (the
    // password box always stays disabled).
    void LblEnable();

    QRadioButton* optJet;
    QRadioButton* optSqlServer;
    QRadioButton* optMsOleDbSql;
    QRadioButton* optInformix;
    QRadioButton* optSybase;
    QGroupBox* fraJet;
    QLabel* lblConfig;
    QLineEdit* txtConfig;
    QPushButton* cmdConfig;
    QGroupBox* fraServidor;
    QLabel* lblSQLDSN;
    QLineEdit* txtSQLDSN;
    QLabel* lblSQLIC;
    QLineEdit* txtSQLIC;
    QLabel* lblSQLUID;
    QLineEdit* txtSQLUID;
    QLabel* lblSQLPWD;
    QLineEdit* txtSQLPWD;
    QGroupBox* fraImagen;
    QLineEdit* txtImagen;
    QPushButton* cmdImagen;
    QCheckBox* chkPredeterminar;
    QPushButton* bAceptar;

    void Form_Load();
    // True when the dialog closed itself (a multi-database file).
    bool Form_Activate();
    void bAceptar_Click();
    void cmdConfig_Click();
    void cmdImagen_Click();

    // The chosen kind tag.
    QString TipoElegido() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void eligeTipo();

    QString tipoServidor_;
    bool activado_ = false;
};

} // namespace vt
