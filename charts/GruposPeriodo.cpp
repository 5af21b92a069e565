#include "charts/GruposPeriodo.h"

#include "charts/NotasBitacora.h"
#include "core/Paralelo.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt {

namespace {

constexpr qint64 kDia = 86400;

// Whole days and seconds of a serial, as the date functions split it
// (the whole part truncated, the seconds rounded half away from 0; a day
// of 86,400 seconds moves on to the next). Integer conversions instead of
// trunc and llround: the same values without a library call per row.
inline void Parte(double fecha, qint64& dias, qint64& segundos)
{
    if (!(std::fabs(fecha) <= 3.0e6)) {  // also infinities and NaN
        dias = 0;
        segundos = 0;
        return;
    }
    qint64 d = qint64(fecha);
    const double x = std::fabs(fecha - double(d)) * kDia;
    const qint64 entero = qint64(x);
    // x - entero is exact: a half or more rounds up.
    qint64 s = entero + (x - double(entero) >= 0.5 ? 1 : 0);
    if (s >= kDia) {
        s -= kDia;
        d += fecha < 0 ? -1 : 1;
    }
    dias = d;
    segundos = s;
}

// Rows a block of a million-row pass holds at least.
constexpr std::size_t kFilasBloque = 16384;

// Whether the key of a row depends on that row alone, with no calendar or
// text: such keys are made for blocks of rows at once.
bool ClaveDeFila(Periodo p)
{
    return p == Periodo::Ninguno || p == Periodo::Renglon || p == Periodo::Dia || p == Periodo::Hora;
}

// Calls usa(i, key) for every row i of [desde, hasta), in order, for a
// period whose key depends on the row alone (ClaveDeFila).
template <typename Usa>
void ConClavesDeFila(const FilasCarta& f, Periodo p, size_t desde, size_t hasta, Usa&& usa)
{
    switch (p) {
    case Periodo::Renglon:
        for (size_t i = desde; i < hasta; ++i)
            usa(i, f.N[i]);
        return;
    case Periodo::Dia:
    case Periodo::Hora: {
        const bool hora = p == Periodo::Hora;
        for (size_t i = desde; i < hasta; ++i) {
            qint64 d = 0, s = 0;
            Parte(f.FECHA[i], d, s);
            usa(i, hora ? d * 24 + s / 3600 : d);
        }
        return;
    }
    default:
        for (size_t i = desde; i < hasta; ++i)
            usa(i, 0);
        return;
    }
}

// Calls usa(i, key) for every row i, in order: the one place the period
// keys are made, for the table of keys and for the groups.
template <typename Usa>
void ConClaves(const FilasCarta& f, Periodo p, Usa&& usa)
{
    const size_t n = size_t(f.size());
    switch (p) {
    case Periodo::Ninguno:
    case Periodo::Renglon:
    case Periodo::Dia:
    case Periodo::Hora:
        ConClavesDeFila(f, p, 0, n, usa);
        return;
    case Periodo::Mes:
    case Periodo::Semana: {
        // The rows come in date order: the calendar of a day is worked out
        // once for the run of rows of that day.
        qint64 diaPrevio = std::numeric_limits<qint64>::min();
        qint64 clave = 0;
        for (size_t i = 0; i < n; ++i) {
            qint64 d = 0, s = 0;
            Parte(f.FECHA[i], d, s);
            if (d != diaPrevio) {
                diaPrevio = d;
                const double serial = double(d);
                clave = qint64(vb::Year(serial)) * 100
                        + (p == Periodo::Mes ? vb::Month(serial) : vb::WeekOfYear(serial));
            }
            usa(i, clave);
        }
        return;
    }
    case Periodo::Turno: {
        // The shift as the key text shows it (trimmed; Null none).
        QHash<QString, qint64> turnos;
        for (size_t i = 0; i < n; ++i) {
            qint64 d = 0, s = 0;
            Parte(f.FECHA[i], d, s);
            const QVariant& t = f.TURNO[i];
            const QString texto = t.isNull() ? QString() : vb::Trim(t.toString());
            auto it = turnos.constFind(texto);
            if (it == turnos.constEnd())
                it = turnos.insert(texto, qint64(turnos.size()));
            usa(i, d * (qint64(1) << 24) + it.value());
        }
        return;
    }
    }
}

// Whether no row repeats the number of the row before it.
bool NumerosDistintos(const std::vector<qint32>& N)
{
    std::vector<char> distintos(BloquesPara(N.size(), kFilasBloque), 1);
    EnBloques(N.size(), kFilasBloque, [&](size_t b, size_t desde, size_t hasta) {
        bool d = true;
        for (size_t i = std::max<size_t>(desde, 1); i < hasta; ++i)
            d &= N[i] != N[i - 1];
        distintos[b] = d;
    });
    return std::all_of(distintos.begin(), distintos.end(), [](char d) { return d != 0; });
}

// The groups a block of rows opens, as if the rows before it were none:
// its first group may go on from the block before when its first key is
// that block's last.
struct GruposBloque {
    std::vector<qsizetype> primera, ultima;
    qint64 primeraClave = 0, ultimaClave = 0;
};

void GruposEnBloque(const FilasCarta& f, Periodo p, size_t desde, size_t hasta, GruposBloque& b)
{
    const bool conNulos = f.nulos > 0;
    qint64 actual = 0;
    ConClavesDeFila(f, p, desde, hasta, [&](size_t i, qint64 k) {
        if (conNulos && f.nulo[i])
            return;
        if (b.primera.empty() || k != actual) {
            if (b.primera.empty())
                b.primeraClave = k;
            actual = k;
            b.primera.push_back(qsizetype(i));
            b.ultima.push_back(qsizetype(i));
        } else {
            b.ultima.back() = qsizetype(i);
        }
    });
    b.ultimaClave = actual;
}

} // namespace

Periodo PeriodoDeLetra(const QString& dspGr)
{
    const QString l = vb::UCase(vb::Left(dspGr, 1));
    if (l == QLatin1String("M"))
        return Periodo::Mes;
    if (l == QLatin1String("W"))
        return Periodo::Semana;
    if (l == QLatin1String("D"))
        return Periodo::Dia;
    if (l == QLatin1String("T") || l == QLatin1String("S"))
        return Periodo::Turno;
    if (l == QLatin1String("H"))
        return Periodo::Hora;
    if (l == QLatin1String("I"))
        return Periodo::Renglon;
    return Periodo::Ninguno;
}

void ClavesPeriodo(const FilasCarta& f, Periodo p, std::vector<qint64>& claves)
{
    claves.resize(size_t(f.size()));
    ConClaves(f, p, [&claves](size_t i, qint64 k) { claves[i] = k; });
}

std::vector<QString> TextosClavePeriodo(const FilasCarta& f, Periodo p)
{
    std::vector<QString> textos;
    textos.reserve(size_t(f.size()));
    ConClaves(f, p, [&textos](size_t, qint64 k) {
        textos.push_back(QString::number(k));  // Qt form: a key compared, never shown
    });
    return textos;
}

qint32 GruposPeriodoT::grupoDeFila(qsizetype i) const
{
    if (filas_ >= 0)
        return i >= 0 && i < filas_ ? qint32(i + 1) : 0;
    if (primera_.empty() || i < primera_.front())
        return 0;
    const auto it = std::lower_bound(ultima_.begin(), ultima_.end(), i);
    return it == ultima_.end() ? 0 : qint32(it - ultima_.begin()) + 1;
}

void GruposPeriodoT::clear()
{
    primera_.clear();
    ultima_.clear();
    filas_ = -1;
}

void FormaGrupos(const FilasCarta& f, Periodo p, GruposPeriodoT& g)
{
    g.clear();
    g.periodo_ = p;
    if (p == Periodo::Renglon && f.nulos == 0 && NumerosDistintos(f.N)) {
        g.filas_ = qint32(f.size());
        return;
    }
    if (ClaveDeFila(p)) {
        GruposPeriodoT::formaPorBloques(f, p, g);
        return;
    }
    const bool conNulos = f.nulos > 0;
    qint64 actual = 0;
    ConClaves(f, p, [&](size_t i, qint64 k) {
        if (conNulos && f.nulo[i])
            return;
        if (g.primera_.empty() || k != actual) {
            actual = k;
            g.primera_.push_back(qsizetype(i));
            g.ultima_.push_back(qsizetype(i));
        } else {
            g.ultima_.back() = qsizetype(i);
        }
    });
}

void GruposPeriodoT::formaPorBloques(const FilasCarta& f, Periodo p, GruposPeriodoT& g)
{
    const size_t filas = size_t(f.size());
    std::vector<GruposBloque> bloques(BloquesPara(filas, kFilasBloque));
    EnBloques(filas, kFilasBloque,
              [&](size_t b, size_t desde, size_t hasta) { GruposEnBloque(f, p, desde, hasta, bloques[b]); });
    // Joined in block order: a block's first group goes on from the last
    // group so far when their keys are the same.
    std::vector<size_t> desde(bloques.size() + 1, 0), salto(bloques.size(), 0);
    bool hay = false;
    qint64 actual = 0;
    for (size_t b = 0; b < bloques.size(); ++b) {
        const GruposBloque& gb = bloques[b];
        if (!gb.primera.empty()) {
            salto[b] = hay && gb.primeraClave == actual ? 1 : 0;
            hay = true;
            actual = gb.ultimaClave;
        }
        desde[b + 1] = desde[b] + gb.primera.size() - salto[b];
    }
    g.primera_.resize(desde.back());
    g.ultima_.resize(desde.back());
    EnBloques(bloques.size(), 1, [&](size_t, size_t b0, size_t b1) {
        for (size_t b = b0; b < b1; ++b) {
            const GruposBloque& gb = bloques[b];
            if (gb.primera.empty())
                continue;
            const size_t k = desde[b];
            std::copy(gb.primera.begin() + qsizetype(salto[b]), gb.primera.end(), g.primera_.begin() + qsizetype(k));
            std::copy(gb.ultima.begin() + qsizetype(salto[b]), gb.ultima.end(), g.ultima_.begin() + qsizetype(k));
        }
    });
    // A group that runs on over blocks ends where the last of them ends it.
    for (size_t b = 0; b < bloques.size(); ++b)
        if (salto[b])
            g.ultima_[desde[b] - 1] = bloques[b].ultima.front();
}

std::vector<qsizetype> FilasDelGrupo(const FilasCarta& f, const GruposPeriodoT& g, qint32 k)
{
    std::vector<qsizetype> filas;
    if (k < 1 || k > g.size())
        return filas;
    for (qsizetype i = g.primera(k); i <= g.ultima(k); ++i)
        if (!f.nulo[size_t(i)])
            filas.push_back(i);
    return filas;
}

void NotasPorGrupo(const FilasCarta& f, const GruposPeriodoT& g, const QString& columna, std::vector<QString>& notas)
{
    notas.clear();
    // Only the few rows with a log book are looked at.
    for (qsizetype i : f.conBitacora) {
        if (f.nulo[size_t(i)])
            continue;
        const qint32 k = g.grupoDeFila(i);
        if (k == 0)
            continue;
        const QString nota = NotaBitacoraColumna(f.BITACORA[size_t(i)], columna);
        if (nota.isEmpty())
            continue;
        if (notas.size() <= size_t(k))
            notas.resize(size_t(k) + 1);
        notas[size_t(k)] += nota + QLatin1Char('&');
    }
}

int ItemNombrePeriodo(const QString& dspGr)
{
    const QString l = vb::UCase(vb::Left(dspGr, 1));
    static const QString letras = QStringLiteral("MWDTHI");
    if (l.isEmpty())
        return 0;
    const qsizetype i = letras.indexOf(l);
    return i < 0 ? 0 : 30 + int(i);
}

} // namespace vt
