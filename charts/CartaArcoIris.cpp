#include "charts/CartaArcoIris.h"

#include "charts/FilasConNota.h"
#include "charts/NotasBitacora.h"
#include "platform/vb/Convert.h"

#include <algorithm>

namespace vt {

ZonasArcoIris ZonasDe(double lsl, double usl)
{
    ZonasArcoIris z;
    z.L = lsl;
    z.U = usl;
    z.centro = (lsl + usl) / 2;
    z.verdeInf = lsl + 0.25 * (usl - lsl);
    z.verdeSup = lsl + 0.75 * (usl - lsl);
    return z;
}

int ZonaLectura(double v, const ZonasArcoIris& z)
{
    if (v > z.U)
        return 5;
    if (v > z.verdeSup)
        return 4;
    if (v > z.centro)
        return 3;
    if (v >= z.verdeInf)
        return 2;
    if (v >= z.L)
        return 1;
    return 0;
}

AccionPar RainbowAction(int h, int l)
{
    if (h < l)
        std::swap(h, l);
    AccionPar a;
    a.rojo = h == 5 || l == 0;
    if (a.rojo) {
        a.veredicto = VeredictoPar::Stop;
        a.codigo = 3;
    } else if (h - l >= 3) {
        // Without a red reading only one in each yellow zone spans three zones.
        a.veredicto = VeredictoPar::Stop;
        a.codigo = 4;
    } else if (h - l >= 1) {
        a.veredicto = VeredictoPar::Ok;
    } else if (h == 2 || h == 3) {
        a.veredicto = VeredictoPar::Ok;
    } else {
        a.veredicto = VeredictoPar::Check;
        a.codigo = 2;
    }
    return a;
}

CartaArcoIris CalculaArcoIris(const FilasCarta& f, double lsl, double usl, const QString& columna, bool notas)
{
    CartaArcoIris c;
    CalculaArcoIris(f, lsl, usl, columna, notas, c);
    return c;
}

namespace {

// The values in row order, Nulls skipped; without Nulls in the rows the
// test is left out of the loop altogether.
template <bool ConNulos>
struct Lector {
    const double* valor;
    const std::vector<bool>& nulo;
    qsizetype i = 0;
    double siguiente()
    {
        if constexpr (ConNulos)
            while (nulo[size_t(i)])
                ++i;
        return valor[i++];
    }
};

// The pairs: their readings, verdicts and codes, and the vertical range.
template <bool ConNulos>
void PasadaPares(const FilasCarta& f, CartaArcoIris& c)
{
    const ZonasArcoIris& z = c.zonas;
    // The verdict of every pair of zones, worked out once.
    AccionPar tabla[6][6];
    for (int h = 0; h < 6; ++h)
        for (int l = 0; l < 6; ++l)
            tabla[h][l] = RainbowAction(h, l);
    // With the lines in order a reading's zone is the number of lines it
    // lies beyond, as ZonaLectura decides it; otherwise ZonaLectura itself.
    const bool enOrden = z.L <= z.verdeInf && z.verdeInf <= z.centro && z.centro <= z.verdeSup && z.verdeSup <= z.U;
    const auto zona = [&z, enOrden](double v) {
        if (!enOrden)
            return ZonaLectura(v, z);
        return int(v > z.U) + int(v > z.verdeSup) + int(v > z.centro) + int(v >= z.verdeInf) + int(v >= z.L);
    };
    double* valoresPar = c.p.ValoresPunto.fila(0);  // (p, k) at [3 p + k]
    qint32* codigos = c.p.AlarmasEtapa.fila(0);
    AccionPar* acciones = c.acciones.data();
    qsizetype* filas = c.filaEtiqueta.data();
    Lector<ConNulos> lee{f.valor.data(), f.nulo};
    double maximo = c.maximo, minimo = c.minimo;
    for (qint32 par = 1; par <= c.pares; ++par) {
        const double v1 = lee.siguiente(), v2 = lee.siguiente();
        const double alta = std::max(std::max(-1E38, v1), v2), baja = std::min(std::min(1E38, v1), v2);
        double* vp = valoresPar + 3 * size_t(par);
        vp[0] = 0;
        vp[1] = alta;
        vp[2] = baja;
        maximo = std::max(maximo, alta);
        minimo = std::min(minimo, baja);
        const AccionPar a = tabla[zona(alta)][zona(baja)];
        acciones[par] = a;
        qint32* cp = codigos + 3 * size_t(par);
        cp[0] = 0;
        cp[1] = a.codigo;
        cp[2] = 0;
        filas[par] = std::max<qsizetype>(0, lee.i - 2);
    }
    c.maximo = maximo;
    c.minimo = minimo;
}

} // namespace

void CalculaArcoIris(const FilasCarta& f, double lsl, double usl, const QString& columna, bool notas,
                     CartaArcoIris& c)
{
    // The arrays of the previous drawing keep their memory, and the tables
    // their items: every item of a complete pair is written again below.
    PuntosEtapa p = std::move(c.p);
    std::vector<AccionPar> acciones = std::move(c.acciones);
    std::vector<qsizetype> filas = std::move(c.filaEtiqueta);
    std::vector<qint32> renglones = std::move(c.RenglonesNota);
    c = CartaArcoIris{};
    c.p = std::move(p);
    c.acciones = std::move(acciones);
    c.filaEtiqueta = std::move(filas);
    c.RenglonesNota = std::move(renglones);
    c.zonas = ZonasDe(lsl, usl);
    const qint64 valores = f.size() - f.nulos;
    c.paresIniciados = qint32((valores + 1) / 2);
    c.incompleto = valores % 2 == 1;
    c.pares = qint32(valores / 2);
    if (valores == 0) {
        c.p.Dimensiona(-1, -1);
        c.acciones.clear();
        c.filaEtiqueta.clear();
        c.RenglonesNota.clear();
        return;
    }
    c.p.ValoresPunto.DimensionaSinBorrar(c.pares, 2);
    c.p.PosicionesPunto.Dimensiona(c.pares, 2);
    c.p.AlarmasEtapa.DimensionaSinBorrar(c.pares, 2);
    c.acciones.resize(size_t(c.pares) + 1);
    c.filaEtiqueta.resize(size_t(c.pares) + 1);
    c.acciones[0] = AccionPar{};
    c.filaEtiqueta[0] = -1;
    std::fill(c.p.ValoresPunto.fila(0), c.p.ValoresPunto.fila(0) + 3, 0.0);
    std::fill(c.p.AlarmasEtapa.fila(0), c.p.AlarmasEtapa.fila(0) + 3, 0);
    if (f.nulos > 0)
        PasadaPares<true>(f, c);
    else
        PasadaPares<false>(f, c);

    // Notes, per reading (k counts the readings from 1): only the few rows
    // with a log book are looked at.
    c.RenglonesNota.assign(size_t(valores) + 1, 0);
    if (notas)
        FilasConNota(f, 0, f.size() - 1, [&](qsizetype i, qint64 k) {
            if (!NotaBitacoraColumna(f.BITACORA[size_t(i)], columna).isEmpty())
                c.RenglonesNota[size_t(k)] = f.N[size_t(i)];
        });

    if (c.pares > 4) {
        for (qint64 s = std::max<qint64>(1, valores - 9); s <= valores; ++s)
            if (c.RenglonesNota[size_t(s)] != 0) {
                c.Holgura = vb::CInt(0.1 * c.pares);
                break;
            }
    }
    if (c.pares > 0) {
        c.maximo = std::max(c.maximo, std::max(c.zonas.L, c.zonas.U));
        c.minimo = std::min(c.minimo, std::min(c.zonas.L, c.zonas.U));
    }
}

} // namespace vt
