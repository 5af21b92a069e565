#include "charts/CartaGrupo.h"

#include "charts/FilasConNota.h"
#include "charts/NotasBitacora.h"
#include "core/Estadistica.h"
#include "platform/vb/Convert.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Builds the chart from complete subgroups handed in one by one.
class ConstructorGrupo {
public:
    ConstructorGrupo(CartaGrupo& c, const FilasCarta& f, const OpcionesGrupo& o)
        : c_(c), f_(f), o_(o), ceros_(size_t(o.n) + 1, 0), previo_(ceros_.data()), cuentas_{}, conNota_(f.conBitacora.begin())
    {
        for (auto& v : cuentas_)
            v.assign(size_t(o.n) + 1, 0);
    }

    // Sizes the tables for at most `subgrupos` subgroups of `valores`
    // values; termina() trims them to the subgroups built.
    void reserva(qint32 subgrupos, qint64 valores)
    {
        // Every item of a subgroup's row, member and row position is
        // written by subgrupo(): the previous drawing's tables are not
        // cleared first. The chart judges no rule, so its alarm words are
        // all 0 from the first drawing on and stay so.
        c_.p.ValoresPunto.DimensionaSinBorrar(subgrupos, 7);
        std::fill(c_.p.ValoresPunto.fila(0), c_.p.ValoresPunto.fila(0) + 8, 0.0);
        c_.p.AlarmasEtapa.DimensionaSinBorrar(subgrupos, 7);
        for (auto& m : c_.miembro) {
            m.resize(size_t(subgrupos) + 1);
            m[0] = 0;
        }
        c_.filaSubgrupo.resize(size_t(subgrupos) + 1);
        c_.filaSubgrupo[0] = -1;
        c_.RenglonesNota.assign(size_t(valores) + 1, 0);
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

    // Members 1 to n at m[0] to m[n - 1], left as they are until the next
    // subgroup has been taken (the changes are measured against them);
    // `fila` the row of the last value.
    void subgrupo(const double* m, qsizetype fila)
    {
        const int n = o_.n;
        const qint32 j = ++c_.completos;
        // The ranking picks without branching (which member is highest
        // cannot be foreseen), and the members' values and changes go in
        // one loop. The first subgroup's changes are worked out against
        // nothing and left out.
        double suma = 0, alto = -1E38, bajo = 1E38;
        double sumaC = 0, cmax = -1, cmin = 1E38;
        int ma = 0, mb = 0, mmax = 0, mmin = 0;
        const double* antes = previo_;
        for (int i = 1; i <= n; ++i) {
            const double v = m[i - 1];
            suma += v;
            const bool menor = v < bajo, mayor = v > alto;
            bajo = menor ? v : bajo;
            mb = menor ? i : mb;
            alto = mayor ? v : alto;
            ma = mayor ? i : ma;
            const double d = std::abs(v - antes[i - 1]);
            sumaC += d;
            const bool cMayor = d > cmax, cMenor = d < cmin;
            cmax = cMayor ? d : cmax;
            mmax = cMayor ? i : mmax;
            cmin = cMenor ? d : cmin;
            mmin = cMenor ? i : mmin;
        }
        // Row j's columns 0 to 7.
        double* vp = c_.p.ValoresPunto.fila(j);
        vp[0] = 0;
        vp[1] = suma / n;
        vp[2] = alto;
        vp[3] = bajo;
        vp[4] = vp[5] = vp[6] = vp[7] = 0;
        if (o_.especEn && fila >= 0 && fila < f_.size()) {
            const auto e = o_.especEn(f_.FECHA[size_t(fila)]);
            vp[6] = e[0];
            vp[7] = e[1];
        }
        sumaMedias_ += suma / n;
        c_.maximo = std::max(c_.maximo, alto);
        c_.minimo = std::min(c_.minimo, bajo);
        marca(RolAlto, j, ma);
        marca(RolBajo, j, mb);
        if (j > 1) {
            vp[4] = cmax;
            vp[5] = cmin;
            marca(RolCambioMax, j, mmax);
            marca(RolCambioMin, j, mmin);
            sumaCambios_ += sumaC / n;
        }
        c_.cambioMax = std::max(c_.cambioMax, vp[4]);
        c_.cambioMin = std::min(c_.cambioMin, vp[5]);
        previo_ = m;
        c_.filaSubgrupo[size_t(j)] = fila;
    }

    void termina(qint64 valoresLeidos)
    {
        const qint32 k = c_.completos;
        c_.p.ValoresPunto.DimensionaSinBorrar(k, 7);
        c_.p.PosicionesPunto.Dimensiona(k, 7);
        c_.p.AlarmasEtapa.DimensionaSinBorrar(k, 7);
        for (auto& m : c_.miembro)
            m.resize(size_t(k) + 1);
        c_.filaSubgrupo.resize(size_t(k) + 1);
        c_.RenglonesNota.resize(size_t(valoresLeidos) + 1);
        if (k > 0) {
            c_.mediaGeneral = sumaMedias_ / k;
            c_.cambioMedio = sumaCambios_ / k;
        }
        for (int r = 0; r < 4; ++r) {
            MiembroFrecuente& fr = c_.frecuente[size_t(r)];
            for (int i = 1; i <= o_.n; ++i)
                if (cuentas_[size_t(r)][size_t(i)] > fr.cuenta) {
                    fr.cuenta = cuentas_[size_t(r)][size_t(i)];
                    fr.miembro = i;
                }
            const qint32 base = r < 2 ? k : k - 1;
            fr.parte = base > 0 ? double(fr.cuenta) / base : 0;
        }
        if (k > 4) {
            for (qint64 s = std::max<qint64>(1, valoresLeidos - 5 * o_.n + 1); s <= valoresLeidos; ++s)
                if (size_t(s) < c_.RenglonesNota.size() && c_.RenglonesNota[size_t(s)] != 0) {
                    c_.Holgura = vb::CInt(0.1 * k);
                    break;
                }
        }
    }

private:
    void marca(RolMiembro r, qint32 j, int m)
    {
        c_.miembro[size_t(r)][size_t(j)] = m;
        ++cuentas_[size_t(r)][size_t(m)];
    }

    CartaGrupo& c_;
    const FilasCarta& f_;
    const OpcionesGrupo& o_;
    std::vector<double> ceros_;
    const double* previo_;  // the last subgroup's members
    std::array<std::vector<qint32>, 4> cuentas_;
    double sumaMedias_ = 0, sumaCambios_ = 0;
    std::vector<qsizetype>::const_iterator conNota_;
    qsizetype filaNota_ = -1;
};

// Two member arrays taken in turn: one is filled while the other holds the
// last subgroup's members, which its changes are measured against. A
// subgroup writes every place before it is taken.
struct MiembrosAlternos {
    explicit MiembrosAlternos(int n) : a(size_t(n) + 1, 0), b(size_t(n) + 1, 0), actual(a.data()) {}
    void alterna() { actual = actual == a.data() ? b.data() : a.data(); }
    std::vector<double> a, b;
    double* actual;
};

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
    ConstructorGrupo b(c, f, o);
    b.reserva(qint32(valores / n), valores);
    const qint32 subgrupos = qint32(valores / n);
    if (f.nulos == 0) {
        // Every row a value: a subgroup is n consecutive rows, read in place.
        for (qint32 j = 0; j < subgrupos; ++j) {
            const qsizetype fin = qsizetype(j + 1) * n - 1;
            b.subgrupo(f.valor.data() + fin - n + 1, fin);
        }
    } else {
        MiembrosAlternos m(n);
        int lugar = 0;
        for (qsizetype i = 0; i < f.size(); ++i) {
            if (f.nulo[size_t(i)])
                continue;
            m.actual[++lugar] = f.valor[size_t(i)];
            if (lugar == n) {
                b.subgrupo(m.actual + 1, i);
                m.alterna();
                lugar = 0;
            }
        }
    }
    // The notes of every value, the incomplete subgroup's too (k counts
    // the values from 1): only the rows with a log book are looked at.
    if (o.notas)
        FilasConNota(f, 0, f.size() - 1, [&b](qsizetype i, qint64 k) { b.nota(k, i); });
    b.termina(valores);
}

CartaGrupo CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f,
                                  const OpcionesGrupo& o)
{
    CartaGrupo c;
    CalculaGrupoHorizontal(lecturas, f, o, c);
    return c;
}

void CalculaGrupoHorizontal(const std::vector<LecturaGrupo>& lecturas, const FilasCarta& f, const OpcionesGrupo& o,
                            CartaGrupo& c)
{
    Reinicia(c, o.n);
    if (o.n < 2)
        return;
    const int n = o.n;
    // A subgroup is a row with every place 1 to n holding a value. The
    // tables are sized for the most the readings can make, then trimmed.
    ConstructorGrupo b(c, f, o);
    b.reserva(qint32(lecturas.size() / size_t(n)), qint64(lecturas.size()));
    MiembrosAlternos m(n);
    // The row each place last had a value in: a place counts once a row.
    std::vector<size_t> visto(size_t(n) + 1, 0);
    size_t fila = 0;  // the current row's number, from 1
    int presentes = 0;
    qint64 k = 0;
    const bool notas = o.notas && !f.conBitacora.empty();
    for (size_t i = 0; i < lecturas.size(); ++i) {
        const LecturaGrupo& l = lecturas[i];
        if (i == 0 || l.N != lecturas[i - 1].N) {
            presentes = 0;
            ++fila;
        }
        if (!l.valor || l.lugar < 1 || l.lugar > n)
            continue;
        ++k;
        if (notas)
            b.nota(k, l.fila);
        m.actual[l.lugar] = *l.valor;
        if (visto[size_t(l.lugar)] != fila) {
            visto[size_t(l.lugar)] = fila;
            if (++presentes == n) {
                b.subgrupo(m.actual + 1, l.fila);
                m.alterna();
            }
        }
    }
    c.iniciados = c.completos;
    b.termina(k);
}

} // namespace vt
