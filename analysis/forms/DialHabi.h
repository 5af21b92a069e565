#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The capability summary's settings: the scope (formats, machines,
// products), up to three periods, the data selection, the minimum number
// of values, the flag of out-of-control values and the chart language.
// There is no cancel: the dialog closes through its accept button only.
namespace vt {

class DialHabi : public QDialog {
    Q_OBJECT
public:
    explicit DialHabi(QWidget* parent = nullptr);

    // The summary's data filter, in and out.
    QString Filtro;

    QGroupBox *fraAmbito, *fraPeriodos, *fraSubgrupos, *fraIdioma;
    QPushButton *BFormato, *bMaquina, *bProceso, *bSelDato, *cmdAceptar;
    std::array<QDateEdit*, 3> FecI{}, FecF{};
    QLabel *lblInicial, *lblFinal, *lblMinimo;
    QLineEdit* txtMinimo;
    QCheckBox *chkFuera, *chkGuardar;
    QListWidget* lstIdioma;

    void Form_Load();
    void BFormato_Click() { ambito(QStringLiteral("FORMA")); }
    void bMaquina_Click() { ambito(QStringLiteral("MAQUI")); }
    void bProceso_Click() { ambito(QStringLiteral("PRODU")); }
    void bSelDato_Click();
    // Stores the settings and closes.
    void cmdAceptar_Click();
    int exec() override;

protected:
    void reject() override {}

private:
    void ambito(const QString& tipo);
    void rotulos();
};

} // namespace vt
