#include "reports/Habilidad.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"

#include <algorithm>
#include <cmath>

namespace vt::rhabilid {

namespace {

constexpr int kSeccion = 37;

const QString kCuenta = QStringLiteral("#####0");
const QString kCuentaSemana = QStringLiteral("##0");
const QString kPorcentaje = QStringLiteral("###0.00");

bool Es(const QString& l, char c) { return l.size() == 1 && l[0] == QLatin1Char(c); }
bool ConLados(const QString& l) { return Es(l, 'B') || Es(l, 'I') || Es(l, 'S'); }

QString Texto(const ContextoReporte& c, int item, int seccion = kSeccion)
{
    return Globales().TablaIdioma.text(std::clamp(c.idioma, 1, 7), item, seccion);
}
// Field j (from 1) of a text of titles packed 16 characters each.
QString Campo(const QString& t, int j) { return vb::Mid(t, 16 * j - 15, 16); }

QString Celda(const QString& t) { return CeldaHTML(t); }
QString Numero(double v, const QString& formato) { return Celda(vb::Format(v, formato)); }
QString Porcentaje(double v) { return Numero(v, kPorcentaje); }

const QString kTabla = QStringLiteral("<table border=1 cellpadding=5>");
const QString kFin = QStringLiteral("</tr>");

// One characteristic's pass on one machine, and for Semanal its days.
struct Calculo {
    Fila fila;
    std::array<Fila, 8> dias;   // 1 to 7
};

Fila FilaDe(const AcumuladorCapacidad& acc, const QString& lados, const LimitesVigentes& lim, const Opciones& o)
{
    IndicesCap ic;
    acc.finish(lados, lim.lse, lim.nom, lim.lie, ic);
    Fila f;
    f.n = ic.count;
    f.media = ic.mean;
    f.sigma = SigmaDeTipo(o.tipoCpk, ic);
    f.lim = lim;
    if (ic.count > 0) {
        f.minimo = ic.min;
        f.maximo = ic.max;
    }
    return f;
}

// One characteristic's pass on one machine, taking the values as the rows
// are read.
class Pasada {
public:
    Pasada(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice, const Opciones& o,
           double desde)
        : l_(LadosDe(car)), semanal_(o.tipo == Tipo::Semanal), desde_(desde), o_(o),
          semana_(TamanoSubgrupo(car)), dias_(semanal_ ? 8 : 0, AcumuladorCapacidad(TamanoSubgrupo(car))),
          limites_(hist, indice), inferior_(LadoInferior(l_)), superior_(LadoSuperior(l_))
    {
    }
    void toma(double x, double fecha)
    {
        int d = 0;
        if (semanal_ && (d = DiaSemanal(fecha, desde_)) == 0)
            return;
        semana_.add(x);
        if (d)
            dias_[size_t(d)].add(x);
        // Each value is judged by the limits of its own date; the row shows
        // those of the last one.
        lim_ = limites_.en(fecha);
        if ((inferior_ && x < lim_.lie) || (superior_ && x > lim_.lse)) {
            ++oos_;
            ++oosDia_[size_t(d)];
        }
        if (!semanal_ && (x < lim_.lic || x > lim_.lsc))
            ++ooc_;
    }
    Calculo fin() const
    {
        Calculo r;
        r.fila = FilaDe(semana_, l_, lim_, o_);
        r.fila.oos = oos_;
        r.fila.ooc = ooc_;
        for (size_t d = 1; semanal_ && d <= 7; ++d) {
            r.dias[d] = FilaDe(dias_[d], l_, lim_, o_);
            r.dias[d].oos = oosDia_[d];
        }
        return r;
    }

private:
    QString l_;
    bool semanal_;
    double desde_;
    const Opciones& o_;
    AcumuladorCapacidad semana_;
    std::vector<AcumuladorCapacidad> dias_;
    std::array<double, 8> oosDia_{};
    CursorLimites limites_;
    LimitesVigentes lim_;
    double oos_ = 0, ooc_ = 0;
    // The sides are read once: the pass runs over every value.
    bool inferior_, superior_;
};

// Cells 1 to 7 of a row: column name, description, N, mean, n, sigma, CV.
QString Comunes(const ContextoReporte& c, const RegCaracteristica& car, const Fila& f, const Derivados& d)
{
    return Celda(vb::Trim(car.ClaveCar)) + Celda(car.Descripciones[size_t(std::clamp(c.idioma, 1, 7))])
           + Numero(f.n, kCuenta) + Numero(f.media, car.FormatoMedia) + Numero(TamanoSubgrupo(car), kCuenta)
           + Numero(f.sigma, car.FormatoMedia) + Porcentaje(d.cv);
}

QString FilaCps(const ContextoReporte& c, const Opciones& o, const RegCaracteristica& car, const Fila& f,
                const QString& apertura)
{
    const QString l = LadosDe(car);
    const Derivados d = DerivaFila(f, l);
    QString s = apertura + Comunes(c, car, f, d);
    if (Es(l, 'N'))
        return s + CeldasVacias(1) + kFin;
    if (!ConLados(l))
        return s + kFin;
    const QString& v = car.FormatoValor;
    s += LadoInferior(l) ? Numero(f.lim.lie, v) : CeldasVacias(1);
    s += Numero(f.lim.nom, v);
    s += LadoSuperior(l) ? Numero(f.lim.lse, v) : CeldasVacias(1);
    s += Es(l, 'B') ? SacaCP(d.cp, kPorcentaje, o.tipoCpk) : CeldasVacias(1);
    s += SacaCP(d.cpk, kPorcentaje, o.tipoCpk);
    s += LadoInferior(l) ? Porcentaje(100 * d.bajo) : CeldasVacias(1);
    s += LadoSuperior(l) ? Porcentaje(100 * d.sobre) : CeldasVacias(1);
    s += Porcentaje(100 * ((LadoInferior(l) ? d.bajo : 0) + (LadoSuperior(l) ? d.sobre : 0)));
    return s + kFin;
}

QString FilaCumple(const ContextoReporte& c, const Opciones& o, const RegCaracteristica& car, const Fila& f,
                   const QString& apertura, const Derivados& d)
{
    const QString l = LadosDe(car);
    QString s = apertura + Comunes(c, car, f, d);
    if (Es(l, 'N'))
        return s + CeldasVacias(1) + kFin;
    if (ConLados(l)) {
        const QString& v = car.FormatoValor;
        s += LadoInferior(l) ? Numero(f.lim.lie, v) : CeldasVacias(1);
        s += LadoSuperior(l) ? Numero(f.lim.lse, v) : CeldasVacias(1);
        s += Numero(f.lim.lic, car.FormatoMedia) + Numero(f.lim.lsc, car.FormatoMedia);
        s += Numero(f.minimo, v) + Numero(f.maximo, v);
    }
    s += Porcentaje(d.enControl) + Porcentaje(d.enEspecificacion - d.enControl)
         + Porcentaje(100 - d.enEspecificacion) + Porcentaje(d.esperado) + SacaCP(d.cpk, kPorcentaje, o.tipoCpk);
    return s + kFin;
}

// The Cumple summary: the shares and Cpk weighted by N over the rows of
// one table with limit sides B, I or S.
struct Resumen {
    double n = 0, control = 0, especificacion = 0, esperado = 0, cpk = 0;
    void suma(const Fila& f, const Derivados& d)
    {
        n += f.n;
        control += d.enControl * f.n;
        especificacion += d.enEspecificacion * f.n;
        esperado += d.esperado * f.n;
        cpk += d.cpk * f.n;
    }
};

QString FilaResumen(const ContextoReporte& c, const Resumen& r, double valores)
{
    const double control = DivSegura(r.control, r.n), especificacion = DivSegura(r.especificacion, r.n);
    // The weighted Cpk is never inverted, whatever the kind.
    return QStringLiteral("<tr>") + CeldasVacias(2) + Numero(valores, kCuenta) + CeldasVacias(9) + Celda(Texto(c, 13))
           + Porcentaje(control) + Porcentaje(especificacion - control) + Porcentaje(100 - especificacion)
           + Porcentaje(DivSegura(r.esperado, r.n)) + Porcentaje(DivSegura(r.cpk, r.n)) + kFin;
}

void TablaTitulo(EscritorHTML& salida, const QString& producto, const QString& maquina)
{
    salida.Marcado(kTabla);
    salida.Marcado(QStringLiteral("<tr>") + Celda(producto) + CeldasVacias(1) + Celda(maquina) + kFin);
    salida.Marcado(QStringLiteral("</table>"));
}

void HeadA2(const ContextoReporte& c, const Opciones& o, EscritorHTML& salida, const QString& producto,
            const QString& maquina)
{
    salida.Marcado(QStringLiteral("<p></p>"));
    const bool tabla = o.tipo == Tipo::CpsTabla;
    if (!tabla)
        TablaTitulo(salida, producto, maquina);
    salida.Marcado(kTabla);
    const QString t = Texto(c, 14);
    QString s = QStringLiteral("<tr>") + CeldasVacias(1);
    if (tabla)
        s += Celda(Texto(c, 19, 0)) + CeldasVacias(1) + Celda(Texto(c, 18, 0)) + CeldasVacias(1);
    for (int j = 1; j <= 9; ++j)
        s += Celda(Campo(t, j));
    s += Celda(o.tipoCpk) + Celda(o.tipoCpk + u'k');
    for (int j = 12; j <= 14; ++j)
        s += Celda(Campo(t, j));
    salida.Marcado(s + kFin);
}

void HeadB2(const ContextoReporte& c, const Opciones& o, EscritorHTML& salida, const QString& producto,
            const QString& maquina)
{
    TablaTitulo(salida, producto, maquina);
    salida.Marcado(kTabla);
    const QString t = Texto(c, 17);
    QString s = QStringLiteral("<tr>") + CeldasVacias(1);
    for (int j = 1; j <= 16; ++j)
        s += Celda(Campo(t, j));
    salida.Marcado(s + Celda(o.tipoCpk + u'k') + kFin);
}

void HeadC2(const ContextoReporte& c, EscritorHTML& salida, const QString& producto, const QString& maquina)
{
    TablaTitulo(salida, producto, maquina);
    salida.Marcado(kTabla);
    QString s = QStringLiteral("<tr>") + Celda(Texto(c, 20)) + CeldasVacias(1);
    for (int d = 0; d < 7; ++d)
        s += Celda(Texto(c, 4 + vb::Weekday(c.desde + d)));
    const QString t = Texto(c, 12);
    for (int j = 1; j <= 8; ++j)
        s += Celda(Campo(t, j));
    salida.Marcado(s + kFin);
}

void FilasSemanal(const ContextoReporte& c, const RegCaracteristica& car, const Calculo& k, EscritorHTML& salida)
{
    const QString l = LadosDe(car);
    const QString& est = car.FormatoMedia;
    const Derivados d = DerivaFila(k.fila, l);
    QString s = QStringLiteral("<tr class=alt>") + CeldaHTML(vb::Trim(car.ClaveCar), QStringLiteral("class=left"))
                + Celda(QStringLiteral("X"));
    for (size_t i = 1; i <= 7; ++i)
        s += Numero(k.dias[i].media, est);
    s += Numero(k.fila.media, est) + Numero(TamanoSubgrupo(car), kCuenta) + Numero(k.fila.sigma, est) + Porcentaje(d.cv);
    s += Es(l, 'N') ? CeldasVacias(1) : Porcentaje(d.enEspecificacion) + Porcentaje(d.esperado);
    salida.Marcado(s + Numero(k.fila.n, kCuentaSemana) + Numero(k.fila.oos, kCuentaSemana) + kFin);
    s = QStringLiteral("<tr>")
        + CeldaHTML(car.Descripciones[size_t(std::clamp(c.idioma, 1, 7))], QStringLiteral("class=right"))
        + Celda(QStringLiteral("S"));
    for (size_t i = 1; i <= 7; ++i)
        s += Numero(k.dias[i].sigma, est);
    salida.Marcado(s + kFin);
    s = QStringLiteral("<tr>") + CeldaHTML(car.Unidad, QStringLiteral("class=right")) + Celda(QStringLiteral("%"));
    for (size_t i = 1; i <= 7; ++i)
        s += Porcentaje(100 * (1 - DivSegura(k.dias[i].oos, k.dias[i].n)));
    salida.Marcado(s + kFin);
    salida.Marcado(QStringLiteral("<tr></tr>"));
}

// One table of Cp's, Cp's Tabla or Cumple: a machine's or the product
// total's rows of the characteristics with at least the minimum count.
struct Renglon {
    const RegCaracteristica* car;
    Fila fila;
};

void EscribeTabla(const ContextoReporte& c, const Opciones& o, EscritorHTML& salida, const QStringList& textos,
                  const std::vector<Renglon>& renglones, double valores)
{
    // textos: product code, product description, machine code, machine description.
    const QString producto = textos[0] + QStringLiteral("  ") + textos[1];
    const QString maquina = textos[2] + QStringLiteral("  ") + textos[3];
    const bool cumple = o.tipo == Tipo::Cumple;
    if (cumple)
        HeadB2(c, o, salida, producto, maquina);
    else if (o.tipo == Tipo::Cps)
        HeadA2(c, o, salida, producto, maquina);
    QString cabeza;
    if (o.tipo == Tipo::CpsTabla)
        for (const QString& t : textos)
            cabeza += Celda(t);
    Resumen r;
    int escritas = 0;
    for (const Renglon& x : renglones) {
        if (x.fila.n < o.minimo)
            continue;
        ++escritas;
        const QString apertura = (escritas % 2 ? QStringLiteral("<tr class=alt>") : QStringLiteral("<tr>")) + cabeza;
        if (!cumple) {
            salida.Marcado(FilaCps(c, o, *x.car, x.fila, apertura));
            continue;
        }
        const QString l = LadosDe(*x.car);
        const Derivados d = DerivaFila(x.fila, l);
        salida.Marcado(FilaCumple(c, o, *x.car, x.fila, apertura, d));
        if (ConLados(l))
            r.suma(x.fila, d);
    }
    if (cumple)
        salida.Marcado(FilaResumen(c, r, valores));
    if (o.tipo != Tipo::CpsTabla)
        salida.Marcado(QStringLiteral("</table>"));
}

// The product's sums over its machines with values, per characteristic.
struct Total {
    double n = 0;
    double media = 0, sigma = 0;
    std::array<double, 6> lim{};
    double oos = 0, ooc = 0, minimo = 1e38, maximo = -1e38;
};

struct Producto {
    QString descripcion;
    int maquinas = 0;                 // with values
    double valores = 0;               // N(0, 0)
    ArregloCaracteristicas car;       // the last machine's set-up
    QList<int> elegidas;              // and its characteristics read
    std::vector<Total> totales;       // by characteristic index
};

void SumaAlTotal(Total& t, const Fila& f)
{
    t.n += f.n;
    t.media += f.media * f.n;
    t.sigma += f.sigma * f.n;
    const double l[6] = {f.lim.lie, f.lim.nom, f.lim.lse, f.lim.lic, f.lim.lc, f.lim.lsc};
    for (size_t i = 0; i < 6; ++i)
        t.lim[i] += l[i] * f.n;
    t.oos += f.oos;
    t.ooc += f.ooc;
    t.minimo = std::min(t.minimo, f.minimo);
    t.maximo = std::max(t.maximo, f.maximo);
}

Fila FilaDelTotal(const Total& t)
{
    Fila f;
    f.n = t.n;
    f.media = DivSegura(t.media, t.n);
    f.sigma = DivSegura(t.sigma, t.n);
    f.lim = {DivSegura(t.lim[0], t.n), DivSegura(t.lim[1], t.n), DivSegura(t.lim[2], t.n),
             DivSegura(t.lim[3], t.n), DivSegura(t.lim[4], t.n), DivSegura(t.lim[5], t.n)};
    f.oos = t.oos;
    f.ooc = t.ooc;
    f.minimo = t.minimo;
    f.maximo = t.maximo;
    return f;
}

} // namespace

Derivados DerivaFila(const Fila& f, const QString& lados)
{
    const QString l = vb::UCase(vb::Trim(lados));
    Derivados d;
    d.cv = 100 * DivSegura(f.sigma, f.media);
    double zU = 0, zL = 0;
    IndicesDeSigma(l, f.lim.lse, f.lim.lie, f.media, f.sigma, d.cp, d.cpk, zU, zL);
    d.cpu = DivSegura(f.lim.lse - f.media, f.sigma);
    d.cpl = DivSegura(f.media - f.lim.lie, f.sigma);
    AreasNormal(d.cpl, d.cpu, d.dentro, d.bajo, d.sobre);
    d.enControl = 100 * (1 - DivSegura(f.ooc, f.n));
    d.enEspecificacion = 100 * (1 - DivSegura(f.oos, f.n));
    d.esperado = Es(l, 'B') ? 100 * d.dentro : Es(l, 'I') ? 100 - 100 * d.bajo : Es(l, 'S') ? 100 - 100 * d.sobre : 0;
    return d;
}

double SigmaDeTipo(const QString& tipoCpk, const IndicesCap& ic)
{
    const QString t = vb::UCase(vb::Trim(tipoCpk));
    if (t == QLatin1String("PP") || t == QLatin1String("1/PP") || t == QLatin1String("CM"))
        return ic.sdN1;
    if (t == QLatin1String("CP") || t == QLatin1String("1/CP"))
        return ic.sdR;
    if (t == QLatin1String("CPM"))
        return ic.sdT;
    return 0;
}

int DiaSemanal(double fecha, double desde)
{
    // The whole days elapsed, so that a value at the start is on day 1 and
    // each whole-day boundary opens the next day.
    const double dias = std::floor(fecha - desde);
    return dias >= 0 && dias < 7 ? int(dias) + 1 : 0;
}

QString SacaCP(double valor, const QString& formato, const QString& tipoCpk)
{
    const QString t = vb::UCase(vb::Trim(tipoCpk));
    if (t == QLatin1String("1/CP") || t == QLatin1String("1/PP"))
        return std::fabs(valor) > 1e-6 ? Numero(1 / valor, formato) : CeldasVacias(1);
    return Numero(valor, formato);
}

void HabiliProcDeta(const ContextoReporte& c, const Opciones& o, const QString& formato,
                    const QString& descripcion, const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida)
{
    const bool tabla = o.tipo == Tipo::CpsTabla;
    const bool semanal = o.tipo == Tipo::Semanal;
    Producto p;
    try {
        EscribeTablaFormato(c, formato, descripcion, salida);
        if (tabla)
            HeadA2(c, o, salida, QString(), QString());
        const auto hoja = [&](HojaAmbito& h) {
            p.descripcion = h.descProducto;
            QList<int> l;
            const ArregloCaracteristicas& car = h.caracteristicas;
            std::vector<Pasada> pasadas;
            // Each value goes to its characteristic's pass as it is read:
            // the values of a million rows are never held.
            const auto valor = [&](qsizetype k, double x, double fecha) {
                if (pasadas.empty())
                    for (int i : l)
                        pasadas.emplace_back(car[i], h.hist, i, o, c.desde);
                pasadas[size_t(k)].toma(x, fecha);
            };
            if (!RecorreValoresMedidos(c, h, l, valor) || pasadas.empty())
                return;
            std::vector<Calculo> calculos;
            double total = 0;
            for (const Pasada& x : pasadas) {
                calculos.push_back(x.fin());
                total += calculos.back().fila.n;
            }
            if (total <= 0)
                return;
            ++p.maquinas;
            p.car = car;
            p.elegidas = l;
            p.totales.resize(std::max(p.totales.size(), size_t(car.size())));
            if (semanal) {
                HeadC2(c, salida, h.producto + QStringLiteral("  ") + h.descProducto,
                       h.maquina + QStringLiteral("  ") + h.descMaquina);
                for (qsizetype k = 0; k < l.size(); ++k)
                    if (calculos[size_t(k)].fila.n >= o.minimo)
                        FilasSemanal(c, car[l[k]], calculos[size_t(k)], salida);
                salida.Marcado(QStringLiteral("</table>"));
                return;
            }
            std::vector<Renglon> renglones;
            for (qsizetype k = 0; k < l.size(); ++k) {
                renglones.push_back({&car[l[k]], calculos[size_t(k)].fila});
                SumaAlTotal(p.totales[size_t(l[k])], calculos[size_t(k)].fila);
            }
            p.valores += total;
            EscribeTabla(c, o, salida, {h.producto, h.descProducto, h.maquina, h.descMaquina}, renglones, total);
        };
        const auto finProducto = [&](const QString& producto) {
            // The product over its machines, when two or more had values.
            if (!semanal && p.maquinas >= 2) {
                std::vector<Renglon> renglones;
                for (int i : p.elegidas)
                    renglones.push_back({&p.car[i], FilaDelTotal(p.totales[size_t(i)])});
                EscribeTabla(c, o, salida, {producto, p.descripcion, LangText(3, 36), LangText(4, 36)}, renglones,
                             p.valores);
            }
            p = Producto();
        };
        RecorreHojas(c, formato, caracteristicas, hoja, finProducto);
        if (tabla)
            salida.Marcado(QStringLiteral("</table>"));
    } catch (const LayerError& e) {
        if (c.progreso)
            c.progreso(QString());
        ReportError(c.ventana + QStringLiteral(". HabiliProcDeta."), ToErrorInfo(e), QString(), ui::Icon::Critical);
    }
}

ResultadoReporte HabiliProc(const ContextoReporte& c, const Opciones& o)
{
    return EscribeReporteAmbito(c, QStringLiteral("HabiliProc"), false,
                                [o](const ContextoReporte& ctx, const QString& formato, const QString& descripcion,
                                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida) {
                                    HabiliProcDeta(ctx, o, formato, descripcion, caracteristicas, salida);
                                });
}

} // namespace vt::rhabilid
