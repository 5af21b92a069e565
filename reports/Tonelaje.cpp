#include "reports/Tonelaje.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "core/stats/Estadistica.h"
#include "platform/LayerError.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "reports/HojaCliente.h"
#include "reports/ReporteAmbito.h"

namespace vt {

namespace {

const QString kTonelaje = QStringLiteral("TONELAJE");

// A tonnage cell: a positive sum with three decimals, anything else the dot.
QString Cifra(double v, bool conCero)
{
    if (v > 0 || conCero)
        return AjustaDerecha(vb::Format(v, QStringLiteral("##0.000")), FormaTonelaje().cifra);
    return PuntoCliente(FormaTonelaje());
}

// The body of the format: its head, one line per column and the total.
void TonelajeProcDeta(const ContextoCliente& c, const FormatoCliente& f, ReporteCliente& r)
{
    r.Linea(QStringLiteral("!"));
    r.Linea(f.clave + u' ' + f.descripcion);
    r.Linea(QString());
    r.Linea(vb::Trim(c.filtro));
    for (const QString& l : CabezaTablaCliente(c, FormaTonelaje()))
        r.Linea(l);
    const QStringList maquinas = MaquinasTonelaje(Seleccion().SelMaquinas.lista());
    ArregloCaracteristicas car = f.caracteristicas;
    TablaTonelaje t;
    t.reinicia(c.periodos, int(car.size()) - 1);
    bool sumado = false;
    try {
        SumaTonelaje(c, car, maquinas, false, false, t);
        sumado = true;
    } catch (const LayerError& e) {
        ErrorProcedimientoCliente(c, "TonelajeProcDeta", e);
    }
    if (!sumado)
        return;
    if (!maquinas.isEmpty()) {
        for (int k = 1; k < int(car.size()); ++k) {
            QString linea = AjustaIzquierda(car[k].ClaveCar, 10) + AjustaIzquierda(car[k].Descripciones[1], 42);
            for (int p = 1; p <= c.periodos; ++p)
                linea += c.usa(p) ? Cifra(t.at(p, k), false) : PuntoCliente(FormaTonelaje());
            r.Linea(linea);
        }
    }
    r.Linea(QString());
    for (const QString& l : ReglaTablaCliente(c, FormaTonelaje()))
        r.Linea(l);
    QString total = QString(17, u' ') + AjustaIzquierda(QStringLiteral("Total "), 35);
    if (!maquinas.isEmpty())
        for (int p = 1; p <= c.periodos; ++p)
            total += c.usa(p) ? Cifra(t.at(p, 0), true) : PuntoCliente(FormaTonelaje());
    r.Linea(total);
}

} // namespace

void TablaTonelaje::reinicia(int periodos, int columnas)
{
    periodos_ = std::max(periodos, 0);
    columnas_ = std::max(columnas, 0);
    v_.assign(std::size_t(periodos_ + 1) * std::size_t(columnas_ + 1), 0.0);
}

double TablaTonelaje::at(int p, int c) const
{
    if (p < 0 || p > periodos_ || c < 0 || c > columnas_)
        return 0;
    return v_[std::size_t(p) * std::size_t(columnas_ + 1) + std::size_t(c)];
}

void TablaTonelaje::suma(int p, int c, double v)
{
    if (p < 0 || p > periodos_ || c < 0 || c > columnas_)
        return;
    v_[std::size_t(p) * std::size_t(columnas_ + 1) + std::size_t(c)] += v;
}

const FormaTablaCliente& FormaTonelaje()
{
    static const FormaTablaCliente f{
        QStringLiteral("!---------!-----------------------------------------"),
        52,
        12,
        QStringLiteral("!-----------"),
        QStringLiteral("!-------.---"),
        QStringLiteral("                                                         Semanal   Semanal-1     Mensual  Trimestral       Anual"),
        QStringLiteral("                                                         Mensual   Mensual-1  Trimestral       Anual")};
    return f;
}

QStringList MaquinasTonelaje(const QStringList& maquinas) { return MaquinasDelProducto(kTonelaje, maquinas); }

void SumaTonelaje(const ContextoCliente& c, ArregloCaracteristicas& car, const QStringList& maquinas,
                  bool avisaHistoria, bool todas, TablaTonelaje& t)
{
    t.reinicia(c.periodos, int(car.size()) - 1);
    for (const QString& m : maquinas) {
        if (c.progreso)
            c.progreso(LangText(23, 0) + QStringLiteral(".. ") + kTonelaje + u'\\' + m + u'\\' + kTonelaje);
        HojaCliente h(kTonelaje, m, kTonelaje, car, c.idioma, avisaHistoria);
        car = h.hoja.caracteristicas;
        if (h.Abre()) {
            for (int p = 1; p <= c.periodos; ++p) {
                if (!c.usa(p))
                    continue;
                if (!h.Periodo(c.desde[std::size_t(p)], c.hasta[std::size_t(p)], BaseFecha::Fabricacion, c.filtro,
                               todas))
                    continue;
                Seleccion().CaractSelec = CamposSeleccion(car, QString());
                QList<QPair<int, int>> campos;  // column of the format, field of the rows
                for (int k = 1; k < int(car.size()); ++k)
                    if (const int i = h.Campo(car[k].ClaveCar); i >= 0)
                        campos.append({k, i});
                for (; !h.rs.Eof(); h.rs.MoveNext()) {
                    for (const auto& [k, i] : campos) {
                        double v = 0;
                        if (!h.rs.number(i, &v)) {
                            const QVariant x = h.rs.value(i);
                            if (x.isNull())
                                continue;
                            v = TextoANumero(TextoValor(x));
                        }
                        t.suma(p, k, v);
                        t.suma(p, 0, v);
                    }
                }
                h.CierraPeriodo();
            }
        }
        if (c.progreso)
            c.progreso(QString());
    }
}

ResultadoCliente TonelajeProc(const ContextoCliente& c)
{
    ResultadoCliente res;
    ReporteCliente r;
    if (!r.Abre(c))
        return res;
    try {
        r.Linea(LineaTituloCliente(c, QStringLiteral("Reporte de Tonelaje.  ")));
        r.Linea(QString());
        EstadoSeleccion& s = Seleccion();
        s.SelFormatos.asigna({kTonelaje});
        s.SelMaquinas.asigna({kTonelaje});
        CuerposFormatos(s.SelFormatos.lista(), c.idioma, r, res,
                        [&](const FormatoCliente& f) { TonelajeProcDeta(c, f, r); });
    } catch (const LayerError& e) {
        ErrorProcedimientoCliente(c, "TonelajeProc", e);
    }
    TerminaReporteCliente(r, res);
    return res;
}

} // namespace vt
