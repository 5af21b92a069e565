#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

// The shift table from the start times typed (hhmm, up to four boxes):
// false when none is given or the first ones are not in order (an empty
// box among them counts as 0).
bool NuevaTablaTurnos(const QStringList& inicios, QStringList& nombres, QList<qint16>& fines);

// A start time as typed: "hhmm" (also "600") or "h:mm"/"hh:mm", 00:00 to
// 23:59; the time as hhmm, -1 for an empty box, -2 for anything else.
int HoraTurno(const QString& texto);
// The time hhmm as the box shows it, "hh:mm".
QString TextoHoraTurno(int hhmm);

// Edits the start times of up to four shifts and writes VTTurn.OMX.
class DialTurn : public QDialog {
    Q_OBJECT
public:
    explicit DialTurn(QWidget* parent = nullptr);

    QLabel* lblTitulo[2];
    std::array<QLabel*, 5> lblClave{};      // 1 to 4
    std::array<QLineEdit*, 5> txtInicia{};  // 1 to 4
    QPushButton* bAceptar;

    void Form_Load();
    void bAceptar_Click();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace vt
