#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;
class QTimer;

namespace vt {

// The window's measures in twips after loading a message.
struct MedidasMensaBox {
    double AnchoTexto = 5100;
    double AltoTexto = 1500;
    double AnchoVentana = 6105;
    double AltoVentana = 2160;
    double IzquierdaTira = 4290;
    double IzquierdaCuenta = 4275;
};

// From the widest line (twips, in the window's font) and the line count.
MedidasMensaBox MideMensaBox(double anchoMaximo, int lineas);

// What a press on the play/pause/stop strip does at fraction x / width.
enum class AccionTira { Nada, Seguir, Pausa, Cerrar };
AccionTira AccionDeTira(double fraccion);

// The message box with an icon and a countdown that closes it by itself.
class MensaBox : public QDialog {
    Q_OBJECT
public:
    explicit MensaBox(QWidget* parent = nullptr);

    static MensaBox& Instance();
    // The milliseconds of one countdown tick (a second; tests shorten it).
    static int IntervaloTick;

    QString Mensaje;
    int Icono = 0;          // 16 stop, 32 question, 48 exclamation, 64 information
    double Duracion = 0;    // seconds; above 0 starts the countdown

    QTextEdit* Text1;
    QTextEdit* Text2;
    QLabel* PlayPauseStop;
    QLabel* lblCountDown;
    QLabel* Iconos[4];
    QTimer* Timer1;

    double SegundosRestantes() const { return restantes_; }
    MedidasMensaBox Medidas() const { return medidas_; }

    void Form_Load();
    void Timer1_Timer();
    void PlayPauseStop_MouseDown(int x);

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    double restantes_ = 0;
    MedidasMensaBox medidas_;
};

} // namespace vt
