#include "charts/CartaGrupo.h"

#include "charts/FilasConNota.h"
#include "charts/NotasBitacora.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "platform/vb/Convert.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Subgroups per block of the ranking pass, readings per block of the
// horizontal pass: fewer cost a thread more than they save.
constexpr size_t kSubgruposPorBloque = 4096;
constexpr size_t kLecturasPorBloque = 32768;

// What a block of subgroups found. Blocks combine in their order: the
// counts add, and the highest and lowest keep the first of equal values,
// as one pass does.
struct ParteGrupo {
    double maximo = -1E38, minimo = 1E38, cambioMax = 0, cambioMin = 0;
    std::vector<qint32> cuentas;  // 4 roles x (n + 1) members
};

// The subgroups' means and mean changes, kept for the two sums the chart
// adds up in subgroup order once the blocks are done. The event loop's
// thread keeps them between drawings.
struct Sumandos {
    std::vector<double> medias, cambios;
    // The horizontal subgroups' members gathered from the readings, and
    // the row each one closed at.
    std::vector<double> miembros;
    std::vector<qsizetype> filas;
};
Sumandos& SumandosDelHilo()
{
    static thread_local Sumandos s;
    return s;
}

// Builds the chart from complete subgroups: sized first, then ranked in
// blocks, then summed up in subgroup order.
class ConstructorGrupo {
public:
    ConstructorGrupo(CartaGrupo& c, const FilasCarta& f, const OpcionesGrupo& o)
        : c_(c), f_(f), o_(o), ceros_(size_t(o.n) + 1, 0), conNota_(f.conBitacora.begin())
    {
    }

    // Sizes the tables for `subgrupos` subgroups of `valores` values.
    void reserva(qint32 subgrupos, qint64 valores)
    {
        // Every item of a subgroup's row, member and row position is
        // written by the ranking: the previous drawing's tables are not
        // cleared first. The chart judges no rule, so its alarm words are
        // all 0 from the first drawing on and stay so.
        c_.p.ValoresPunto.DimensionaSinBorrar(subgrupos, 7);
        // Rows of 8 columns from row 0: the blocks write through this
        // pointer, since asking the table for a row marks it written.
        filas_ = c_.p.ValoresPunto.fila(0);
        std::fill(filas_, filas_ + 8, 0.0);
        c_.p.PosicionesPunto.Dimensiona(subgrupos, 7);
        c_.p.AlarmasEtapa.DimensionaSinBorrar(subgrupos, 7);
        for (auto& m : c_.miembro) {
            m.resize(size_t(subgrupos) + 1);
            m[0] = 0;
        }
        c_.filaSubgrupo.resize(size_t(subgrupos) + 1);
        c_.filaSubgrupo[0] = -1;
        RenglonesNotaEnCero(c_.RenglonesNota, size_t(valores) + 1);
        c_.completos = subgrupos;
        Sumandos& s = sumandos_;
        s.medias.resize(size_t(subgrupos) + 1);
        s.cambios.resize(size_t(subgrupos) + 1);
    }

    // Only the few rows with a log book are looked at: the values come in
    // row order, so one cursor walks the rows that have one.
    void nota(qint64 k, qsizetype fila)
    {
        if (!o_.notas || fila < 0 || fila >= f_.size())
            return;
        const std::vector<qsizetype>& cb = f_.conBitacora;
        if (fila < filaNota_)
            conNota_ = std::lower_bound(cb.begin(), cb.end(), fila);
        filaNota_ = fila;
        while (conNota_ != cb.end() && *conNota_ < fila)
            ++conNota_;
        if (conNota_ == cb.end() || *conNota_ != fila)
            return;
        if (!NotaBitacoraColumna(f_.BITACORA[size_t(fila)], o_.columna).isEmpty()
            && size_t(k) < c_.RenglonesNota.size())
            c_.RenglonesNota[size_t(k)] = f_.N[size_t(fila)];
    }

    // Members 1 to n of subgroup j at m(j)[0] to m(j)[n - 1], the row of
    // its last value fila(j), for j from `desde` to `hasta`; `antes` the
    // members of subgroup desde - 1 (ignored for the first). Touches plain
    // arrays only: blocks of subgroups run at once.
    template <typename Miembros, typename Fila>
    void rankea(qint32 desde, qint32 hasta, const double* antes, Miembros&& m, Fila&& fila, ParteGrupo& p) const
    {
        const int n = o_.n;
        Sumandos& s = sumandos_;
        const qint32 alto0 = 0, bajo0 = n + 1, cmax0 = 2 * (n + 1), cmin0 = 3 * (n + 1);
        // The block's findings are kept here and written once at its end:
        // the blocks' parts lie side by side in memory.
        std::vector<qint32> porRol(4 * size_t(n + 1), 0);
        qint32* cuentas = porRol.data();
        ParteGrupo q;
        for (qint32 j = desde; j <= hasta; ++j) {
            const double* v = m(j);
            if (j == 1)
                antes = ceros_.data();
            // The ranking picks without branching (which member is highest
            // cannot be foreseen), and the members' values and changes go
            // in one loop. The first subgroup's changes are worked out
            // against nothing and left out.
            double suma = 0, alto = -1E38, bajo = 1E38;
            double sumaC = 0, cmax = -1, cmin = 1E38;
            int ma = 0, mb = 0, mmax = 0, mmin = 0;
            for (int i = 1; i <= n; ++i) {
                const double x = v[i - 1];
                suma += x;
                const bool menor = x < bajo, mayor = x > alto;
                bajo = menor ? x : bajo;
                mb = menor ? i : mb;
                alto = mayor ? x : alto;
                ma = mayor ? i : ma;
                const double d = std::abs(x - antes[i - 1]);
                sumaC += d;
                const bool cMayor = d > cmax, cMenor = d < cmin;
                cmax = cMayor ? d : cmax;
                mmax = cMayor ? i : mmax;
                cmin = cMenor ? d : cmin;
                mmin = cMenor ? i : mmin;
            }
            // Row j's columns 0 to 7; the specification limits are read
            // afterwards, outside the blocks.
            double* vp = filas_ + 8 * size_t(j);
            const double media = suma / n;
            vp[0] = 0;
            vp[1] = media;
            vp[2] = alto;
            vp[3] = bajo;
            vp[4] = vp[5] = vp[6] = vp[7] = 0;
            s.medias[size_t(j)] = media;
            q.maximo = std::max(q.maximo, alto);
            q.minimo = std::min(q.minimo, bajo);
            c_.miembro[RolAlto][size_t(j)] = ma;
            c_.miembro[RolBajo][size_t(j)] = mb;
            ++cuentas[alto0 + ma];
            ++cuentas[bajo0 + mb];
            if (j > 1) {
                vp[4] = cmax;
                vp[5] = cmin;
                c_.miembro[RolCambioMax][size_t(j)] = mmax;
                c_.miembro[RolCambioMin][size_t(j)] = mmin;
                ++cuentas[cmax0 + mmax];
                ++cuentas[cmin0 + mmin];
                s.cambios[size_t(j)] = sumaC / n;
            } else {
                c_.miembro[RolCambioMax][size_t(j)] = 0;
                c_.miembro[RolCambioMin][size_t(j)] = 0;
            }
            q.cambioMax = std::max(q.cambioMax, vp[4]);
            q.cambioMin = std::min(q.cambioMin, vp[5]);
            c_.filaSubgrupo[size_t(j)] = fila(j);
            antes = v;
        }
        q.cuentas = std::move(porRol);
        p = std::move(q);
    }

    // The blocks' findings in block order, the sums in subgroup order, the
    // specification limits at each subgroup's date, the most frequent
    // members and the notes' margin.
    void termina(const std::vector<ParteGrupo>& partes, qint64 valoresLeidos)
    {
        const qint32 k = c_.completos;
        const int n = o_.n;
        std::array<std::vector<qint32>, 4> cuentas;
        for (auto& v : cuentas)
            v.assign(size_t(n) + 1, 0);
        for (const ParteGrupo& p : partes) {
            c_.maximo = std::max(c_.maximo, p.maximo);
            c_.minimo = std::min(c_.minimo, p.minimo);
            c_.cambioMax = std::max(c_.cambioMax, p.cambioMax);
            c_.cambioMin = std::min(c_.cambioMin, p.cambioMin);
            for (int r = 0; r < 4; ++r)
                for (int i = 0; i <= n; ++i)
                    cuentas[size_t(r)][size_t(i)] += p.cuentas[r * (n + 1) + i];
        }
        const Sumandos& s = sumandos_;
        double sumaMedias = 0, sumaCambios = 0;
        for (qint32 j = 1; j <= k; ++j) {
            sumaMedias += s.medias[size_t(j)];
            if (j > 1)
                sumaCambios += s.cambios[size_t(j)];
        }
        if (o_.especEn)
            for (qint32 j = 1; j <= k; ++j) {
                const qsizetype fila = c_.filaSubgrupo[size_t(j)];
                if (fila >= 0 && fila < f_.size()) {
                    const auto e = o_.especEn(f_.FECHA[size_t(fila)]);
                    double* vp = c_.p.ValoresPunto.fila(j);
                    vp[6] = e[0];
                    vp[7] = e[1];
                }
            }
        c_.RenglonesNota.resize(size_t(valoresLeidos) + 1);
        if (k > 0) {
            c_.mediaGeneral = sumaMedias / k;
            c_.cambioMedio = sumaCambios / k;
        }
        for (int r = 0; r < 4; ++r) {
            MiembroFrecuente& fr = c_.frecuente[size_t(r)];
            for (int i = 1; i <= n; ++i)
                if (cuentas[size_t(r)][size_t(i)] > fr.cuenta) {
                    fr.cuenta = cuentas[size_t(r)][size_t(i)];
                    fr.miembro = i;
                }
            const qint32 base = r < 2 ? k : k - 1;
            fr.parte = base > 0 ? double(fr.cuenta) / base : 0;
        }
        if (k > 4) {
            for (qint64 v = std::max<qint64>(1, valoresLeidos - 5 * n + 1); v <= valoresLeidos; ++v)
                if (size_t(v) < c_.RenglonesNota.size() && c_.RenglonesNota[size_t(v)] != 0) {
                    c_.Holgura = vb::CInt(0.1 * k);
                    break;
                }
        }
    }

private:
    CartaGrupo& c_;
    const FilasCarta& f_;
    const OpcionesGrupo& o_;
    std::vector<double> ceros_;
    Sumandos& sumandos_ = SumandosDelHilo();
    double* filas_ = nullptr;  // ValoresPunto's row 0
    std::vector<qsizetype>::const_iterator conNota_;
    qsizetype filaNota_ = -1;
};

// Ranks subgroups 1 to `subgrupos` in blocks, members and rows as rankea
// takes them; the blocks' findings in `partes`.
template <typename Miembros, typename Fila>
void RankeaEnBloques(const ConstructorGrupo& b, qint32 subgrupos, Miembros m, Fila fila, std::vector<ParteGrupo>& partes)
{
    partes.resize(BloquesPara(size_t(subgrupos), kSubgruposPorBloque));
    EnBloques(size_t(subgrupos), kSubgruposPorBloque, [&](size_t k, size_t desde, size_t hasta) {
        const qint32 j0 = qint32(desde) + 1;
        b.rankea(j0, qint32(hasta), j0 > 1 ? m(j0 - 1) : nullptr, m, fila, partes[k]);
    });
}

// Clears `c` for a new drawing; its arrays keep their memory.
void Reinicia(CartaGrupo& c, int n)
{
    PuntosEtapa p = std::move(c.p);
    std::array<std::vector<int>, 4> miembro = std::move(c.miembro);
    std::vector<qint32> notas = std::move(c.RenglonesNota);
    std::vector<qsizetype> filas = std::move(c.filaSubgrupo);
    c = CartaGrupo{};
    c.p = std::move(p);
    c.miembro = std::move(miembro);
    c.RenglonesNota = std::move(notas);
    c.filaSubgrupo = std::move(filas);
    c.n = n;
    // Below two members nothing is built: no table.
    if (n < 2)
        c.p.Dimensiona(-1, -1);
}

} // namespace

CartaGrupo CalculaGrupoVertical(const FilasCarta& f, const OpcionesGrupo& o)
{
    CartaGrupo c;
    CalculaGrupoVertical(f, o, c);
    return c;
}

void CalculaGrupoVertical(const FilasCarta& f, const OpcionesGrupo& o, CartaGrupo& c)
{
    Reinicia(c, o.n);
    if (o.n < 2)
        return;
    const int n = o.n;
    const qint64 valores = f.size() - f.nulos;
    c.iniciados = qint32((valores + n - 1) / n);
    c.incompleto = valores % n != 0;
    const qint32 subgrupos = qint32(valores / n);
    ConstructorGrupo b(c, f, o);
    b.reserva(subgrupos, valores);
    std::vector<ParteGrupo> partes;
    if (f.nulos == 0) {
        // Every row a value: a subgroup is n consecutive rows, read in place.
        const double* v = f.valor.data();
        RankeaEnBloques(
            b, subgrupos, [v, n](qint32 j) { return v + qsizetype(j - 1) * n; },
            [n](qint32 j) { return qsizetype(j) * n - 1; }, partes);
    } else {
        // A Null takes no place: the values are gathered first, with the
        // row each subgroup closes at.
        std::vector<double> miembros(size_t(subgrupos) * size_t(n));
        qsizetype tomados = 0;
        qint32 j = 0;
        for (qsizetype i = 0; i < f.size() && j < subgrupos; ++i) {
            if (f.nulo[size_t(i)])
                continue;
            miembros[size_t(tomados++)] = f.valor[size_t(i)];
            if (tomados % n == 0)
                c.filaSubgrupo[size_t(++j)] = i;
        }
        const double* v = miembros.data();
        const qsizetype* filas = c.filaSubgrupo.data();
        RankeaEnBloques(
            b, subgrupos, [v, n](qint32 j) { return v + qsizetype(j - 1) * n; },
            [filas](qint32 j) { return filas[j]; }, partes);
    }
    // The notes of every value, the incomplete subgroup's too (k counts
    // the values from 1): only the rows with a log book are looked at.
    if (o.notas)
        FilasConNota(f, 0, f.size() - 1, [&b](qsizetype i, qint64 k) { b.nota(k, i); });
    b.termina(partes, valores);
}

CartaGrupo CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f,
                                  const OpcionesGrupo& o)
{
    CartaGrupo c;
    CalculaGrupoHorizontal(lecturas, f, o, c);
    return c;
}

namespace {

// What a block of readings found: its rows are those that start in it
// (a row begins where N changes), read to their end even past the block.
struct BloqueLecturas {
    size_t primera = 0;  // the first reading of the block's first row
    qint32 subgrupos = 0;
    qint64 valores = 0;  // readings with a value at a place 1 to n
};

// The first reading at or after i that begins a row.
size_t InicioDeFila(const std::vector<LecturaGrupo>& l, size_t i)
{
    while (i > 0 && i < l.size() && l[i].N == l[i - 1].N)
        ++i;
    return std::min(i, l.size());
}

} // namespace

void CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f, const OpcionesGrupo& o,
                            CartaGrupo& c)
{
    Reinicia(c, o.n);
    if (o.n < 2)
        return;
    const int n = o.n;
    // A subgroup is a row with every place 1 to n holding a value (the
    // last one read at a place before the row is complete). Blocks of
    // readings gather their rows' subgroups at once, each from a place no
    // earlier block's can reach (a subgroup takes n readings), with the
    // row of the reading that completed it.
    const size_t total = lecturas.size();
    const size_t huecos = total / size_t(n);
    Sumandos& s = SumandosDelHilo();
    std::vector<double>& miembros = s.miembros;
    std::vector<qsizetype>& filas = s.filas;
    miembros.resize(huecos * size_t(n) + 1);
    filas.resize(huecos + 1);
    const size_t bloques = BloquesPara(total, kLecturasPorBloque);
    std::vector<BloqueLecturas> bl(bloques);
    EnBloques(total, kLecturasPorBloque, [&](size_t k, size_t desde, size_t hasta) {
        BloqueLecturas& b = bl[k];
        b.primera = InicioDeFila(lecturas, desde);
        const size_t fin = InicioDeFila(lecturas, hasta);
        const size_t hueco0 = b.primera / size_t(n);
        std::vector<double> fila(size_t(n), 0);
        std::vector<size_t> visto(size_t(n) + 1, 0);  // the row each place last had a value in
        size_t numero = 0;
        int presentes = 0;
        // Counted here and written once at the block's end: the blocks'
        // counts lie side by side in memory.
        qint32 subgrupos = 0;
        qint64 valores = 0;
        for (size_t i = b.primera; i < fin; ++i) {
            const LecturaGrupo& l = lecturas[i];
            if (i == b.primera || l.N != lecturas[i - 1].N) {
                presentes = 0;
                ++numero;
            }
            if (!l.valor || l.lugar < 1 || l.lugar > n)
                continue;
            ++valores;
            if (presentes == n)
                continue;  // the row's subgroup is taken: nothing later in it counts
            fila[size_t(l.lugar) - 1] = *l.valor;
            if (visto[size_t(l.lugar)] != numero) {
                visto[size_t(l.lugar)] = numero;
                if (++presentes == n) {
                    const size_t h = hueco0 + size_t(subgrupos++);
                    double* m = miembros.data() + h * size_t(n);
                    for (int x = 0; x < n; ++x)
                        m[x] = fila[size_t(x)];
                    filas[h] = l.fila;
                }
            }
        }
        b.subgrupos = subgrupos;
        b.valores = valores;
    });
    qint32 subgrupos = 0;
    qint64 valores = 0;
    for (const BloqueLecturas& b : bl) {
        subgrupos += b.subgrupos;
        valores += b.valores;
    }
    ConstructorGrupo b(c, f, o);
    b.reserva(subgrupos, valores);
    // The same blocks rank their subgroups: block k's first is subgroup
    // primero[k], compared with the last of the nearest earlier block that
    // has one.
    std::vector<qint32> primero(bloques + 1, 1);
    std::vector<const double*> antes(bloques, nullptr);
    const double* ultimo = nullptr;
    for (size_t k = 0; k < bloques; ++k) {
        primero[k + 1] = primero[k] + bl[k].subgrupos;
        antes[k] = ultimo;
        if (bl[k].subgrupos > 0)
            ultimo = miembros.data() + (bl[k].primera / size_t(n) + size_t(bl[k].subgrupos) - 1) * size_t(n);
    }
    std::vector<ParteGrupo> partes(bloques);
    EnBloques(total, kLecturasPorBloque, [&](size_t k, size_t, size_t) {
        const qint32 j0 = primero[k];
        const double* v = miembros.data() + bl[k].primera / size_t(n) * size_t(n);
        const qsizetype* fl = filas.data() + bl[k].primera / size_t(n);
        b.rankea(
            j0, primero[k + 1] - 1, antes[k], [v, j0, n](qint32 j) { return v + size_t(j - j0) * size_t(n); },
            [fl, j0](qint32 j) { return fl[j - j0]; }, partes[k]);
    });
    // The notes of every reading with a value at a place (k counts them
    // from 1): only the rows with a log book are looked at.
    if (o.notas && !f.conBitacora.empty()) {
        qint64 k = 0;
        for (const LecturaGrupo& l : lecturas)
            if (l.valor && l.lugar >= 1 && l.lugar <= n)
                b.nota(++k, l.fila);
    }
    c.iniciados = c.completos;
    b.termina(partes, valores);
}

} // namespace vt
