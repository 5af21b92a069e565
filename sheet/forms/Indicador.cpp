/*
 * Shows the readings of a serial instrument as they arrive and gathers them in Serie for the
 * caller. Form_Load prepares the window and opens the port; the first press of cmdActuar starts
 * the series and the second closes the window. Received characters go through Serie.Recibe in
 * Comm_OnComm, which repaints the labels or acts on a stop or overflow event. An MX8C gets one
 * start command, while an instrument with a request string is polled by Timer1. Closing goes
 * through done, which runs Form_Unload once to quiet the instrument and release the port.
 */
#include "sheet/forms/Indicador.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "sheet/PuertosCaptura.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

namespace vt {

using forms::PlaceTwips;

namespace {

constexpr int kAncho = 6300, kAlto = 2900, kAnchoYP200C = 9000;

// A file of the program's "Image" folder, its name in any case.
QString ImagenPrograma(const QString& nombre)
{
    // The folder is listed and compared name by name because a case-sensitive file system would
    // not open "MX8C.jpg" for a file stored as "mx8c.JPG". No match gives an empty string, which
    // Form_Load turns into a blank picture.
    const QDir d(Globales().RutaApp + QStringLiteral("Image"));
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return QString();
}

} // namespace

Indicador::Indicador(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Indicador"));
    setModal(true);
    setFixedSize(forms::Px(kAncho), forms::Px(kAlto));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    PlaceTwips(Image1, 0, 0, kAncho, kAlto);
    lblDato = new QLabel(this);
    lblDato->setObjectName(QStringLiteral("lblDato"));
    lblDato->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDato->setFont(forms::FontOf(QStringLiteral("Arial"), 24, true));
    lblDato->setAutoFillBackground(true);
    PlaceTwips(lblDato, 240, 1500, 3300, 750);
    cmdActuar = new QPushButton(this);
    cmdActuar->setObjectName(QStringLiteral("cmdActuar"));
    PlaceTwips(cmdActuar, 4200, 240, 1800, 450);
    int top = 900;
    // The loop goes over the addresses of the member pointers, since it creates the labels as well
    // as placing them. With a step of 420 twips their tops fall at 900, 1320, 1740 and 2160.
    for (QLabel** l : {&lblN, &lblMin, &lblMax, &lblRng}) {
        *l = new QLabel(this);
        (*l)->setAutoFillBackground(true);
        (*l)->setFont(forms::FontOf(QStringLiteral("Arial"), 10, true));
        PlaceTwips(*l, 4200, top, 1800, 330);
        top += 420;
    }
    lblN->setObjectName(QStringLiteral("lblN"));
    lblMin->setObjectName(QStringLiteral("lblMin"));
    lblMax->setObjectName(QStringLiteral("lblMax"));
    lblRng->setObjectName(QStringLiteral("lblRng"));
    Timer1 = new QTimer(this);
    // One request every 100 ms, ten a second, while the timer runs.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Indicador::Timer1_Timer);
    Comm = new QSerialPort(this);
    connect(Comm, &QSerialPort::readyRead, this, &Indicador::Comm_OnComm);
    connect(cmdActuar, &QPushButton::clicked, this, &Indicador::cmdActuar_Click);
}

Indicador::~Indicador()
{
    // Covers a window destroyed without passing through done, for instance after Form_Load without
    // exec.
    if (Comm->isOpen())
        Comm->close();
}

QString Indicador::Formato() const
{
    // Decim 3 gives "0.000 " and Decim 0 or less gives "0 ". The final blank keeps the last digit
    // off the edge of the right-aligned lblDato.
    return Decim > 0 ? QStringLiteral("0.") + QString(Decim, QLatin1Char('0')) + QLatin1Char(' ') : QStringLiteral("0 ");
}

void Indicador::Form_Load()
{
    setWindowTitle(QStringLiteral("Captura contínua ") + Mux);
    const QString imagen = ImagenPrograma(Mux + QStringLiteral(".jpg"));
    Image1->setPixmap(imagen.isEmpty() ? QPixmap() : QPixmap(imagen));
    Serie.Mux = Mux;
    Serie.Canal = Canal;
    Serie.Inicia();
    cmdActuar->setText(QStringLiteral("&Iniciar"));
    // The Tag property is the button's state: "Start" means the next press begins the series, and
    // another value means it closes the window. The caption is free to change without affecting
    // this.
    cmdActuar->setProperty("Tag", QStringLiteral("Start"));
    if (Mux == QLatin1String("YP200C")) {
        setFixedSize(forms::Px(kAnchoYP200C), forms::Px(kAlto));
        PlaceTwips(Image1, 0, 0, kAnchoYP200C, kAlto);
        PlaceTwips(lblDato, 3900, 1500, 2700, 750);
        PlaceTwips(cmdActuar, 6900, 240, 1800, 450);
        int top = 900;
        for (QLabel* l : {lblN, lblMin, lblMax, lblRng}) {
            PlaceTwips(l, 6900, top, 1800, 330);
            top += 420;
        }
    }
    const QRect pantalla = forms::ScreenTwips();
    // The width is read after the YP200C branch has widened the window, so the right margin of 330
    // twips holds for both sizes. On a screen 28800 twips wide, a window of 6300 goes to 28800 -
    // 6300 - 330 = 22170.
    const int ancho = int(forms::Twips(width()));
    move(forms::Px(pantalla.width() - ancho - 330), forms::Px(330));
    PintarVacio();
    // Lets the next close run Form_Unload again when the same object is loaded more than once.
    descargado_ = false;
    AbrirComm();
    // The result of AbrirComm is not used; the port itself is asked. If it did not open, the
    // window still appears and this set-up is skipped. Pausa separates the commands.
    if (Mux == QLatin1String("MX8C") && Comm->isOpen()) {
        Envia("*");
        EsperaConEventos(Pausa);
        Envia("|@");
        EsperaConEventos(Pausa);
        Envia("U0\r");
    }
}

void Indicador::Muestra()
{
    Form_Load();
    exec();
}

bool Indicador::AbrirComm()
{
    Comm->setProperty("Tag", Mux);
    return AbrirCommSerie(*Comm, Puerto, Params, 16000, objectName(), RutaDispositivo);
}

void Indicador::Envia(const QByteArray& bytes)
{
    // With the port closed the bytes are dropped silently, so callers such as Timer1_Timer need no
    // check of their own.
    if (Comm->isOpen())
        Comm->write(bytes);
}

void Indicador::cmdActuar_Click()
{
    if (cmdActuar->property("Tag").toString() != QLatin1String("Start")) {
        // On a visible dialog close leads to reject and from there to done, so the port is
        // released on this path too.
        close();
        return;
    }
    cmdActuar->setProperty("Tag", QStringLiteral("Stop"));
    cmdActuar->setText(QStringLiteral("&Parar"));
    // The port has been listening since Form_Load, so the series is started afresh here to leave
    // out what arrived before the operator pressed the button.
    Serie.Inicia();
    PintarVacio();
    if (Mux == QLatin1String("MX8C"))
        Envia(ComandoInicioMX8C(Canal));
    else if (!PeticionIndicador(Mux, Canal).isEmpty())
        Timer1->start();
}

void Indicador::Timer1_Timer()
{
    Envia(PeticionIndicador(Mux, Canal));
}

void Indicador::Comm_OnComm()
{
    // readyRead may deliver part of a message or several at once. Feeding Serie one character at a
    // time lets a message begin in one call and end in the next.
    const QString texto = cp1252::decode(Comm->readAll());
    for (const QChar c : texto) {
        switch (Serie.Recibe(c)) {
        case SerieIndicador::Evento::Lectura:
            // The labels keep their placeholders until Serie has statistics to show.
            if (Serie.ConEstadisticas())
                Pintar();
            break;
        case SerieIndicador::Evento::Parar: {
            // The instrument's stop key presses the focused button, as an
            // Enter typed by the operator would; after this event.
            QAbstractButton* b = qobject_cast<QAbstractButton*>(focusWidget());
            // The click waits for the event loop because it may close the dialog and the port,
            // which must not happen while this loop is still going through the received text. If
            // the focus is not on a button, cmdActuar takes the click.
            QTimer::singleShot(0, b ? b : cmdActuar, &QAbstractButton::click);
            break;
        }
        case SerieIndicador::Evento::Desborde:
            ui::MsgBox(QStringLiteral("RS-232:COM %1. 1008:Buffer Desbordado.").arg(Puerto), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
            break;
        case SerieIndicador::Evento::Nada: break;
        }
    }
}

void Indicador::Pintar()
{
    const QString f = Formato();
    lblN->setText(QStringLiteral("N = ") + vb::CStr(int(Serie.n)));
    lblDato->setText(vb::Format(Serie.Dato, f));
    lblMin->setText(QStringLiteral("Mín = ") + vb::Format(Serie.Min, f));
    lblMax->setText(QStringLiteral("Máx = ") + vb::Format(Serie.Max, f));
    lblRng->setText(QStringLiteral("Rng = ") + vb::Format(Serie.Rng, f));
}

void Indicador::PintarVacio()
{
    lblDato->setText(QStringLiteral("-.--- "));
    lblN->setText(QStringLiteral("N = 0"));
    lblMin->setText(QStringLiteral("Mín = "));
    lblMax->setText(QStringLiteral("Máx = "));
    lblRng->setText(QStringLiteral("Rng = "));
}

void Indicador::Form_Unload()
{
    if (Comm->isOpen()) {
        if (Mux == QLatin1String("MX8C")) {
            // The multiplexer back to its idle state, one command at a time.
            for (const QByteArray& orden : {QByteArray("*"), QByteArray("|@"), ComandoFinMX8C(Canal), QByteArray("U0\r")}) {
                Envia(orden);
                // write only queues the bytes; without this wait, of 200 ms at most, the pause
                // could begin before the command had left.
                Comm->waitForBytesWritten(200);
                EsperaConEventos(Pausa);
            }
        } else {
            Timer1->stop();
        }
        // Gives queued bytes a last chance to go out, since closing the port discards them.
        Comm->waitForBytesWritten(200);
        Comm->close();
    }
    // Also reached with the port closed, where cmdActuar_Click may have started the timer all the
    // same.
    Timer1->stop();
}

void Indicador::done(int r)
{
    if (!descargado_) {
        // Set before Form_Unload, so a second done arriving while it runs does not unload again.
        descargado_ = true;
        Form_Unload();
    }
    QDialog::done(r);
}

} // namespace vt
