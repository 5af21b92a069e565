#include "charts/GruposPeriodo.h"

#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QDate>
#include <QHash>

#include <cmath>

namespace vt {

namespace {

constexpr qint64 kDia = 86400;

// Whole days and seconds of a serial, as the date functions split it
// (the whole part truncated, the seconds rounded; a day of 86,400 seconds
// moves on to the next).
void Parte(double fecha, qint64& dias, qint64& segundos)
{
    if (!std::isfinite(fecha) || std::fabs(fecha) > 3.0e6) {
        dias = 0;
        segundos = 0;
        return;
    }
    double entero = std::trunc(fecha);
    qint64 s = std::llround(std::fabs(fecha - entero) * kDia);
    if (s >= kDia) {
        s -= kDia;
        entero += fecha < 0 ? -1 : 1;
    }
    dias = qint64(entero);
    segundos = s;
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
    const size_t n = size_t(f.size());
    claves.resize(n);
    if (p == Periodo::Ninguno) {
        std::fill(claves.begin(), claves.end(), 0);
        return;
    }
    if (p == Periodo::Renglon) {
        for (size_t i = 0; i < n; ++i)
            claves[i] = f.N[i];
        return;
    }
    // The rows come in date order: the calendar of a day is worked out once
    // for the run of rows of that day.
    qint64 diaPrevio = std::numeric_limits<qint64>::min();
    qint64 mes = 0, semana = 0;
    QHash<QString, qint64> turnos;
    for (size_t i = 0; i < n; ++i) {
        qint64 d = 0, s = 0;
        Parte(f.FECHA[i], d, s);
        switch (p) {
        case Periodo::Dia:
            claves[i] = d;
            break;
        case Periodo::Hora:
            claves[i] = d * 24 + s / 3600;
            break;
        case Periodo::Mes:
        case Periodo::Semana:
            if (d != diaPrevio) {
                diaPrevio = d;
                const double serial = double(d);
                mes = qint64(vb::Year(serial)) * 100 + vb::Month(serial);
                semana = qint64(vb::Year(serial)) * 100 + vb::WeekOfYear(serial);
            }
            claves[i] = p == Periodo::Mes ? mes : semana;
            break;
        case Periodo::Turno: {
            // The shift as the key text shows it (trimmed; Null none).
            const QVariant& t = f.TURNO[i];
            const QString texto = t.isNull() ? QString() : vb::Trim(t.toString());
            auto it = turnos.constFind(texto);
            if (it == turnos.constEnd())
                it = turnos.insert(texto, qint64(turnos.size()));
            claves[i] = d * (qint64(1) << 24) + it.value();
            break;
        }
        default:
            claves[i] = 0;
            break;
        }
    }
}

void FormaGrupos(const FilasCarta& f, const std::vector<qint64>& claves, GruposPeriodoT& g)
{
    g.primera.clear();
    g.ultima.clear();
    const size_t n = size_t(f.size());
    // A group per row is the common large case: one allocation for it.
    if (n > 0 && claves[0] != claves[n - 1] && claves.size() == n) {
        g.primera.reserve(n);
        g.ultima.reserve(n);
    }
    qint64 actual = 0;
    for (size_t i = 0; i < n; ++i) {
        if (f.nulo[i])
            continue;
        if (g.primera.empty() || claves[i] != actual) {
            actual = claves[i];
            g.primera.push_back(qsizetype(i));
            g.ultima.push_back(qsizetype(i));
        } else {
            g.ultima.back() = qsizetype(i);
        }
    }
}

std::vector<qsizetype> FilasDelGrupo(const FilasCarta& f, const GruposPeriodoT& g, qint32 k)
{
    std::vector<qsizetype> filas;
    if (k < 1 || k > g.size())
        return filas;
    for (qsizetype i = g.primera[size_t(k - 1)]; i <= g.ultima[size_t(k - 1)]; ++i)
        if (!f.nulo[size_t(i)])
            filas.push_back(i);
    return filas;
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
