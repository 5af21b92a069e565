#pragma once

// The continuous reading of a multiplexer or pressure indicator on a port
// of its own: a series is started and stopped by the operator (or by the
// instrument's stop key), and its count, last reading, minimum, maximum and
// range are what the caller writes into the grid. Modal.

#include "sheet/SerieInstrumento.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSerialPort;
class QTimer;

namespace vt {

class Indicador : public QDialog {
    Q_OBJECT
public:
    explicit Indicador(QWidget* parent = nullptr);
    ~Indicador() override;

    // Set by the caller before Form_Load.
    int Puerto = 1;
    QString Params;
    int Canal = 0;
    QString Mux;   // "MX8C", "MUX10C", "DXDC", "DXDC2" or "YP200C"
    int Decim = 0;
    // The device file of a port number; the configured one unless a test
    // sets it.
    std::function<QString(int)> RutaDispositivo;
    // The pause between the commands of the multiplexer (seconds).
    double Pausa = 0.1;

    // The series read: n counts every reading, the statistics start with
    // the second.
    SerieIndicador Serie;

    QLabel* Image1;
    QLabel *lblDato, *lblN, *lblMin, *lblMax, *lblRng;
    QPushButton* cmdActuar;
    QTimer* Timer1;
    QSerialPort* Comm;

    // Load: caption, picture, place, the port and the multiplexer's set-up.
    void Form_Load();
    // Form_Load, then shown modally until the series ends.
    void Muestra();
    void Form_Unload();
    void cmdActuar_Click();
    void Timer1_Timer();
    void Comm_OnComm();
    bool AbrirComm();
    void Pintar();
    void PintarVacio();
    // The display format of the readings: "0." and Decim zeros, then a blank.
    QString Formato() const;

    void done(int r) override;

private:
    void Envia(const QByteArray& bytes);
    bool descargado_ = false;
};

} // namespace vt
