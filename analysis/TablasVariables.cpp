#include "analysis/TablasVariables.h"

#include "core/stats/Estadistica.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

double Bloque(const TablaArchivo& t, const QString& tipo, int letra, int columna, int tm, int mp)
{
    int registro = 0;
    if (tipo == QLatin1String("TM"))
        registro = letra + tm;
    else if (tipo == QLatin1String("MP"))
        registro = letra + mp;
    else
        return 0;
    return t.Numero(registro, 6 * columna - 5, 6);
}

} // namespace

double TablaNormal::Area(int fila, int n) const
{
    if (fila < 1 || fila >= int(areas_.size()) || n < 0 || n > 10)
        return tabla_.Numero(fila, 8 * n + 5, 8);
    const std::size_t f = std::size_t(fila);
    if (!leidas_[f]) {
        const QByteArray r = tabla_.Registro(fila);
        for (int c = 0; c <= 10; ++c)
            areas_[f][std::size_t(c)] = TablaArchivo::NumeroDe(r.mid(8 * c + 4, 8));
        leidas_[f] = true;
    }
    return areas_[f][std::size_t(n)];
}

double Tabla414Normal(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 18, 34);
}

double Tabla414Estricta(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 51, 67);
}

double Tabla414Reducida(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 84, 100);
}

double TablaZ19Normal(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 17, 31);
}

double TablaZ19Estricta(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 46, 60);
}

double TablaZ19Reducida(const TablaArchivo& t, const QString& tipo, int letra, int columna)
{
    return Bloque(t, tipo, letra, columna, 75, 89);
}

double PorcDef414(const TablaArchivo& t, double q, int letra)
{
    const double qmax = t.Numero(letra, 199, 18);
    if (q <= 0)
        return 50;
    if (q > qmax)
        return 0.01;
    double p = 0, potencia = 1;
    for (int i = 0; i <= 10; ++i) {
        p += t.Numero(letra, 18 * i + 1, 18) * potencia;
        potencia *= q;
    }
    return p < 0 ? 0 : p;
}

double PorcDefZ19(const TablaArchivo& t, double q, int letra)
{
    // Limited before it becomes a record number: no Q overflows it.
    double h = std::floor(100 * q + 0.4999);
    if (!(h >= 0))
        h = 0;
    if (h > 390)
        h = 390;
    return t.Numero(2 + int(h), 7 * letra + 1, 7);
}

double ZDeAreaMedia(const TablaNormal& normal, double area)
{
    const double a = std::clamp(area, 0.0, 0.499);
    for (int i = 1; i <= 40; ++i) {
        if (!(a < normal.Area(i, 10)))
            continue;
        for (int n = 1; n <= 10; ++n) {
            const double an = normal.Area(i, n);
            if (an > a) {
                const double a0 = normal.Area(i, n - 1);
                return (i - 1) / 10.0 + (n - 1) / 100.0 + 0.01 * DivSegura(a - a0, an - a0);
            }
        }
    }
    return 0;
}

double AreaMediaDeZ(const TablaNormal& normal, double z)
{
    if (std::isnan(z))
        return 0;
    const double t = std::abs(std::clamp(z, -6.0, 6.0));
    double area = 0;
    if (t < 4) {
        const int h = int(std::floor(100 * t));
        const double f = 100 * t - h;
        const int fila = h / 10 + 1, c = h % 10;
        const double lo = normal.Area(fila, c), hi = normal.Area(fila, c + 1);
        area = lo + (hi - lo) * f;
    } else {
        const int u = int(std::floor(10 * t + 0.5));
        area = 0.4999 + normal.Area(37 + u / 10, u % 10) / 10000;
    }
    return z < 0 ? -area : z == 0 ? 0 : area;
}

} // namespace vt
