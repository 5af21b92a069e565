#pragma once

// The serial ports and sockets 1 to 8 of the main window: opening them from
// a characteristic's instrument settings, reading what arrives and cutting
// it into frames. What a frame means and where its values go is the
// owner's (the `Trama` handler); this layer only guarantees that every
// complete frame is handed over exactly once, in order, and that a device
// which streams or never sends a terminator cannot hold the window or grow
// memory without bound.

#include "core/formats/Caracteristicas.h"
#include "sheet/GageComm.h"
#include "sheet/InstrumentPorts.h"
#include "sheet/PlantillaTID.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QSerialPort;
class QTcpSocket;
class QTimer;

namespace vt {

// What the main window keeps per port (1 to 8; 0 is the TP844 reader's).
struct PuertoCaptura {
    QString Buffer;          // received text not yet cut into frames
    int Terminador = 13;     // character code that ends a frame
    int Inicio = 1;          // value start position, at least 1
    QString Modo = QStringLiteral("N");  // "S": a template reads frames; "N": the frame grammar
    int Separador = -99;     // the template's separator code; -99 none
    QString Equipo;          // instrument key of the characteristic that opened it
    QString TipoCom;         // "RS-232", "TCP/IP" or "GComm"
    bool Desbordado = false; // the overflow was reported for the run now being discarded
};

// The binary instruments: every byte of their frames is a character of the
// same code, and a frame is what arrived before a pause.
bool EsEquipoBinario(const QString& equipo);

// A settings string "baud,parity,data,stop" ("9600,N,8,1") as QSerialPort
// takes it. False when a field is not one the port knows.
struct AjustesSerie {
    qint32 baudios = 9600;
    int paridad = 0;      // QSerialPort::Parity
    int datos = 8;        // QSerialPort::DataBits
    int parada = 1;       // QSerialPort::StopBits
};
bool LeeAjustesSerie(const QString& ajustes, AjustesSerie& salida);

// "host,port" of a TCP instrument.
bool LeeAjustesTcp(const QString& ajustes, QString& host, quint16& puerto);

// The device file of serial port n: the line "COMn=path" of
// "PuertosSerie.omx" in the configuration folder, else /dev/ttyS(n-1).
QString RutaPuertoSerie(int n);

// Opens the own port of a series window (Indicador, PreCaptura): number
// `puerto` on the device `ruta` gives, settings `params`, no handshaking,
// DTR and RTS on, the read buffer bounded by `buffer` so that a fast device
// is held back by flow control. A failure shows `ventana` + ". AbrirComm."
// with the error, the port number and the settings, and answers false.
bool AbrirCommSerie(QSerialPort& comm, int puerto, const QString& params, qint64 buffer, const QString& ventana,
                    const std::function<QString(int)>& ruta);

class PuertosInstrumento : public QObject, public InstrumentPorts {
public:
    static constexpr int kPuertos = 8;
    // Received text of one port that may wait for its terminator. Also the
    // read buffer of each QSerialPort and QTcpSocket, so that a device
    // faster than the window is held back by flow control, not dropped.
    static constexpr qint64 kLimiteBuffer = 64 * 1024;

    explicit PuertosInstrumento(QObject* parent = nullptr);
    ~PuertosInstrumento() override;

    // Each complete, non-empty frame of a port. False stops the reading of
    // that port's buffer (the frames after it wait for the next event).
    std::function<bool(int puerto, const QString& trama)> Trama;
    // The characteristic of a grid column, for openForColumn and
    // requestReading; null for a column without one.
    std::function<const RegCaracteristica*(int columna)> CaracteristicaDeColumna;
    // openForColumn's work when set (the main window's ComAbre), else the
    // column's characteristic opened as it stands.
    std::function<void(int columna)> AbreColumna;
    // requestReading's work when set (the main window's ComPideAutoDato).
    std::function<void(int columna)> PideColumna;
    // The USB gauge library's file; RutaGageCommLib unless a test sets it.
    std::function<QString()> RutaGage = RutaGageCommLib;
    cCallFunc Gage;
    // The folder of the TP844 reader and its files; the program folder
    // unless a test sets it.
    QString CarpetaLector;
    // Window name used in the messages ("VLTRMain").
    QString Ventana = QStringLiteral("VLTRMain");
    // Device file of a serial port; RutaPuertoSerie unless a test sets it.
    std::function<QString(int puerto)> RutaDispositivo = RutaPuertoSerie;
    // Appended to the footer when a device does not exist (error 68).
    std::function<void(const QString&)> AvisoPie;
    // Seconds the socket connection is waited for, and the pause that ends
    // a binary frame.
    double EsperaConexion = 10;
    int PausaBinariaMs = 100;
    // The labelled-frame templates of the ports in mode "S".
    EtiquetasTID Tablas;

    // Opens the link described by `car` on its port: the serial port or
    // socket when closed, the port's terminator, value start and mode.
    // Returns false when the opening failed (the message was shown).
    bool ComAbre(int puerto, const RegCaracteristica& car);
    // Reads what waits on the port or socket and hands each complete frame
    // to Trama. Called by the receive events; returns at once when nothing
    // is complete.
    void ComLee(int puerto);
    // The next frame of the port's buffer, or "NoTerm".
    QString TraeSD(int puerto);
    // Sends the characteristic's data request command on its port
    // (connected sockets only).
    // The TP844 reader's count of readings is returned: below 1 nothing was
    // read and the caller asks again.
    int ComPideAutoDato(const RegCaracteristica& car);
    // Runs the TP844 reader, waits the seconds of "pcl844w.tme" with events
    // running and hands its reading to port 0. A result file the run did
    // not write is not a reading (n = 0).
    int LectorTP844();

    PuertoCaptura& Estado(int puerto);
    QSerialPort* Comm(int puerto) const;
    QTcpSocket* Socket(int puerto) const;

    // InstrumentPorts
    void closeAll() override;
    void openForColumn(int column) override;
    void close(int port) override;
    void write(int port, const QByteArray& bytes) override;
    void pulseDTR(int port) override;
    void requestReading(int column) override;
    bool isOpen(int port) const override;
    QString tag(int port) const override;
    QString settings(int port) const override;

    // What arrived on a port, as its receive event hands it over: appended
    // to the buffer and every complete frame handed to Trama.
    void Recibe(int puerto, const QByteArray& bytes);

private:
    bool AbreSerie(int puerto, const RegCaracteristica& car);
    bool AbreSocket(int puerto, const RegCaracteristica& car);
    void CortaTramas(int puerto);
    void FinBinario(int puerto);
    void Desborde(int puerto);
    bool valido(int puerto) const { return puerto >= 1 && puerto <= kPuertos; }

    std::array<PuertoCaptura, kPuertos + 1> estados_;
    std::array<QSerialPort*, kPuertos + 1> comm_{};
    std::array<QTcpSocket*, kPuertos + 1> socket_{};
    std::array<QTimer*, kPuertos + 1> pausa_{};
    std::array<QString, kPuertos + 1> ajustes_;
    std::array<QString, kPuertos + 1> etiqueta_;
    std::array<bool, kPuertos + 1> leyendo_{};
};

} // namespace vt
