#pragma once

// What the series windows read from their instruments, apart from the
// windows: the multiplexer and pressure indicators' readings (Indicador)
// and the tablet tester's lines (PreCaptura). Characters are handed over
// one at a time, as the windows' ports deliver them; the collected text is
// bounded, so a device that never sends a terminator cannot grow memory.

#include "core/formats/Caracteristicas.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vt {

// The collected text a series window keeps while its frame is incomplete;
// beyond it the text is dropped with the overflow box, once per run.
inline constexpr qsizetype kLimiteSerie = 64 * 1024;

// The requests and commands the indicator's instruments take.
QByteArray ComandoInicioMX8C(int canal);   // "E", channel, "d", 0, CR: continuous reading
QByteArray ComandoFinMX8C(int canal);      // "E", channel, "d", 255, CR
QByteArray PeticionIndicador(const QString& mux, int canal);   // one Timer1 request; empty for MX8C

// The readings of one series: every reading counts, the first is not used
// (it may be a value the instrument held from before the series).
struct SerieIndicador {
    QString Mux;
    int Canal = 0;
    qint32 n = 0;
    double Min = 1E+50, Max = -1E+50, Rng = 0;
    double Dato = 0;         // the last reading used
    QString Recibido;        // the frame being collected
    bool Desbordado = false; // an oversized run is being dropped up to its terminator

    enum class Evento {
        Nada,      // the character was collected
        Lectura,   // a reading was counted (n grew)
        Parar,     // a frame ending in "F": the instrument's stop key
        Desborde,  // the collected text passed kLimiteSerie and was dropped
    };
    void Inicia();
    Evento Recibe(QChar c);
    // True once the statistics hold at least one used reading.
    bool ConEstadisticas() const { return n >= 2; }
};

// The reading of a frame, or none when the frame holds no label; the
// value of "DXDC2" already converted.
std::optional<double> LecturaIndicador(const QString& mux, int canal, const QString& trama);

// One value of the tablet tester: column 1 hardness, 2 diameter, 3 thickness.
struct ValorTableta {
    int columna = 0;
    double valor = 0;
};

struct LineaPreCaptura {
    QString Recibido;
    bool Desbordado = false;
    // Collects one character; a line feed ends the line and gives its
    // values in the order found. `desborde` is set when the collected
    // text passed kLimiteSerie and was dropped.
    std::vector<ValorTableta> Recibe(QChar c, bool* desborde = nullptr);
};

// The values of one tablet line, without its line feed.
std::vector<ValorTableta> ValoresTableta(QString linea);

// The instruments read through a window of their own: the indicator's
// (keys beginning with "MX8C", "MUX10C", "DXDC", "YP200C") and the tablet
// tester's ("SOTAXP").
bool EsEquipoIndicador(const QString& equipo);
bool EsEquipoPreCaptura(const QString& equipo);
// The window's multiplexer kind for a key: "MX8C" for every MX8C key.
QString MuxDeEquipo(const QString& equipo);
// The readings a series needs before its statistics are written.
int MinimoLecturas(const QString& equipo);

// What a series of key `equipo` writes into characteristics i, i + 1,
// i + 2, and the columns the cursor moves afterwards.
enum class Estadistico { Minimo, Maximo, Rango };
struct EscrituraSerie {
    std::vector<Estadistico> valores;
    int columnas = 0;
};
EscrituraSerie EscrituraIndicador(const QString& equipo);
double ValorEstadistico(const SerieIndicador& s, Estadistico e);

// The capture box's text while a series window serves the column: the
// key, the channel, the port and its settings, the routing note and the
// key after capture. `textoCanal` is language text 43 of section 44.
QString TextoPieVentana(const RegCaracteristica& c, const QString& textoCanal);

// The limits handed to PreCaptura: lower and upper specification limits of
// the three characteristics, each left-aligned in 10 characters.
QString LimitesPreCaptura(const RegCaracteristica& dureza, const RegCaracteristica& diametro,
                          const RegCaracteristica& espesor);

} // namespace vt
