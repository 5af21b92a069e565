/*
 * Turns the characters of serial instruments into readings, and readings into the values a sheet
 * takes. For the indicators, the key becomes a kind through MuxDeEquipo. SerieIndicador::Recibe
 * gathers a frame up to that kind's terminator, has LecturaIndicador parse it and folds the number
 * into running statistics, which EscrituraIndicador and ValorEstadistico map to columns. Mux and
 * Canal must be set before the first character, because they choose terminator and parser. The
 * tablet tester takes a shorter path, from LineaPreCaptura::Recibe to ValoresTableta, and keeps
 * only its unfinished line between calls.
 */
#include "sheet/SerieInstrumento.h"

#include "core/Utilidades.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vt {

namespace {

constexpr char16_t kCR = 13, kLF = 10, kETX = 3;

// A device's number text; one beyond the runtime's range ("1.D501") is no
// reading at all, so that an unreadable frame places nothing.
std::optional<double> Numero(const QString& texto)
{
    try {
        return vb::Val(texto);
    } catch (const vb::VbError&) {
        return std::nullopt;
    }
}

// Pressure indicators answer "PS=" (DXDC) or "NW:" (YP200C), then a sign
// or the value's first character: a "+" is left out, a "-" kept.
std::optional<double> LecturaConSigno(const QString& trama, QLatin1String etiqueta)
{
    const qsizetype q = trama.indexOf(etiqueta);
    if (q < 0)
        return std::nullopt;
    // Both cuts end at the same character, q + 10, so a sign is followed by up to seven
    // characters: "PS=+012.345" gives "012.345" and "PS=-012.345" gives "-012.345".
    const QString texto = trama.mid(q + 3, 1) == QLatin1String("+") ? trama.mid(q + 4, 7) : trama.mid(q + 3, 8);
    return Numero(texto);
}

} // namespace

QByteArray ComandoInicioMX8C(int canal)
{
    // The zero byte is built by length, since a string literal would end at it.
    return QByteArray("E") + vb::CStr(canal).toLatin1() + QByteArray("d") + QByteArray(1, '\0') + QByteArray("\r");
}

QByteArray ComandoFinMX8C(int canal)
{
    return QByteArray("E") + vb::CStr(canal).toLatin1() + QByteArray("d") + QByteArray(1, char(255)) + QByteArray("\r");
}

QByteArray PeticionIndicador(const QString& mux, int canal)
{
    if (mux == QLatin1String("MUX10C"))
        return vb::CStr(canal).toLatin1() + QByteArray("\r");
    // The channel takes two digits: channel 3 is asked with "#03PS" and CR.
    if (mux == QLatin1String("DXDC") || mux == QLatin1String("DXDC2"))
        return QByteArray("#") + vb::Format(canal, QStringLiteral("00")).toLatin1() + QByteArray("PS\r");
    if (mux == QLatin1String("YP200C"))
        return QByteArray("\x02" "B" "\x03");
    return {};
}

std::optional<double> LecturaIndicador(const QString& mux, int canal, const QString& trama)
{
    if (mux == QLatin1String("MX8C") || mux == QLatin1String("MUX10C")) {
        if (trama.size() < 12)
            return std::nullopt;
        const qsizetype q = trama.indexOf(vb::CStr(canal) + QLatin1Char('A'));
        if (q < 0)
            return std::nullopt;
        // The offset 2 skips a one-digit channel and its "A": for channel 1, "01A+0012.345" has q
        // = 1 and the nine characters "+0012.345" are read.
        return Numero(trama.mid(q + 2, 9));
    }
    if (mux == QLatin1String("DXDC") || mux == QLatin1String("DXDC2")) {
        // The negative divisor below also turns the sign: -7.348 psi is half an atmosphere, 380
        // mm, and becomes about +14.96 inches.
        std::optional<double> v = LecturaConSigno(trama, QLatin1String("PS="));
        // DXDC2 reads pressure below the atmosphere's in psi; the sheet
        // takes inches of mercury.
        if (v && mux == QLatin1String("DXDC2"))
            *v = *v / (-14.696) * 760 / 25.4;
        return v;
    }
    if (mux == QLatin1String("YP200C"))
        return LecturaConSigno(trama, QLatin1String("NW:"));
    return std::nullopt;
}

// Starts a new series but keeps Mux and Canal. Min and Max start far beyond each other's side, so
// that the first used reading replaces both.
void SerieIndicador::Inicia()
{
    n = 0;
    Min = 1E+50;
    Max = -1E+50;
    Rng = 0;
    Dato = 0;
    Recibido.clear();
    Desbordado = false;
}

SerieIndicador::Evento SerieIndicador::Recibe(QChar c)
{
    const bool mx = Mux == QLatin1String("MX8C") || Mux == QLatin1String("MUX10C");
    const bool dx = Mux == QLatin1String("DXDC") || Mux == QLatin1String("DXDC2");
    const char16_t fin = mx ? kCR : dx ? kLF : kETX;
    if (Desbordado) {
        // The rest of an oversized run is dropped up to its terminator.
        Desbordado = c.unicode() != fin;
        return Evento::Nada;
    }
    // The CR is left out so that the test for a final "F" sees the last character of the frame;
    // the other kinds keep their terminator in the text.
    if (c.unicode() != fin || !mx)
        Recibido += c;
    if (c.unicode() != fin) {
        // Exactly kLimiteSerie characters are still kept; one more drops them all and reports
        // Desborde, and the rest of the run gives Nada.
        if (Recibido.size() <= kLimiteSerie)
            return Evento::Nada;
        Recibido.clear();
        Desbordado = true;
        return Evento::Desborde;
    }
    if (mx && Recibido.endsWith(QLatin1Char('F'))) {
        Recibido.clear();
        return Evento::Parar;
    }
    // A frame without its label stays and grows with the next characters.
    const std::optional<double> v = LecturaIndicador(Mux, Canal, Recibido);
    if (!v)
        return Evento::Nada;
    ++n;
    // Readings 9, 5, 7 leave Min 5, Max 7 and Rng 2: the 9 only raises n to 1.
    if (n >= 2) {
        Dato = *v;
        Min = std::min(Min, *v);
        Max = std::max(Max, *v);
        Rng = Max - Min;
    }
    Recibido.clear();
    return Evento::Lectura;
}

std::vector<ValorTableta> ValoresTableta(QString linea)
{
    static const QLatin1String etiquetas[] = {QLatin1String("HRD="), QLatin1String("DIA="), QLatin1String("THK=")};
    std::vector<ValorTableta> valores;
    // Ten characters are one label and its six-character number. Each pass takes at most one value
    // per label, hardness first whatever the order in the text, and repeated labels wait for the
    // next pass.
    while (linea.size() >= 10) {
        bool alguno = false;
        for (int k = 0; k < 3; ++k) {
            const qsizetype q = linea.indexOf(etiquetas[k]);
            if (q < 0 || linea.size() - q - 1 <= 8)
                continue;
            if (const std::optional<double> v = Numero(linea.mid(q + 4, 6)))
                valores.push_back({k + 1, *v});
            // Removed even when the number is unreadable, otherwise the same label would be found
            // again without end.
            linea.remove(q, 10);
            alguno = true;
        }
        if (!alguno)
            break;
    }
    return valores;
}

// `desborde` is only ever set to true, so the caller clears it beforehand.
std::vector<ValorTableta> LineaPreCaptura::Recibe(QChar c, bool* desborde)
{
    if (Desbordado) {
        Desbordado = c.unicode() != kLF;
        return {};
    }
    if (c.unicode() != kLF) {
        Recibido += c;
        if (Recibido.size() > kLimiteSerie) {
            Recibido.clear();
            Desbordado = true;
            if (desborde)
                *desborde = true;
        }
        return {};
    }
    return ValoresTableta(std::exchange(Recibido, QString()));
}

bool EsEquipoIndicador(const QString& equipo)
{
    const QString e = vb::Trim(equipo);
    for (const char* k : {"MX8C", "MUX10C", "DXDC", "YP200C"})
        if (e.startsWith(QLatin1String(k)))
            return true;
    return false;
}

bool EsEquipoPreCaptura(const QString& equipo)
{
    return vb::Trim(equipo) == QLatin1String("SOTAXP");
}

QString MuxDeEquipo(const QString& equipo)
{
    // Other keys pass whole, so that "DXDC2" keeps its conversion in LecturaIndicador.
    const QString e = vb::Trim(equipo);
    return e.startsWith(QLatin1String("MX8C")) ? QStringLiteral("MX8C") : e;
}

int MinimoLecturas(const QString& equipo)
{
    const QString e = vb::Trim(equipo);
    return e.startsWith(QLatin1String("MX8C")) || e == QLatin1String("MUX10C") ? 20 : 10;
}

// The list's order is the order of the columns, and the cursor moves back by one less than the
// number of values: three values give -2.
EscrituraSerie EscrituraIndicador(const QString& equipo)
{
    using E = Estadistico;
    const QString e = vb::Trim(equipo);
    if (e == QLatin1String("MX8C1"))
        return {{E::Minimo}, 0};
    if (e == QLatin1String("MX8C2"))
        return {{E::Maximo}, 0};
    if (e == QLatin1String("MX8C4"))
        return {{E::Rango}, 0};
    if (e == QLatin1String("MX8C3A"))
        return {{E::Maximo, E::Minimo}, -1};
    if (e == QLatin1String("MX8C5"))
        return {{E::Minimo, E::Rango}, -1};
    if (e == QLatin1String("MX8C6"))
        return {{E::Maximo, E::Rango}, -1};
    if (e == QLatin1String("MX8C7"))
        return {{E::Minimo, E::Maximo, E::Rango}, -2};
    if (e == QLatin1String("MX8C7A"))
        return {{E::Maximo, E::Minimo, E::Rango}, -2};
    return {{E::Minimo, E::Maximo}, -1};
}

// Before ConEstadisticas() holds, this returns the starting values of Inicia, such as 1E+50 for
// the minimum.
double ValorEstadistico(const SerieIndicador& s, Estadistico e)
{
    switch (e) {
    case Estadistico::Minimo: return s.Min;
    case Estadistico::Maximo: return s.Max;
    case Estadistico::Rango: return s.Rng;
    }
    return 0;
}

// Key "DXDC", channel "1", port 2, settings "9600,N,8,1" and key after capture "Down" give "
// DXDC-1 COM2:9600,N,8,1 {down}"; "Right" in any case is not shown.
QString TextoPieVentana(const RegCaracteristica& c, const QString& textoCanal)
{
    QString t = u' ' + vb::Trim(c.Equipo);
    if (!vb::Trim(c.CanalEquipo).isEmpty())
        t += u'-' + c.CanalEquipo;
    t += QStringLiteral(" COM") + vb::CStr(int(c.Puerto)) + u':' + c.ParametrosCom;
    if (c.RuteoPorCanal)
        t += u' ' + textoCanal;
    const QString tras = vb::Trim(c.TeclaTras);
    if (tras.toUpper() != QLatin1String("RIGHT"))
        t += QStringLiteral(" {") + tras.toLower() + u'}';
    return t;
}

QString LimitesPreCaptura(const RegCaracteristica& dureza, const RegCaracteristica& diametro,
                          const RegCaracteristica& espesor)
{
    QString t;
    // Same order as ValorTableta's columns 1, 2 and 3; with fields of 10 the pairs begin at
    // offsets 0, 20 and 40.
    for (const RegCaracteristica* c : {&dureza, &diametro, &espesor})
        t += AjustaIzquierda(c->EspInf, 10) + AjustaIzquierda(c->EspSup, 10);
    return t;
}

} // namespace vt
