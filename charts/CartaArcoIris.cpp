#include "charts/CartaArcoIris.h"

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

void CalculaArcoIris(const FilasCarta& f, double lsl, double usl, const QString& columna, bool notas,
                     CartaArcoIris& c)
{
    // The arrays of the previous drawing keep their memory.
    PuntosEtapa p = std::move(c.p);
    std::vector<AccionPar> acciones = std::move(c.acciones);
    std::vector<qsizetype> filas = std::move(c.filaEtiqueta);
    std::vector<qint32> renglones = std::move(c.RenglonesNota);
    c = CartaArcoIris{};
    c.p = std::move(p);
    c.acciones = std::move(acciones);
    c.filaEtiqueta = std::move(filas);
    c.RenglonesNota = std::move(renglones);
    c.p.Dimensiona(-1, -1);
    c.acciones.clear();
    c.filaEtiqueta.clear();
    c.RenglonesNota.clear();
    c.zonas = ZonasDe(lsl, usl);
    const qint64 valores = f.size() - f.nulos;
    c.paresIniciados = qint32((valores + 1) / 2);
    c.incompleto = valores % 2 == 1;
    c.pares = qint32(valores / 2);
    if (valores == 0)
        return;
    // Every item of a complete pair is written below: the previous
    // drawing's arrays are not cleared first.
    c.p.ValoresPunto.DimensionaSinBorrar(c.pares, 2);
    c.p.PosicionesPunto.Dimensiona(c.pares, 2);
    c.p.AlarmasEtapa.DimensionaSinBorrar(c.pares, 2);
    c.acciones.resize(size_t(c.pares) + 1);
    c.filaEtiqueta.resize(size_t(c.pares) + 1);
    c.RenglonesNota.assign(size_t(valores) + 1, 0);
    c.acciones[0] = AccionPar{};
    c.filaEtiqueta[0] = -1;
    std::fill(c.p.ValoresPunto.fila(0), c.p.ValoresPunto.fila(0) + 3, 0.0);
    std::fill(c.p.AlarmasEtapa.fila(0), c.p.AlarmasEtapa.fila(0) + 3, 0);
    double* valoresPar = c.p.ValoresPunto.fila(0);  // (p, k) at [3 p + k]
    qint32* codigos = c.p.AlarmasEtapa.fila(0);

    qint64 k = 0;
    double alta = -1E38, baja = 1E38;
    // Only the few rows with a log book are looked at for notes.
    auto conNota = f.conBitacora.begin();
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f.nulos > 0 && f.nulo[size_t(i)])
            continue;
        const double v = f.valor[size_t(i)];
        ++k;
        while (conNota != f.conBitacora.end() && *conNota < i)
            ++conNota;
        if (notas && conNota != f.conBitacora.end() && *conNota == i
            && !NotaBitacoraColumna(f.BITACORA[size_t(i)], columna).isEmpty())
            c.RenglonesNota[size_t(k)] = f.N[size_t(i)];
        alta = std::max(alta, v);
        baja = std::min(baja, v);
        if (k % 2 != 0)
            continue;
        const qint32 par = qint32(k / 2);
        valoresPar[3 * size_t(par)] = 0;
        valoresPar[3 * size_t(par) + 1] = alta;
        valoresPar[3 * size_t(par) + 2] = baja;
        c.maximo = std::max(c.maximo, alta);
        c.minimo = std::min(c.minimo, baja);
        const AccionPar a = RainbowAction(ZonaLectura(alta, c.zonas), ZonaLectura(baja, c.zonas));
        c.acciones[size_t(par)] = a;
        codigos[3 * size_t(par)] = 0;
        codigos[3 * size_t(par) + 1] = a.codigo;
        codigos[3 * size_t(par) + 2] = 0;
        c.filaEtiqueta[size_t(par)] = std::max<qsizetype>(0, i - 1);
        alta = -1E38;
        baja = 1E38;
    }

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
