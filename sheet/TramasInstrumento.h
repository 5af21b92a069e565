#pragma once

// The instrument frame grammar: one frame received from an instrument
// becomes the actions the capture sheet carries out for it, chosen by the
// instrument key of the current grid column. The grammar only reads its
// context and answers; typing into the grid, routing data by channel,
// moving the cursor and writing to the port are the caller's, in the order
// given. It links nothing but core and the runtime layer, so that the
// serial router and the fuzz programs use it alone.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vt {

// One thing a frame asks for. Fields a kind does not name stay empty.
struct AccionTrama {
    enum class Tipo {
        // `valor` typed into the current column (ComPoneMueve on it). With
        // `fecha` or `operador` set, the row is a data logger's, created
        // with that date and operator.
        Celda,
        // `valor` typed into characteristic `indice` (1-based, field 5 + i),
        // with `fecha` as the row's date when set (D3000).
        Caracteristica,
        // `valor` typed into the characteristic whose index is that of the
        // current column, read when the action is carried out, plus
        // `indice` (QMATE). The caller drops it when that lies past the
        // format's last characteristic.
        CaracteristicaRelativa,
        // `canal` + `valor` handed to AdquiBusca: channels compared as numbers.
        Dato,
        // The same handed to AdquiBuscaLiteral: channels compared trimmed, as texts.
        DatoLiteral,
        // TablaCursorMover(`filas`, `columnas`).
        MueveCursor,
        // The current row's FECHA cell receives `valor` (TDLRF).
        CeldaFecha,
        // `valor` written to the port's serial line.
        Responde,
        // The port's serial line is closed and events run (DL-10).
        CierraPuerto,
    };

    Tipo tipo = Tipo::Celda;
    QString valor;
    QString canal;
    int indice = 0;
    int filas = 0;
    int columnas = 0;
    QString fecha;
    QString operador;

    // The datum as AdquiBusca reads it: the channel then the value.
    QString Dato() const { return canal + valor; }

    bool operator==(const AccionTrama&) const = default;
};

using AccionesTrama = std::vector<AccionTrama>;

// What the grammar remembers between frames. It lives as long as the main
// window and is shared by all ports.
struct MemoriaTramas {
    QString canalFocug;   // of the last FOCUG frame that carried "Canal"
    QString canalMiran;   // of the last MIRAN frame that carried "*STRT"
    QString fechaD3000;   // "dd-mm-yyyy"
    QString horaD3000;    // "hh:nn"
    QString nombreD3000;  // the characteristic key the next value lines go to
    bool saltaSylvad = false;  // the next SYLVAD frame answers our "?" and is dropped
};

// What the rules read of the sheet and the port.
struct ContextoTrama {
    QString equipo;       // instrument key of the current column (trimmed before lookup)
    QString formula;      // formula text of the current column (MUX11's factor)
    int indice = 0;       // the current column's characteristic index, 1-based
    QStringList claves;   // characteristic keys (ClaveCar), index 1 first
    QStringList canales;  // their channels, in the same order (templates)
    int inicioTrama = 1;  // the port's value start position
    // The port's next complete frame, or "NoTerm" when none has arrived
    // (AND, PEL10). Unset: there is never a next frame.
    std::function<QString()> siguienteTrama;
    double segundos = 0;  // seconds since midnight (ISHID)
    MemoriaTramas* memoria = nullptr;  // null: nothing is remembered
};

// The next frame's answer when the receive buffer holds no complete one.
inline constexpr const char* kSinTerminador = "NoTerm";

// The actions for one frame of `puerto` under the current column's key.
// Keys without a rule of their own take the rest of the frame from the
// port's value start. Never raises: a frame that a rule cannot read (a
// number out of range) gives no action.
AccionesTrama LeeDirecto(const QString& trama, int puerto, ContextoTrama& contexto);

// The keys that have a rule of their own, ignored keys included.
QStringList ClavesTramas();

// The next frame of a port's receive buffer, cut at the first character
// whose code is `terminador` and taken off the buffer with it. Codes above
// 31 and the escape character are kept, a tab becomes a blank, other
// control characters are dropped. kSinTerminador, with the buffer
// untouched, while no terminator has arrived. The binary frames of TLOAD,
// BK725H and BK725T are the whole buffer, which is emptied.
QString TraeSD(QString& buffer, int terminador, const QString& equipo);

// The four characters from position p (1-based) as the eight hexadecimal
// digits of a little-endian 32-bit number, most significant first; a
// missing character counts as "00". Codes are the Windows-1252 bytes.
QString TLoadArmaDato(const QString& trama, int p);
// n characters of a frame from position p (1-based); fewer when the frame
// is shorter. A start before the frame (a label too near the start for the
// offset a rule adds or subtracts) keeps only the characters that exist,
// so no rule or template reads outside the frame.
QString TomaTrama(const QString& trama, qsizetype p, qsizetype n);
// The characters of the text that occur in "-.0123456789", in order.
QString SoloNumero(const QString& texto);

} // namespace vt
