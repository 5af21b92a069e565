/*
 * Opens the instruments' serial ports and sockets, gathers what they send and hands complete
 * frames to the Trama callback. ComAbre prepares a port's state and device; readyRead then leads
 * through ComLee to Recibe, which appends to the port's buffer. Text frames are cut at the
 * terminator by CortaTramas, while binary instruments' frames end when a pause timer fires
 * FinBinario. Answers that do not come from a port device, from the GComm command or the TP844
 * reader program, are put into a buffer by hand and cut the same way. Each port's state must be
 * set before its bytes can be read rightly.
 */
#include "sheet/PuertosCaptura.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "core/Utilidades.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "sheet/TramasInstrumento.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QGuiApplication>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace vt {

// For these instruments Recibe looks for no terminator and converts no characters; silence on the
// line ends the frame.
bool EsEquipoBinario(const QString& equipo)
{
    const QString e = vb::Trim(equipo).toUpper();
    return e == QLatin1String("TLOAD") || e == QLatin1String("BK725H") || e == QLatin1String("BK725T");
}

// Reads baud rate, parity, data bits and stop bits, as in "9600,N,8,1". Exactly four fields are
// needed, and `salida` is written only when all are valid, so a caller never sees half a setting.
bool LeeAjustesSerie(const QString& ajustes, AjustesSerie& salida)
{
    const QStringList f = ajustes.split(QLatin1Char(','));
    if (f.size() != 4)
        return false;
    bool ok = false;
    const qint32 baudios = vb::Trim(f[0]).toInt(&ok);
    if (!ok || baudios <= 0)
        return false;
    const QString p = vb::Trim(f[1]).toUpper();
    int paridad;
    if (p == QLatin1String("N"))
        paridad = QSerialPort::NoParity;
    else if (p == QLatin1String("E"))
        paridad = QSerialPort::EvenParity;
    else if (p == QLatin1String("O"))
        paridad = QSerialPort::OddParity;
    else if (p == QLatin1String("M"))
        paridad = QSerialPort::MarkParity;
    else if (p == QLatin1String("S"))
        paridad = QSerialPort::SpaceParity;
    else
        return false;
    const int datos = vb::Trim(f[2]).toInt(&ok);
    if (!ok || datos < 5 || datos > 8)
        return false;
    const QString s = vb::Trim(f[3]);
    int parada;
    if (s == QLatin1String("1"))
        parada = QSerialPort::OneStop;
    else if (s == QLatin1String("1.5"))
        parada = QSerialPort::OneAndHalfStop;
    else if (s == QLatin1String("2"))
        parada = QSerialPort::TwoStop;
    else
        return false;
    salida = {baudios, paridad, datos, parada};
    return true;
}

// Reads "host,port", as in "scale,4001". Host and port stay untouched on failure, and the range
// test before the cast keeps a number above 65535 from wrapping into a valid port.
bool LeeAjustesTcp(const QString& ajustes, QString& host, quint16& puerto)
{
    const QStringList f = ajustes.split(QLatin1Char(','));
    if (f.size() != 2 || vb::Trim(f[0]).isEmpty())
        return false;
    bool ok = false;
    const uint p = vb::Trim(f[1]).toUInt(&ok);
    if (!ok || p == 0 || p > 65535)
        return false;
    host = vb::Trim(f[0]);
    puerto = quint16(p);
    return true;
}

QString RutaPuertoSerie(int n)
{
    const QString ruta = RutaConfLee(QStringLiteral("PuertosSerie.omx"));
    QFile f(ruta);
    if (!ruta.isEmpty() && f.open(QIODevice::ReadOnly)) {
        // The equals sign is part of the key, so COM1 does not match a line for COM10. The first
        // matching line wins.
        const QString clave = QStringLiteral("COM%1=").arg(n);
        for (const QString& linea : cp1252::decode(f.readAll()).split(QLatin1Char('\n'))) {
            const QString l = vb::Trim(QString(linea).remove(QLatin1Char('\r')));
            if (l.startsWith(clave, Qt::CaseInsensitive))
                return vb::Trim(l.mid(clave.size()));
        }
    }
    // COM numbers start at 1 and these device names at 0: COM3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

namespace {

// The error of a port that did not open, in the numbers the messages use.
ErrorInfo ErrorApertura(QSerialPort& c)
{
    // Code and text are taken before clearError, which resets them on the port. AbreSerie relies
    // on number 68 to tell a missing device from other failures.
    const QSerialPort::SerialPortError err = c.error();
    ErrorInfo info{8002, QStringLiteral("MSComm"), c.errorString()};
    if (err == QSerialPort::DeviceNotFoundError)
        info = {68, QStringLiteral("MSComm"), QStringLiteral("Device unavailable")};
    else if (err == QSerialPort::PermissionError)
        info = {8005, QStringLiteral("MSComm"), c.errorString()};
    c.clearError();
    return info;
}

} // namespace

// Opens a serial port that belongs to the caller, without touching any PuertosInstrumento state.
// `ruta` may be empty; RutaPuertoSerie then names the device. A failure is reported here with port
// and settings appended, so the caller needs only the result.
bool AbrirCommSerie(QSerialPort& c, int puerto, const QString& params, qint64 buffer, const QString& ventana,
                    const std::function<QString(int)>& ruta)
{
    const QString where = ventana + QStringLiteral(". AbrirComm.");
    const QString cola = QStringLiteral("\n%1 %2").arg(puerto).arg(params);
    AjustesSerie a;
    if (!LeeAjustesSerie(params, a)) {
        ReportError(where, ErrorInfo{380, QStringLiteral("MSComm"), QStringLiteral("Invalid property value")}, cola);
        return false;
    }
    c.setPortName(ruta ? ruta(puerto) : RutaPuertoSerie(puerto));
    c.setReadBufferSize(buffer);
    if (!c.open(QIODevice::ReadWrite)) {
        ReportError(where, ErrorApertura(c), cola);
        return false;
    }
    c.setBaudRate(a.baudios);
    c.setParity(QSerialPort::Parity(a.paridad));
    c.setDataBits(QSerialPort::DataBits(a.datos));
    c.setStopBits(QSerialPort::StopBits(a.parada));
    c.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal or an adapter without modem lines refuses these.
    c.setDataTerminalReady(true);
    c.setRequestToSend(true);
    // A refused modem line leaves its error on the port object; it is cleared so that it does not
    // pass for a failure of the opened port.
    c.clearError();
    return true;
}

// Creates a serial port, a socket and a pause timer for each port from 1 up, all children of this
// object. Slot 0 gets no device: its state serves the TP844 reader. The lambdas capture p by
// value, so each signal keeps its own port number.
PuertosInstrumento::PuertosInstrumento(QObject* parent) : QObject(parent)
{
    for (int p = 1; p <= kPuertos; ++p) {
        comm_[p] = new QSerialPort(this);
        comm_[p]->setReadBufferSize(kLimiteBuffer);
        connect(comm_[p], &QSerialPort::readyRead, this, [this, p] { ComLee(p); });
        socket_[p] = new QTcpSocket(this);
        socket_[p]->setReadBufferSize(kLimiteBuffer);
        connect(socket_[p], &QTcpSocket::readyRead, this, [this, p] { ComLee(p); });
        pausa_[p] = new QTimer(this);
        // Single shot, because each binary frame is to end once; Recibe starts the timer again
        // with the next bytes.
        pausa_[p]->setSingleShot(true);
        connect(pausa_[p], &QTimer::timeout, this, [this, p] { FinBinario(p); });
    }
}

// The devices and timers are children of this object, so Qt deletes them.
PuertosInstrumento::~PuertosInstrumento() = default;

PuertoCaptura& PuertosInstrumento::Estado(int puerto)
{
    // A number out of range gives the nearest slot, not an error, so the reference is valid for
    // any argument.
    return estados_.at(std::clamp(puerto, 0, kPuertos));
}

QSerialPort* PuertosInstrumento::Comm(int puerto) const
{
    return valido(puerto) ? comm_[puerto] : nullptr;
}

QTcpSocket* PuertosInstrumento::Socket(int puerto) const
{
    return valido(puerto) ? socket_[puerto] : nullptr;
}

// Sets instrument and link kind first, because ComLee and Recibe choose their source and their
// framing by them. The template is loaded even when the device did not open; only an unknown link
// kind returns before that.
bool PuertosInstrumento::ComAbre(int puerto, const RegCaracteristica& car)
{
    if (!valido(puerto))
        return false;
    PuertoCaptura& e = estados_[puerto];
    e.Equipo = vb::Trim(car.Equipo);
    e.TipoCom = car.TipoCom;
    bool abierto = true;
    if (car.TipoCom == QLatin1String("TCP/IP")) {
        abierto = AbreSocket(puerto, car);
    } else if (car.TipoCom == QLatin1String("RS-232")) {
        abierto = AbreSerie(puerto, car);
    } else if (car.TipoCom == QLatin1String("GComm")) {
        // Nothing is opened for this kind: ComPideAutoDato runs a command for each reading.
        e.Terminador = car.FinTrama;
        e.Inicio = std::max<int>(car.InicioTrama, 1);
    } else {
        ui::MsgBox(Ventana + QStringLiteral(". ComAbre.\n") + car.TipoCom, ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    // A template text of 13 characters or fewer cannot hold a title and
    // one entry, so the port keeps the frame grammar.
    const QString plantilla = vb::Trim(car.TablaTramas);
    if (plantilla.size() > 13) {
        e.Modo = QStringLiteral("S");
        if (const auto err = ComInitTablaTID(Tablas, puerto, car.TablaTramas))
            ui::MsgBox(TextoErrorTID(Ventana, puerto, car.TablaTramas, *err), ui::Buttons::Ok, ui::Icon::Exclamation);
        // Read after the load, which first resets the table to -99 and then takes the template's
        // own code. If the load stops on an error, the value reached so far is used.
        e.Separador = Tablas.puertos[puerto].separador;
    } else {
        e.Modo = QStringLiteral("N");
        e.Separador = -99;
    }
    return abierto;
}

bool PuertosInstrumento::AbreSerie(int puerto, const RegCaracteristica& car)
{
    QSerialPort* c = comm_[puerto];
    // An open port keeps its device settings, buffer and tag. To apply other settings it must be
    // closed first.
    if (c->isOpen())
        return true;
    PuertoCaptura& e = estados_[puerto];
    e.Terminador = car.FinTrama;
    e.Inicio = std::max<int>(car.InicioTrama, 1);
    e.Buffer.clear();
    e.Desbordado = false;
    // Tag and settings are noted before the opening, so after a failure they describe the attempt
    // that failed.
    etiqueta_[puerto] = vb::Trim(car.Equipo);
    ajustes_[puerto] = car.ParametrosCom;
    const QString where = Ventana + QStringLiteral(". ComAbre(%1).").arg(puerto);
    AjustesSerie a;
    if (!LeeAjustesSerie(car.ParametrosCom, a)) {
        ReportError(where, ErrorInfo{380, QStringLiteral("MSComm"), QStringLiteral("Invalid property value")});
        return false;
    }
    c->setPortName(RutaDispositivo(puerto));
    // The device's own buffer is bounded by the read buffer; the configured
    // size only ever raises what is held before flow control stops the peer.
    c->setReadBufferSize(std::max<qint64>(kLimiteBuffer, car.TamBuffer > 1024 ? car.TamBuffer : 0));
    if (!c->open(QIODevice::ReadWrite)) {
        const ErrorInfo info = ErrorApertura(*c);
        ReportError(where, info);
        // A missing device is also announced in the footer, when that callback is set.
        if (info.number == 68 && AvisoPie)
            AvisoPie(LangText(34, 0));
        return false;
    }
    c->setBaudRate(a.baudios);
    c->setParity(QSerialPort::Parity(a.paridad));
    c->setDataBits(QSerialPort::DataBits(a.datos));
    c->setStopBits(QSerialPort::StopBits(a.parada));
    switch (car.Handshake) {
    case 1: c->setFlowControl(QSerialPort::SoftwareControl); break;
    case 2:
    case 3: c->setFlowControl(QSerialPort::HardwareControl); break;
    default: c->setFlowControl(QSerialPort::NoFlowControl); break;
    }
    // A pseudo-terminal or an adapter without modem lines refuses these;
    // the instrument is read all the same.
    c->setDataTerminalReady(car.DTRActivo);
    // With hardware flow control the driver runs the RTS line, and QSerialPort refuses to have it
    // set by hand.
    if (car.Handshake < 2)
        c->setRequestToSend(car.RTSActivo);
    c->clearError();
    // Input from before the opening is discarded, both what the port object holds and what the
    // driver holds. This must come before the start command, or its answer could be lost.
    c->readAll();
    c->clear(QSerialPort::Input);
    if (!vb::Trim(car.ComandoInicio).isEmpty())
        c->write(cp1252::encode(car.ComandoInicio));
    return true;
}

bool PuertosInstrumento::AbreSocket(int puerto, const RegCaracteristica& car)
{
    QTcpSocket* s = socket_[puerto];
    // A socket already on its way is not started again: the result is true when connected and
    // false while it is still connecting or closing.
    if (s->state() != QAbstractSocket::UnconnectedState)
        return s->state() == QAbstractSocket::ConnectedState;
    QString host = car.HostRemoto;
    quint16 remoto = quint16(car.PuertoRemoto);
    QString h;
    quint16 p = 0;
    // Valid settings in ParametrosCom take precedence over HostRemoto and PuertoRemoto, which
    // serve when the text does not parse.
    if (LeeAjustesTcp(car.ParametrosCom, h, p)) {
        host = h;
        remoto = p;
    }
    ajustes_[puerto] = car.ParametrosCom;
    etiqueta_[puerto] = vb::Trim(car.Equipo);
    PuertoCaptura& e = estados_[puerto];
    e.Buffer.clear();
    e.Desbordado = false;
    s->connectToHost(host, remoto);
    if (s->state() != QAbstractSocket::ConnectedState) {
        // The wait lets other ports' events run, as the hourglass did.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QEventLoop espera;
        QTimer tope;
        tope.setSingleShot(true);
        connect(&tope, &QTimer::timeout, &espera, &QEventLoop::quit);
        connect(s, &QTcpSocket::connected, &espera, &QEventLoop::quit);
        connect(s, &QTcpSocket::errorOccurred, &espera, &QEventLoop::quit);
        // The loop ends at the first of connection, error or time limit. EsperaConexion is in
        // seconds: 2.5 becomes 2500 ms.
        tope.start(int(EsperaConexion * 1000));
        espera.exec();
        QGuiApplication::restoreOverrideCursor();
    }
    e.Terminador = car.FinTrama;
    e.Inicio = std::max<int>(car.InicioTrama, 1);
    const bool conectado = s->state() == QAbstractSocket::ConnectedState;
    if (conectado && !vb::Trim(car.ComandoInicio).isEmpty())
        s->write(cp1252::encode(car.ComandoInicio));
    // An attempt still connecting at the time limit is left to go on and may yet succeed. Other
    // unfinished states, such as a host lookup, are cut off, so that the next call finds the
    // socket unconnected and starts anew.
    if (!conectado && s->state() != QAbstractSocket::ConnectingState)
        s->abort();
    return conectado;
}

// Takes all waiting bytes from the socket or the serial port, according to the link kind. An empty
// read still goes on to Recibe, so frames that CortaTramas left in a text port's buffer are tried
// again.
void PuertosInstrumento::ComLee(int puerto)
{
    if (!valido(puerto))
        return;
    const PuertoCaptura& e = estados_[puerto];
    QByteArray bytes;
    if (e.TipoCom == QLatin1String("TCP/IP")) {
        if (socket_[puerto]->state() != QAbstractSocket::ConnectedState)
            return;
        bytes = socket_[puerto]->readAll();
    } else if (comm_[puerto]->isOpen()) {
        bytes = comm_[puerto]->readAll();
    }
    Recibe(puerto, bytes);
}

void PuertosInstrumento::Recibe(int puerto, const QByteArray& bytes)
{
    PuertoCaptura& e = estados_[puerto];
    if (EsEquipoBinario(e.Equipo)) {
        // Bytes keep their values 0 to 255: the frame is binary data.
        if (e.Buffer.size() + bytes.size() > kLimiteBuffer) {
            e.Buffer.clear();
            Desborde(puerto);
            return;
        }
        e.Buffer += QString::fromLatin1(bytes);
        // Starting a running timer restarts it, so it fires only after PausaBinariaMs without new
        // bytes; a frame may thus arrive in several pieces.
        if (!e.Buffer.isEmpty())
            pausa_[puerto]->start(PausaBinariaMs);
        return;
    }
    QString texto = cp1252::decode(bytes);
    if (e.Desbordado) {
        // The rest of an oversized run is dropped up to its terminator.
        const qsizetype fin = texto.indexOf(QChar(e.Terminador));
        if (fin < 0)
            return;
        // With terminator 10 and "12\nA5\n" arriving after an overflow, "12\n" is dropped and
        // "A5\n" is read as usual.
        texto.remove(0, fin + 1);
        e.Desbordado = false;
    }
    e.Buffer += texto;
    CortaTramas(puerto);
}

void PuertosInstrumento::CortaTramas(int puerto)
{
    // A frame's handler may run events and so a receive event of this same
    // port: that one only appends, and the loop below reads what it added.
    if (leyendo_[puerto])
        return;
    leyendo_[puerto] = true;
    PuertoCaptura& e = estados_[puerto];
    // TraeSD returns kSinTerminador when no complete frame is left, and the rest waits for more
    // bytes. Empty frames are skipped without a call. A handler that returns false stops the loop
    // and leaves the later frames in the buffer for the next call.
    while (!e.Buffer.isEmpty()) {
        const QString f = TraeSD(puerto);
        if (f == QLatin1String(kSinTerminador))
            break;
        if (!f.isEmpty() && Trama && !Trama(puerto, f))
            break;
    }
    // Checked only after cutting, so a large delivery made of many short frames does not count as
    // an overflow. The flag is set before the message, so that bytes received while it shows are
    // already dropped up to the terminator.
    if (e.Buffer.size() > kLimiteBuffer) {
        e.Buffer.clear();
        e.Desbordado = true;
        Desborde(puerto);
    }
    leyendo_[puerto] = false;
}

void PuertosInstrumento::FinBinario(int puerto)
{
    PuertoCaptura& e = estados_[puerto];
    // The buffer is emptied before the handler runs, so bytes that arrive during it begin a new
    // frame and are not lost or delivered twice.
    const QString f = std::exchange(e.Buffer, QString());
    if (!f.isEmpty() && Trama)
        Trama(puerto, f);
}

// Only tells the user; both callers have emptied the buffer before.
void PuertosInstrumento::Desborde(int puerto)
{
    ui::MsgBox(QStringLiteral("RS-232:COM %1. 1008:Buffer Desbordado.").arg(puerto), ui::Buttons::Ok,
               ui::Icon::Exclamation);
}

QString PuertosInstrumento::TraeSD(int puerto)
{
    PuertoCaptura& e = Estado(puerto);
    // The qualified name is needed, because this member hides the free function of the same name.
    return ::vt::TraeSD(e.Buffer, e.Terminador, e.Equipo);
}

// Asks the instrument for a reading. On sockets and serial ports the command is only sent, and the
// answer comes later through readyRead; the GComm and TP844 paths deliver their frame before
// returning. The result is 1 except for TP844, which returns what LectorTP844 gives.
int PuertosInstrumento::ComPideAutoDato(const RegCaracteristica& car)
{
    // Tested first, since this reader needs neither a request command nor a valid port number.
    if (vb::Trim(car.Equipo).toUpper() == QLatin1String("TP844"))
        return LectorTP844();
    if (vb::Trim(car.ComandoDato).isEmpty() || !valido(car.Puerto))
        return 1;
    const int p = car.Puerto;
    if (car.TipoCom == QLatin1String("TCP/IP")) {
        if (socket_[p]->state() == QAbstractSocket::ConnectedState)
            socket_[p]->write(cp1252::encode(car.ComandoDato));
    } else if (car.TipoCom == QLatin1String("RS-232")) {
        if (comm_[p]->isOpen())
            comm_[p]->write(cp1252::encode(car.ComandoDato));
    } else if (car.TipoCom == QLatin1String("GComm")) {
        std::optional<ErrorInfo> error;
        const QString respuesta = EchoComando(Gage, RutaGage(), car.ComandoDato, &error);
        if (error) {
            ReportError(Ventana + QStringLiteral(". ComPideAutoDato."), *error, QStringLiteral("\n"));
            return 1;
        }
        PuertoCaptura& e = estados_[p];
        // The line end is added so that CortaTramas finds a terminator: "12.5" becomes "12.5\n".
        // Whatever the buffer held is replaced.
        e.Buffer = respuesta + QLatin1Char('\n');
        e.Terminador = 10;
        CortaTramas(p);
    } else {
        ui::MsgBox(Ventana + QStringLiteral(". ComPideAutoDato.\n") + car.ComandoDato, ui::Buttons::Ok,
                   ui::Icon::Exclamation);
    }
    return 1;
}

namespace {

// A file of the reader's folder, its name in any case.
QString ArchivoLector(const QString& carpeta, const QString& nombre)
{
    const QDir d(carpeta);
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return d.filePath(nombre);
}

} // namespace

// Runs the reader's program, waits the time given in its .tme file and turns the .dat file it
// wrote into a frame for slot 0. Returns the number on the file's first line, or 0 when the
// program did not start or left no new result.
int PuertosInstrumento::LectorTP844()
{
    const QString carpeta = CarpetaLector.isEmpty() ? Globales().RutaApp : CarpetaLector;
    const QString programa = ArchivoLector(carpeta, QStringLiteral("pcl844w.exe"));
    const QString dat = ArchivoLector(carpeta, QStringLiteral("pcl844w.dat"));
    double segundos = 0;
    QFile tme(ArchivoLector(carpeta, QStringLiteral("pcl844w.tme")));
    // The first field of the first line is the wait in seconds; without the file it stays 0.
    if (tme.open(QIODevice::ReadOnly))
        segundos = vb::Val(cp1252::decode(tme.readLine()).section(QLatin1Char(','), 0, 0));
    // The previous run's result stays in the folder: only a file this run
    // wrote is a reading.
    const QFileInfo antes(dat);
    // Time and size must be read before the program starts, since QFileInfo fetches them on demand
    // and would otherwise describe the new file.
    const bool existia = antes.exists();
    const QDateTime hechoAntes = existia ? antes.lastModified() : QDateTime();
    const qint64 largoAntes = existia ? antes.size() : -1;
    if (!QProcess::startDetached(programa, {}, carpeta)) {
        ReportError(Ventana + QStringLiteral(". ComPideAutoDato."),
                    ErrorInfo{53, QStringLiteral("VLTRMain"), QStringLiteral("File not found: ") + programa},
                    QStringLiteral("\n"));
        return 0;
    }
    // The program is started detached and its end is not observed, so this wait is all the time it
    // has to write its result.
    EsperaConEventos(segundos);
    const QFileInfo despues(dat);
    // A file that existed before counts as new when its time or its size has changed; a file that
    // did not exist counts at once.
    if (!despues.exists() || (existia && despues.lastModified() == hechoAntes && despues.size() == largoAntes))
        return 0;
    QFile f(dat);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lineas = cp1252::decode(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const int n = int(vb::Val(lineas.value(0).section(QLatin1Char(','), 0, 0)));
    if (n < 1)
        return n;
    // Skips the first character and takes up to eight: " 0012,345" gives "0012,345", and the comma
    // then becomes a point. A missing second line gives an empty reading.
    QString lectura = lineas.value(1).mid(1, 8);
    const qsizetype coma = lectura.indexOf(QLatin1Char(','));
    if (coma >= 0)
        lectura[coma] = QLatin1Char('.');
    PuertoCaptura& e = estados_[0];
    e.Equipo = QStringLiteral("TP844");
    e.Terminador = 10;
    // The number is padded to two digits in front of the reading: 3 and "0012.345" give
    // "030012.345" and a line end, which matches the terminator set above.
    e.Buffer = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + lectura + QLatin1Char('\n');
    CortaTramas(0);
    return n;
}

// Sockets are aborted here because close handles only the serial port and the pause timer. The
// buffers are emptied so that no partial frame is joined to later data.
void PuertosInstrumento::closeAll()
{
    for (int p = 1; p <= kPuertos; ++p) {
        close(p);
        if (socket_[p]->state() != QAbstractSocket::UnconnectedState)
            socket_[p]->abort();
        estados_[p].Buffer.clear();
    }
}

void PuertosInstrumento::openForColumn(int column)
{
    // A set AbreColumna replaces the built-in opening entirely. Otherwise the column's record
    // names the port, and a column without a record does nothing.
    if (AbreColumna) {
        AbreColumna(column);
        return;
    }
    const RegCaracteristica* car = CaracteristicaDeColumna ? CaracteristicaDeColumna(column) : nullptr;
    if (car)
        ComAbre(car->Puerto, *car);
}

void PuertosInstrumento::close(int port)
{
    if (!valido(port))
        return;
    if (comm_[port]->isOpen())
        comm_[port]->close();
    // Stops a pending pause, which would otherwise deliver an unfinished binary frame after the
    // port has closed.
    pausa_[port]->stop();
}

// Sends over the link that ComAbre last recorded for the port. If it is not open or connected, the
// bytes are dropped without a message.
void PuertosInstrumento::write(int port, const QByteArray& bytes)
{
    if (!valido(port))
        return;
    if (estados_[port].TipoCom == QLatin1String("TCP/IP")) {
        if (socket_[port]->state() == QAbstractSocket::ConnectedState)
            socket_[port]->write(bytes);
    } else if (comm_[port]->isOpen()) {
        comm_[port]->write(bytes);
    }
}

void PuertosInstrumento::pulseDTR(int port)
{
    if (!valido(port) || !comm_[port]->isOpen())
        return;
    // Lines a pseudo-terminal or a plain adapter lacks are refused; the
    // pulse is a signal lamp, not part of the reading, so that is quiet.
    QSerialPort* c = comm_[port];
    c->setDataTerminalReady(true);
    c->clearError();
    // The port is the timer's context object, so the lambda is not run once the port is destroyed.
    // If the port was only closed meanwhile, the error of the refused call is cleared.
    QTimer::singleShot(200, c, [c] {
        c->setDataTerminalReady(false);
        c->clearError();
    });
}

// Follows the same pattern as openForColumn: the PideColumna callback takes over when set, else
// the column's record goes to ComPideAutoDato.
void PuertosInstrumento::requestReading(int column)
{
    if (PideColumna) {
        PideColumna(column);
        return;
    }
    const RegCaracteristica* car = CaracteristicaDeColumna ? CaracteristicaDeColumna(column) : nullptr;
    if (car)
        ComPideAutoDato(*car);
}

// Speaks of the serial port only; a connected socket does not count as open here.
bool PuertosInstrumento::isOpen(int port) const
{
    return valido(port) && comm_[port]->isOpen();
}

// The instrument of the last opening attempt; closing the port does not clear it. Ports out of
// range give an empty text.
QString PuertosInstrumento::tag(int port) const
{
    return valido(port) ? etiqueta_[port] : QString();
}

QString PuertosInstrumento::settings(int port) const
{
    return valido(port) ? ajustes_[port] : QString();
}

} // namespace vt
