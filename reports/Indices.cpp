/*
 * Builds a compliance report: the percentage of critical tests within limits, per product and
 * period. HabiliProc runs one Indice for each selected format; for each product, Formato has
 * Maquina add the machines' sheets into one TablaProducto, then LineaProducto turns it into
 * percentages and running totals, which Pie prints. Counts up to June 2006 can come from a text
 * file instead of the sheets, so Maquina and LineaProducto must apply the same cut-off.
 * TonelajeIndicesProc supplies the tonnage shares that weight the products in the last total.
 */
#include "reports/Indices.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/Idioma.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/selection/SeleccionDatos.h"
#include "core/stats/Estadistica.h"
#include "platform/LayerError.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "reports/HojaCliente.h"
#include "reports/ReporteAmbito.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace vt {

namespace {

const QString kTonelaje = QStringLiteral("TONELAJE");

// The last day whose periods take the legacy file's half year.
double FinLegado() { return vb::DateSerial(2006, 6, 30); }
// Must stay the day after FinLegado: a gap would lose a day's rows and an overlap would count them
// twice.
double InicioSinLegado() { return vb::DateSerial(2006, 7, 1); }

// A count of the legacy file, read as Input # reads a number.
double Cuenta(const QString& texto)
{
    const double v = vb::Val(texto);
    return std::isfinite(v) ? v : 0;
}

// One product's counts by period and column (column 0 unused), all its
// machines together.
struct TablaProducto {
    // Both vectors are flat, one row of columnas + 1 cells per period, with row 0 unused as well.
    // With 3 columns, period 2 and column 1 fall at 2 * 4 + 1 = 9. Since i() depends on columnas,
    // reinicia must run before any cell is used.
    int columnas = 0;
    std::vector<double> pruebas, fuera;
    void reinicia(int periodos, int n)
    {
        columnas = n;
        pruebas.assign(std::size_t(periodos + 1) * std::size_t(n + 1), 0.0);
        fuera.assign(pruebas.size(), 0.0);
    }
    std::size_t i(int p, int c) const { return std::size_t(p) * std::size_t(columnas + 1) + std::size_t(c); }
};

// A column counted on a sheet: its kind, limit sides and the log marks that
// take a value of it out.
struct ColumnaCritica {
    int c = 0;          // characteristic index
    int campo = -1;     // field of the rows
    QChar tipo;         // V, A or D
    QChar lados;
    QString marcaRA, marcaME;
};

// The characteristics a sheet counts: kinds V, A and D of criticality 3 or
// more in its set-up.
bool EsCritica(const RegCaracteristica& r)
{
    // Only the first letter of the kind counts, in either case. An empty kind matches none of the
    // three and so is not critical.
    const QString t = vb::UCase(vb::Left(r.TipoAnalisis, 1));
    return (t == QLatin1String("V") || t == QLatin1String("A") || t == QLatin1String("D")) && r.Criticidad >= 3;
}

// The CaractSelec text of the critical columns: every column's item, the
// others' first two characters overwritten with "NO".
QString SeleccionCritica(const ArregloCaracteristicas& car)
{
    QString s = CamposSeleccion(car, QString());
    for (int k = 1; k < int(car.size()); ++k) {
        if (EsCritica(car[k]))
            continue;
        // The leading "_" and closing "?" keep key AB from matching the start of ABC. Overwriting
        // two characters turns "_ABC?" into "NOBC?", so the text keeps its length and the other
        // items stay where they are.
        const QString item = u'_' + car[k].ClaveCar + u'?';
        const qsizetype at = s.indexOf(item);
        if (at >= 0)
            s.replace(at, 2, QStringLiteral("NO"));
    }
    return s;
}

// Whether a value is out by the kind, the limit sides and the limits used.
bool Fuera(const ColumnaCritica& col, const QString& texto, double valor, double inf, double sup, bool especificacion)
{
    // A defect has no limits: its text fails when it begins with "R", in either case.
    if (col.tipo == u'D')
        return vb::UCase(vb::Left(texto, 1)) == QLatin1String("R");
    // Control limits apply on both sides whatever the column's limit sides say; these matter only
    // for specification limits. A value equal to a limit is in: with limits 5 and 10, 10 passes,
    // while 10.1 is out for "B" and "S" but not for "I". With any other letter no value is out of
    // specification.
    if (!especificacion)
        return inf > valor || sup < valor;
    if (col.lados == u'B')
        return inf > valor || sup < valor;
    if (col.lados == u'S')
        return sup < valor;
    if (col.lados == u'I')
        return inf > valor;
    return false;
}

// Holds references to the context, the tonnage and the report, so all three must outlive it. The
// totals and notes belong to one format, and Formato resets them before it reads any sheet.
class Indice {
public:
    Indice(const ContextoCliente& c, const TonelajeIndices& t, ReporteCliente& r) : c_(c), ton_(t), r_(r) {}

    // One format's body.
    void Formato(const FormatoCliente& f);

private:
    void Cabeza(const FormatoCliente& f);
    // Counts one machine's sheet into the product's table; true when some
    // period had values.
    bool Maquina(const FormatoCliente& f, const QString& producto, const QString& maquina, TablaProducto& t);
    void LineaProducto(const QString& producto, const QString& descripcion, const TablaProducto& t);
    void Pie();

    const ContextoCliente& c_;
    const TonelajeIndices& ton_;
    ReporteCliente& r_;
    QString legado_;       // the format's legacy file, empty without one
    // Indexed by period, with index 0 unused: tests, tests out of limits, and the sum of each
    // product's index times its tonnage share.
    std::vector<double> totalPruebas_, totalNoConf_, ponderado_;
    // Log notes met while reading period 1, held back because they are printed after the footer.
    QStringList bitacora_;
};

void Indice::Cabeza(const FormatoCliente& f)
{
    r_.Linea(QStringLiteral("!"));
    r_.Linea(f.clave + u' ' + f.descripcion);
    r_.Linea(QStringLiteral("Características Críticas. "));
    r_.Linea(QString());
    r_.Linea(vb::Trim(c_.filtro));
    for (const QString& l : CabezaTablaCliente(c_, FormaIndices()))
        r_.Linea(l);
}

// The counts are added to what t already holds, so the machines of a product accumulate in it. A
// sheet that Abre passes over adds nothing and gives false.
bool Indice::Maquina(const FormatoCliente& f, const QString& producto, const QString& maquina, TablaProducto& t)
{
    bool datos = false;
    if (c_.progreso)
        c_.progreso(LangText(23, 0) + QStringLiteral(".. ") + vb::Trim(f.clave) + u'\\' + maquina + u'\\' + producto);
    HojaCliente h(f.clave, maquina, producto, f.caracteristicas, c_.idioma, true);
    const ArregloCaracteristicas& car = h.hoja.caracteristicas;
    const HistEspecificacionesT& hist = h.hoja.hist;
    if (h.Abre()) {
        for (int p = 1; p <= c_.periodos; ++p) {
            if (!c_.usa(p))
                continue;
            // The legacy file already covers the days up to the cut-off, and LineaProducto adds
            // its totals under this same condition. A period from 1 January 2006 therefore reads
            // rows from 1 July only; without the shift the earlier rows would count twice.
            double desde = c_.desde[std::size_t(p)];
            if (desde <= FinLegado() && !legado_.isEmpty())
                desde = InicioSinLegado();
            if (!h.Periodo(desde, c_.hasta[std::size_t(p)], c_.base, c_.filtro))
                continue;
            Seleccion().CaractSelec = SeleccionCritica(car);
            std::vector<ColumnaCritica> cols;
            for (int k = 1; k < int(car.size()); ++k) {
                if (!EsCritica(car[k]))
                    continue;
                ColumnaCritica col;
                col.c = k;
                col.campo = h.Campo(car[k].ClaveCar);
                // The appended blank gives at(0) a character to return when the text is empty. A
                // blank side matches none of the letters in Fuera.
                col.tipo = vb::UCase(vb::Left(car[k].TipoAnalisis, 1)).append(u' ').at(0);
                col.lados = vb::UCase(vb::Left(car[k].LadosLimite, 1)).append(u' ').at(0);
                col.marcaRA = u'@' + vb::UCase(vb::Trim(car[k].ClaveCar)) + QStringLiteral(" <RA>");
                col.marcaME = u'@' + vb::UCase(vb::Trim(car[k].ClaveCar)) + QStringLiteral(" <ME>");
                // A column absent from the rows is left out here, so the loop below can read
                // col.campo without checking it again.
                if (col.campo >= 0)
                    cols.push_back(col);
            }
            const int fFecha = h.Campo(QStringLiteral("Fecha"));
            const int fBitacora = h.Campo(QStringLiteral("Bitacora"));
            const int fCodigo = h.Campo(QStringLiteral("CODIGO"));
            const int fCaduci = h.Campo(QStringLiteral("CADUCI"));
            // The limits of each column follow the rows' dates, searched
            // again only when a date leaves the history row in force.
            std::vector<CursorLimites> limites;
            // One cursor per entry of cols, in the same order, because the row loop uses the same
            // k for both.
            for (const ColumnaCritica& col : cols)
                limites.emplace_back(hist, col.c);
            // A column the rows lack reads as empty text, so the optional log, code and expiry
            // fields need no separate check.
            const auto texto = [&h](int i) {
                if (i < 0)
                    return QString();
                if (const QString* t = h.rs.text(i))
                    return *t;
                return TextoValor(h.rs.value(i));
            };
            double cuenta = 0;
            for (; !h.rs.Eof(); h.rs.MoveNext()) {
                const QString nota = texto(fBitacora);
                // Only period 1 contributes notes; a row read again by a longer period would
                // otherwise be listed more than once.
                if (p == 1 && !nota.isEmpty())
                    bitacora_ << h.hoja.descMaquina + QStringLiteral(" > ") + h.hoja.descProducto
                                     + QStringLiteral(" > ") + texto(fCodigo) + QStringLiteral(" > ")
                                     + texto(fCaduci) + QStringLiteral(" > ") + nota;
                // The router's marks begin with "@".
                const QString marcas = nota.contains(u'@') ? vb::UCase(nota) : QString();
                double fecha = 0;
                if (fFecha >= 0)
                    h.rs.dateSerial(fFecha, &fecha);
                for (std::size_t k = 0; k < cols.size(); ++k) {
                    const ColumnaCritica& col = cols[k];
                    double valor = 0;
                    QString valorTexto;
                    // The value is tried as a number, then as text, then as a variant. A null is
                    // skipped before counting, so an empty cell is neither a test nor a failure.
                    if (!h.rs.number(col.campo, &valor)) {
                        if (const QString* t = h.rs.text(col.campo)) {
                            valorTexto = *t;
                        } else {
                            const QVariant x = h.rs.value(col.campo);
                            if (x.isNull())
                                continue;
                            valorTexto = TextoValor(x);
                        }
                        // A defect value is judged by its text alone.
                        if (col.tipo != u'D')
                            valor = TextoANumero(valorTexto);
                    } else if (col.tipo == u'D') {
                        // Fuera judges a defect by its text, so one stored as a number is turned
                        // into text here.
                        valorTexto = TextoValor(valor);
                    }
                    // A marked value leaves both the tests and the failures. With key X1, a note
                    // containing "@X1 <RA>" or "@X1 <ME>" drops that column for this row, while
                    // the row's other columns still count.
                    if (!marcas.isEmpty() && (marcas.contains(col.marcaRA) || marcas.contains(col.marcaME)))
                        continue;
                    double inf = 0, sup = 0;
                    // Defects keep 0 for both limits, which Fuera does not look at for them. The
                    // others take the specification or the control pair in force at the row's
                    // date, as the context asks.
                    if (col.tipo != u'D') {
                        const LimitesVigentes& l = limites[k].en(fecha);
                        inf = c_.especificacion ? l.lie : l.lic;
                        sup = c_.especificacion ? l.lse : l.lsc;
                    }
                    // col.c comes from the sheet's characteristics but t was sized from the
                    // format's, so both lists must keep the same indices.
                    t.pruebas[t.i(p, col.c)] += 1;
                    cuenta += 1;
                    if (Fuera(col, valorTexto, valor, inf, sup, c_.especificacion))
                        t.fuera[t.i(p, col.c)] += 1;
                }
            }
            h.CierraPeriodo();
            // Counted values decide, not rows: a period whose values are all null or marked does
            // not by itself get the product a line.
            if (cuenta > 0)
                datos = true;
        }
    }
    if (c_.progreso)
        c_.progreso(QString());
    return datos;
}

// Prints one product's line and adds its figures to the format's totals, so it must run once per
// product, after all its machines are counted and before Pie.
void Indice::LineaProducto(const QString& producto, const QString& descripcion, const TablaProducto& t)
{
    const EstadoGlobal& g = Globales();
    const FormaTablaCliente& forma = FormaIndices();
    QString linea = AjustaIzquierda(producto, g.AnchoClavePro + 1) + AjustaIzquierda(descripcion, g.AnchoDescPro);
    for (int p = 1; p <= c_.periodos; ++p) {
        if (!c_.usa(p)) {
            linea += PuntoCliente(forma);
            continue;
        }
        // Starts from the file's totals when the period reaches back to the cut-off, otherwise
        // from zero, and adds the sheets' counts. With 95 of 100 conforming in the file and 2 out
        // of 50 on the sheets, it holds 143 of 150, printed as 95.33.
        TotalesLegado cuenta;
        if (c_.desde[std::size_t(p)] <= FinLegado() && !legado_.isEmpty())
            cuenta = LeeTotalesCliente(legado_, producto);
        for (int k = 1; k <= t.columnas; ++k) {
            const double n = t.pruebas[t.i(p, k)];
            if (n > 0) {
                cuenta.pruebas += n;
                cuenta.conformes += n - t.fuera[t.i(p, k)];
            }
        }
        const double indice = DivSegura(cuenta.conformes, cuenta.pruebas);
        linea += cuenta.pruebas > 0 ? AjustaDerecha(vb::Format(100 * indice, QStringLiteral("##0.00")), forma.cifra)
                                    : PuntoCliente(forma);
        // The factor is the product's share of the period's tonnage. An index of 95.33 with a
        // share of 0.4 adds 38.13 to the weighted total.
        const double factor = ton_.FactorTonelaje(producto, p);
        totalPruebas_[std::size_t(p)] += cuenta.pruebas;
        totalNoConf_[std::size_t(p)] += cuenta.pruebas - cuenta.conformes;
        ponderado_[std::size_t(p)] += 100 * indice * factor;
        // Tonnage and tests should come together, so either one without the other is announced to
        // the user. The share times the period's total, column 0, gives back the product's own
        // tonnage for the message.
        if (factor > 0 && cuenta.pruebas == 0)
            ui::MsgBox(producto + QStringLiteral(" tiene tonelaje (")
                           + vb::Format(factor * ton_.periodo.at(p, 0), QStringLiteral("#"))
                           + QStringLiteral(") en el periodo ") + vb::CStr(p) + QStringLiteral(" pero no tiene muestras."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        else if (factor == 0 && cuenta.pruebas > 0)
            ui::MsgBox(producto + QStringLiteral(" no tiene tonelaje en el periodo ") + vb::CStr(p)
                           + QStringLiteral(" pero sí tiene muestras (") + vb::CStr(cuenta.pruebas) + QStringLiteral(")."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    r_.Linea(linea);
}

void Indice::Pie()
{
    const EstadoGlobal& g = Globales();
    const FormaTablaCliente& forma = FormaIndices();
    r_.Linea(QString());
    for (const QString& l : ReglaTablaCliente(c_, forma))
        r_.Linea(l);
    // The blanks take the width of the key column, so labels stand under the descriptions and
    // figures under the product columns. Periods not in use get the same dot as on the product
    // lines.
    const auto linea = [&](const QString& etiqueta, const std::function<QString(int)>& cifra) {
        QString s = QString(g.AnchoClavePro + 1, u' ') + AjustaIzquierda(etiqueta, g.AnchoDescPro);
        for (int p = 1; p <= c_.periodos; ++p)
            s += c_.usa(p) ? cifra(p) : PuntoCliente(forma);
        r_.Linea(s);
    };
    const auto numero = [&](double v, const char* mascara) {
        return AjustaDerecha(vb::Format(v, QLatin1String(mascara)), forma.cifra);
    };
    linea(QStringLiteral("Total de Pruebas"), [&](int p) { return numero(totalPruebas_[std::size_t(p)], "########0"); });
    linea(QStringLiteral("Total No Conformidades"),
          [&](int p) { return numero(totalNoConf_[std::size_t(p)], "########0"); });
    r_.Linea(QString());
    // A period without tests has no index: "." as on the product lines, not
    // a 100.00 that would read as full compliance.
    linea(QStringLiteral("Indice Global"), [&](int p) {
        const double n = totalPruebas_[std::size_t(p)];
        return n > 0 ? numero(100 * (1 - DivSegura(totalNoConf_[std::size_t(p)], n)), "##0.00") : PuntoCliente(forma);
    });
    r_.Linea(QString());
    // Printed as accumulated, with no division, since the factors are already shares of the
    // period's total. Two products at 100 and 95 with shares 0.6 and 0.4 give 98.00.
    linea(QStringLiteral("Indice Global Ponderado"), [&](int p) { return numero(ponderado_[std::size_t(p)], "##0.00"); });
    r_.Linea(QString());
}

// Totals, notes and the legacy path are set before any product is read, because Maquina and
// LineaProducto depend on them. Entry 0 of the characteristics is not a column, hence the count
// less one.
void Indice::Formato(const FormatoCliente& f)
{
    totalPruebas_.assign(std::size_t(c_.periodos + 1), 0.0);
    totalNoConf_ = ponderado_ = totalPruebas_;
    bitacora_.clear();
    legado_ = RutaTotalesCliente(f.clave);
    Cabeza(f);
    const EstadoSeleccion& s = Seleccion();
    const int n = int(f.caracteristicas.size()) - 1;
    for (const QString& pr : ProductosDelFormato(f.clave, s.SelProductos.lista())) {
        const QString descripcion = DescripcionAmbito(QStringLiteral("PRO"), pr, c_.idioma);
        TablaProducto t;
        t.reinicia(c_.periodos, n);
        bool datos = false;
        // Maquina stands to the left of || so that it runs for each machine; the other way round,
        // the first machine with data would keep the rest from being counted.
        for (const QString& m : MaquinasDelProducto(pr, s.SelMaquinas.lista()))
            datos = Maquina(f, pr, m, t) || datos;
        if (datos)
            LineaProducto(pr, descripcion, t);
    }
    Pie();
    r_.Linea(QStringLiteral("!"));
    r_.Linea(QStringLiteral("Bitácora:"));
    for (const QString& l : bitacora_)
        r_.Linea(u' ' + l);
}

} // namespace

// Empty when there is no such file, which the callers take as having no legacy counts: periods
// then keep their own start and nothing is added.
QString RutaTotalesCliente(const QString& formato)
{
    const QString ruta =
        files::resolve(files::joinPath(Globales().CarpetaHojas, vb::Trim(formato) + QStringLiteral("ENEJUN06.TXT")));
    return QFileInfo(ruta).isFile() ? ruta : QString();
}

// Reads records of key, conforming count and test count until "FIN" or the end of the text. From
// A,90,100,B,45,50,FIN product B gets 45 of 50. Only the product asked for is put in upper case
// and trimmed, so the file's keys must already be in that form. A product not found gets zeros.
TotalesLegado TotalesClienteDeTexto(const QString& texto, const QString& producto)
{
    const QString clave = vb::UCase(vb::Trim(producto));
    vb::InputBuffer in(texto);
    try {
        while (!in.Eof()) {
            const QString k = in.InputItem();
            if (k == QLatin1String("FIN"))
                break;
            const double conformes = Cuenta(in.InputItem());
            const double pruebas = Cuenta(in.InputItem());
            if (k == clave)
                return TotalesLegado{conformes, pruebas};
        }
    } catch (const vb::VbError&) {
        // A record cut short ends the data as its end would: the product
        // was not reached.
    }
    return TotalesLegado();
}

// A file that cannot be opened gives zero counts, so the line rests on the sheets alone.
TotalesLegado LeeTotalesCliente(const QString& ruta, const QString& producto)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return TotalesLegado();
    return TotalesClienteDeTexto(cp1252::decode(f.readAll()), producto);
}

double TonelajeIndices::FactorTonelaje(const QString& familia, int p) const
{
    // Starts at 1 because entry 0 is a placeholder for the total column. The comparison is exact,
    // and the families are stored trimmed and in upper case. A product without a family gets 0.
    for (int i = 1; i < int(familias.size()); ++i)
        if (familias[i] == familia)
            return DivSegura(periodo.at(p, i), periodo.at(p, 0));
    return 0;
}

// A layer error is reported and leaves zero tonnage and no families, so FactorTonelaje gives 0 for
// every product and the compliance report can still be produced, with a weighted total of 0.
TonelajeIndices TonelajeIndicesProc(const ContextoCliente& c)
{
    TonelajeIndices t;
    t.periodo.reinicia(c.periodos, 0);
    t.familias = QStringList{QString()};
    try {
        const FormatoCliente f = LeeFormatoCliente(kTonelaje, c.idioma);
        if (!f.existe || !f.tieneColumnas()) {
            if (f.existe)
                AvisoFormatoSinColumnas(kTonelaje);
            AvisoNadaReportado();
            return t;
        }
        ArregloCaracteristicas car = f.caracteristicas;
        try {
            // Caught apart from the outer handler so that the error is reported under the name of
            // the detail step.
            SumaTonelaje(c, car, MaquinasTonelaje({kTonelaje}), true, true, t.periodo);
        } catch (const LayerError& e) {
            ErrorProcedimientoCliente(c, "TonelajeProcDeta", e);
            t.periodo.reinicia(c.periodos, 0);
            return t;
        }
        // Each tonnage column names its family in its formula: "=abc" gives "ABC". Appending in
        // column order keeps familias[k] in step with column k of periodo, which FactorTonelaje
        // relies on.
        for (int k = 1; k < int(car.size()); ++k) {
            QString formula = vb::Trim(car[k].Formula);
            if (formula.startsWith(u'='))
                formula.remove(0, 1);
            t.familias << vb::UCase(vb::Trim(formula));
        }
    } catch (const LayerError& e) {
        ErrorProcedimientoCliente(c, "TonelajeProc", e);
        t.periodo.reinicia(c.periodos, 0);
        t.familias = QStringList{QString()};
    }
    return t;
}

// Built on first use and kept until the program ends, so callers may hold the reference. Both
// column pieces are 11 characters wide, like the number before them, and must change together to
// keep the rules aligned.
const FormaTablaCliente& FormaIndices()
{
    static const FormaTablaCliente f{
        QStringLiteral("!----------------!---------------------------------------"),
        57,
        11,
        QStringLiteral("!----------"),
        QStringLiteral("!-------.--"),
        QStringLiteral("                                                             Semanal  Semanal-1    Mensual Trimestral      Anual"),
        QStringLiteral("                                                             Mensual  Mensual-1 Trimestral      Anual")};
    return f;
}

// Needs at least period 1 in the context, whose dates go into the heading. If the report does not
// open, the result is returned in its initial state.
ResultadoCliente HabiliProc(const ContextoCliente& c, const TonelajeIndices& tonelaje)
{
    ResultadoCliente res;
    ReporteCliente r;
    if (!r.Abre(c))
        return res;
    try {
        const TablaIdiomaT& t = Globales().TablaIdioma;
        r.Linea(QStringLiteral("Indices de Cumplimiento."));
        r.Linea(QStringLiteral("Semana ") + c.semana + QStringLiteral(". ") + t.text(c.idioma, 1, 10) + u' '
                + FecLang(vb::FromDate(c.desde[1])) + u' ' + t.text(c.idioma, 2, 10) + u' '
                + FecLang(vb::FromDate(c.hasta[1])) + u'.');
        r.Linea(QString());
        // The format, machine and product selections are prepared before the bodies run, since the
        // format list is read just below and the other two in Formato.
        IniciaSelFormatos(0);
        IniciaSelMaquinas(0);
        IniciaSelProductos(0);
        CuerposFormatos(Seleccion().SelFormatos.lista(), c.idioma, r, res, [&](const FormatoCliente& f) {
            // Caught per format, so a refused filter or failing query ends that format's body only
            // and its error is reported under the detail procedure's name. Each format gets a new
            // Indice, so no totals carry over.
            try {
                Indice(c, tonelaje, r).Formato(f);
            } catch (const LayerError& e) {
                ErrorProcedimientoCliente(c, "HabiliProcDeta", e);
            }
        });
    } catch (const LayerError& e) {
        ErrorProcedimientoCliente(c, "HabiliProc", e);
    }
    // Reached after a caught layer error too, so a report that was opened is still finished.
    TerminaReporteCliente(r, res);
    return res;
}

} // namespace vt
