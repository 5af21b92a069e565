#pragma once

// Ten tablets of hardness, diameter and thickness from a tablet tester on
// a port of its own, collected into a 10 x 3 table that the caller copies
// into three columns of the grid once it is saved. Modal.

#include "sheet/SerieInstrumento.h"

#include <QDialog>

#include <array>
#include <functional>

class QPushButton;
class QSerialPort;
class QTableWidget;

namespace vt {

class PreCaptura : public QDialog {
    Q_OBJECT
public:
    explicit PreCaptura(QWidget* parent = nullptr);
    ~PreCaptura() override;

    // Set by the caller before Form_Load.
    int Puerto = 1;
    QString Params;
    QString Instru;
    // Six fields of 10 characters: lower and upper limit of hardness, of
    // diameter, of thickness.
    QString SpecLimits;
    // The device file of a port number; the configured one unless a test
    // sets it.
    std::function<QString(int)> RutaDispositivo;

    // The saved table: 10 rows of 3 fields of 10 characters, row by row;
    // empty when the window closed without "Grabar".
    QString Matriz;

    QTableWidget* FlexGrid1;
    QPushButton *cmdVaciar, *cmdGrabar;
    QSerialPort* Comm;
    // Beeps given for values beyond the tenth row (a test figure).
    int Pitidos = 0;

    void Form_Load();
    // Form_Load, then shown modally until saved or closed.
    void Muestra();
    void Form_Unload();
    void cmdVaciar_Click();
    void cmdGrabar_Click();
    void Comm_OnComm();
    bool AbrirComm();
    void Pintar(int fila, int columna, double valor);
    // The red of a value outside its column's limits.
    static QColor ColorFuera();

    void done(int r) override;

private:
    LineaPreCaptura linea_;
    std::array<int, 4> cuenta_{};
    std::array<double, 4> inf_{}, sup_{};
    bool descargado_ = false;
};

} // namespace vt
