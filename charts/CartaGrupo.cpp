#include "charts/CartaGrupo.h"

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
        : c_(c), f_(f), o_(o), previo_(size_t(o.n) + 1, 0), cuentas_{}, conNota_(f.conBitacora.begin())
    {
        for (auto& v : cuentas_)
            v.assign(size_t(o.n) + 1, 0);
    }

    void reserva(qint32 subgrupos, qint64 valores)
    {
        // Every value of a subgroup's row is written by subgrupo(): the
        // previous drawing's table is not cleared first.
        c_.p.ValoresPunto.DimensionaSinBorrar(subgrupos, 7);
        if (subgrupos >= 0)
            std::fill(c_.p.ValoresPunto.fila(0), c_.p.ValoresPunto.fila(0) + 8, 0.0);
        c_.p.PosicionesPunto.Dimensiona(subgrupos, 7);
        c_.p.AlarmasEtapa.Dimensiona(subgrupos, 7);
        for (auto& m : c_.miembro)
            m.assign(size_t(subgrupos) + 1, 0);
        c_.filaSubgrupo.assign(size_t(subgrupos) + 1, -1);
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

    // Members 1 to n in `m` (index 0 unused); `fila` the row of the last value.
    void subgrupo(const std::vector<double>& m, qsizetype fila)
    {
        const int n = o_.n;
        const qint32 j = ++c_.completos;
        double suma = 0, alto = -1E38, bajo = 1E38;
        int ma = 0, mb = 0;
        for (int i = 1; i <= n; ++i) {
            const double v = m[size_t(i)];
            suma += v;
            if (v < bajo) {
                bajo = v;
                mb = i;
            }
            if (v > alto) {
                alto = v;
                ma = i;
            }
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
            double cmax = -1, cmin = 1E38, sumaC = 0;
            int mmax = 0, mmin = 0;
            for (int i = 1; i <= n; ++i) {
                const double d = std::abs(m[size_t(i)] - previo_[size_t(i)]);
                sumaC += d;
                if (d > cmax) {
                    cmax = d;
                    mmax = i;
                }
                if (d < cmin) {
                    cmin = d;
                    mmin = i;
                }
            }
            vp[4] = cmax;
            vp[5] = cmin;
            marca(RolCambioMax, j, mmax);
            marca(RolCambioMin, j, mmin);
            sumaCambios_ += sumaC / n;
        }
        c_.cambioMax = std::max(c_.cambioMax, vp[4]);
        c_.cambioMin = std::min(c_.cambioMin, vp[5]);
        std::copy(m.begin(), m.end(), previo_.begin());
        c_.filaSubgrupo[size_t(j)] = fila;
    }

    void termina(qint64 valoresLeidos)
    {
        c_.p.NumeraPosiciones();
        const qint32 k = c_.completos;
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
    std::vector<double> previo_;
    std::array<std::vector<qint32>, 4> cuentas_;
    double sumaMedias_ = 0, sumaCambios_ = 0;
    std::vector<qsizetype>::const_iterator conNota_;
    qsizetype filaNota_ = -1;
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
    c.p.Dimensiona(-1, -1);
    c.n = n;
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
    const qint64 valores = f.size() - f.nulos;
    c.iniciados = qint32((valores + o.n - 1) / o.n);
    c.incompleto = valores % o.n != 0;
    ConstructorGrupo b(c, f, o);
    b.reserva(qint32(valores / o.n), valores);
    std::vector<double> m(size_t(o.n) + 1, 0);
    const bool notas = o.notas && !f.conBitacora.empty();
    qint64 k = 0;
    int lugar = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f.nulos > 0 && f.nulo[size_t(i)])
            continue;
        ++k;
        if (notas)
            b.nota(k, i);
        m[size_t(++lugar)] = f.valor[size_t(i)];
        if (lugar == o.n) {
            b.subgrupo(m, i);
            lugar = 0;
        }
    }
    b.termina(k);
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
    // A subgroup is a row with every place 1 to n holding a value.
    qint64 valores = 0;
    qint32 completos = 0;
    {
        std::vector<bool> tiene(size_t(o.n) + 1, false);
        int presentes = 0;
        for (size_t i = 0; i < lecturas.size(); ++i) {
            const LecturaGrupo& l = lecturas[i];
            if (i > 0 && l.N != lecturas[i - 1].N) {
                presentes = 0;
                std::fill(tiene.begin(), tiene.end(), false);
            }
            if (!l.valor || l.lugar < 1 || l.lugar > o.n)
                continue;
            ++valores;
            if (!tiene[size_t(l.lugar)]) {
                tiene[size_t(l.lugar)] = true;
                if (++presentes == o.n)
                    ++completos;
            }
        }
    }
    c.iniciados = completos;
    ConstructorGrupo b(c, f, o);
    b.reserva(completos, valores);
    std::vector<double> m(size_t(o.n) + 1, 0);
    std::vector<bool> tiene(size_t(o.n) + 1, false);
    int presentes = 0;
    qint64 k = 0;
    qsizetype ultimaFila = -1;
    const bool notas = o.notas && !f.conBitacora.empty();
    for (size_t i = 0; i < lecturas.size(); ++i) {
        const LecturaGrupo& l = lecturas[i];
        if (i > 0 && l.N != lecturas[i - 1].N) {
            presentes = 0;
            std::fill(tiene.begin(), tiene.end(), false);
        }
        if (!l.valor || l.lugar < 1 || l.lugar > o.n)
            continue;
        ++k;
        if (notas)
            b.nota(k, l.fila);
        m[size_t(l.lugar)] = *l.valor;
        ultimaFila = l.fila;
        if (!tiene[size_t(l.lugar)]) {
            tiene[size_t(l.lugar)] = true;
            if (++presentes == o.n)
                b.subgrupo(m, ultimaFila);
        }
    }
    b.termina(k);
}

} // namespace vt
