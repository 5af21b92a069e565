/*
 * Writes a database listing, laid out by a report definition, as an HTML file. InfGenera hands the
 * request to a Listador, whose Ejecuta reads the definition, probes the source for field types,
 * builds the query and then writes head, titles, rows and totals. That order matters: the probed
 * types choose the format of the columns and tell ArmaConsulta how to read the typed range. A
 * variant can replace the definition, connection, condition, order and head, and can switch on the
 * compliance report's totals. A layer error on the way discards the output and shows the path or
 * query then in hand.
 */
#include "reports/InfGenera.h"

#include "reports/DefinicionReporte.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "reports/ReporteHTML.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace vt {

namespace {

// The type the probe gives an "SPC" column.
constexpr int kTipoEspacios = 10;
// Least time between two progress messages, so a fast listing sends about ten a second at most.
constexpr qint64 kIntervaloProgresoMs = 100;

// Relies on the number types having consecutive codes, from SmallInt to Currency. Date must stay
// outside the range, because Celdas asks for numbers first and would never reach its date branch.
bool EsNumero(int tipo)
{
    return tipo >= db::adtype::SmallInt && tipo <= db::adtype::Currency;
}

// The format of a number type.
QString MascaraTipo(int tipo)
{
    // The masks that come out are "##,##0" for the integers, "##,###,###,##0" for Single,
    // "###,###,##0.00" for Double and "##,###,##0.000" for Currency. Other types get
    // "###,###,##0", which is not used on their cells.
    switch (tipo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
        return Mascara(0, 6);
    case db::adtype::Single:
        return Mascara(0, 14);
    case db::adtype::Double:
        return Mascara(2, 14);
    case db::adtype::Currency:
        return Mascara(3, 14);
    default:
        return Mascara(0, 11);
    }
}

// The comparisons FiltroCond accepts. They go into the query as text, since an operator cannot be
// bound as a value, so this list is what limits them.
const QStringList& Comparaciones()
{
    static const QStringList c{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                               QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    return c;
}

// A number as a SQL literal, for the texts that show a condition.
QString LiteralNumero(double v)
{
    return QString::number(v, 'g', 15);  // Qt form: a SQL literal is the same in every locale
}

// Splits the serial into its day and its fraction, as FechaSQL takes them apart: 36526.75 gives
// day 36526 and 0.75, that is 18:00. The result serves the readable text; the query itself binds
// the date.
QString LiteralFecha(double fecha)
{
    const double dia = vb::Int(fecha);
    return FechaSQL(Globales().TipoBD, dia, fecha - dia);
}

// A typed date: the date it reads as, 13 when it is none.
double FechaTecleada(const QString& texto)
{
    return vb::CDate(vb::Trim(texto));
}

// The position of a field of the rows; the layer's field-not-found error
// for a name they lack.
int IndiceCampo(const db::Recordset& rs, const QString& nombre)
{
    // Names compare without regard to case, and the first match wins when two fields share a name.
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    rs.field(nombre);
    return -1;
}

// A cell of a text, escaped, added to the line being built.
void AgregaCelda(QString& out, QStringView texto)
{
    out += u"<td>";
    AgregaEscapado(out, texto);
    out += u"</td>";
}

// The cell of AjustaIzquierda(texto, n), cut or padded in the line itself:
// a LEFT$ column makes one for each row of the listing.
void AgregaCeldaIzquierda(QString& out, QStringView texto, int n)
{
    out += u"<td>";
    if (n > 0) {
        // The cut comes before the escaping, so that n counts characters of the text and not the
        // letters of an entity such as &amp;.
        const QStringView corte = texto.left(n);
        AgregaEscapado(out, corte);
        // The padding is measured on the cut text, not on what was added to the line, which
        // escaping may have made longer. With n = 5, "AB" gets three blanks and "ABCDEFG" becomes
        // "ABCDE" with none.
        out.resize(out.size() + (n - corte.size()), u' ');
    }
    out += u"</td>";
}

// One column of the definition as a run reads it.
struct Columna {
    ColumnaDefinicion def;
    ColumnaDefinicion::Tipo tipo = ColumnaDefinicion::Tipo::Campo;
    QString campo;
    int indice = -1;       // in the listing's rows
    // kTipoEspacios marks a column that reads no field; Registros then leaves its index at -1.
    int tipoDato = kTipoEspacios;
    int cuenta = 0;        // the "SPC" cells or the "LEFT$" width
    QString mascara;       // of a number type
    bool acumula = false;  // has a total kind the run adds up
    bool pondera = false;  // "WA@nReal"
};

// Running totals of one level: one value per column, and the compliance
// report's weight sum.
struct Totales {
    std::vector<double> suma;
    double peso = 0;
    explicit Totales(size_t n = 0) : suma(n, 0.0) {}
    void agrega(const Totales& o)
    {
        // Both sides must have the same number of columns. LeeDefinicion sizes the two levels from
        // the same list.
        for (size_t i = 0; i < suma.size(); ++i)
            suma[i] += o.suma[i];
        peso += o.peso;
    }
    // Sets the sums to zero but keeps their number, so the next group can add by column index at
    // once.
    void limpia()
    {
        std::fill(suma.begin(), suma.end(), 0.0);
        peso = 0;
    }
};

// Where the failure of a run happened, for the error box.
struct FalloListado {
    ErrorInfo error;
    QString donde;
};

// One run of one listing. It keeps references to the request and the progress function and a bare
// pointer to the variant, so all three must outlive it. InfGenera makes a new one for each call,
// which is why the totals and the clock need no reset between runs.
class Listador {
public:
    Listador(const PeticionListado& p, const ProgresoListado& progreso, const VarianteListado* v)
        : p_(p), progreso_(progreso), v_(v)
    {
    }

    bool Ejecuta(const QString& salida);

private:
    void LeeDefinicion();
    void Sonda(db::Conexion& con);
    void Cabeza(const ConsultaListado& q);
    void Registros(db::Recordset& rs);
    void Celdas(db::Recordset& rs, int renglon, QString& out) const;
    QStringView VistaClave(db::Recordset& rs, int columna, QString& copia) const;
    QString CeldasTotales(const Totales& t, int renglon) const;
    void Acumula(db::Recordset& rs);
    QString TextoCampo(db::Recordset& rs, const Columna& c) const;
    QString ClaveGrupo(db::Recordset& rs, int columna) const;
    void Progreso(db::Recordset& rs);
    QString CeldaTotal(const Totales& t, size_t i) const;

    const PeticionListado& p_;
    const ProgresoListado& progreso_;
    // Null for a plain listing, whose query is then built from the request.
    const VarianteListado* v_;
    bool cumplimiento() const { return v_ && v_->cumplimiento; }

    DefinicionReporte def_;
    std::vector<Columna> cols_;
    int renglones_ = 0;
    // Type of the field the listing is ordered by. Sonda sets it just for plain listings, as a
    // variant brings its condition ready made.
    int tipoOrden_ = db::adtype::VarWChar;
    EscritorHTML out_;
    // The path or query being worked on, set ahead of each step that can fail so that the error
    // box shows the right one.
    QString donde_;
    // The totals of the current group and of the whole listing. Records are added to the first
    // alone; the second grows by whole groups.
    Totales parcial_, general_;
    QElapsedTimer reloj_;
};

void Listador::LeeDefinicion()
{
    donde_ = v_ && !v_->definicion.isEmpty() ? v_->definicion : RutaDefinicionReporte(p_.reporte);
    def_ = LeeDefinicionReporte(donde_);
    renglones_ = def_.renglones();
    cols_.clear();
    for (const ColumnaDefinicion& d : def_.columnas) {
        Columna c;
        c.def = d;
        c.tipo = d.tipo();
        c.campo = d.campo();
        c.cuenta = d.cuenta();
        // The compliance report has its own total codes: "T" and those that begin with "W". Of
        // these, "WA@nReal" alone weights the value; the others add up or count like a plain
        // total.
        if (cumplimiento()) {
            c.acumula = d.total == QLatin1String("T") || d.total.startsWith(QLatin1Char('W'));
            c.pondera = d.total == QLatin1String("WA@nReal");
        } else {
            // A computed column loses its total a few lines below, except in the compliance
            // report, where CeldaTotal can derive a total from neighbouring columns even if this
            // one has no field to add.
            c.acumula = d.totaliza();
        }
        // A computed column is computed by nothing: it totals nothing.
        if (c.tipo == ColumnaDefinicion::Tipo::Calculada && !cumplimiento())
            c.acumula = false;
        cols_.push_back(c);
    }
    parcial_ = Totales(cols_.size());
    general_ = Totales(cols_.size());
}

// Learns the field types from a query of one row at most, before the real query is built. The
// extra columns of a variant must be in the probe too, because the type of each column that reads
// a field is looked up here by name.
void Listador::Sonda(db::Conexion& con)
{
    donde_ = QStringLiteral("Select Top 1 *") + (v_ ? v_->columnasSonda : QString()) + QStringLiteral(" from ")
             + def_.consulta;
    db::Recordset rs = con.OpenRecordset(donde_, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const auto tipoDe = [&](const QString& campo) { return rs.field(campo).Type(); };
    for (Columna& c : cols_) {
        // Nothing computes an "=" column: its field's type formats nothing.
        if (c.tipo == ColumnaDefinicion::Tipo::Espacios || c.tipo == ColumnaDefinicion::Tipo::Calculada)
            c.tipoDato = kTipoEspacios;
        else
            c.tipoDato = tipoDe(c.campo);
        c.mascara = MascaraTipo(c.tipoDato);
    }
    // Read before the probe is closed. ArmaConsulta needs this type to decide whether the typed
    // ends of the range are numbers, dates or texts.
    if (!v_)
        tipoOrden_ = tipoDe(p_.orden.nombre);
    rs.Close();
}

void Listador::Cabeza(const ConsultaListado& q)
{
    out_.InicioDocumento(p_.fuente);
    // A variant's own head replaces everything that follows, including the paragraphs for order,
    // range and conditions.
    if (v_ && v_->cabeza) {
        v_->cabeza(out_);
        return;
    }
    out_.Parrafo(Globales().NombreEmpresa);
    out_.Elemento("h2", p_.titulo1);
    out_.Elemento("h1", p_.titulo2);
    out_.Parrafo(q.orden);
    if (!q.rango.isEmpty())
        out_.Parrafo(q.rango);
    if (!q.descripcion.isEmpty())
        out_.Parrafo(q.descripcion);
    out_.Parrafo(vb::FormatDate(vb::Now(), QStringLiteral("dd/mmm/yy hh:nn:ss")));
}

QString Listador::TextoCampo(db::Recordset& rs, const Columna& c) const
{
    // No field behind the column: its text is empty.
    if (c.indice < 0)
        return QString();
    if (const QString* t = rs.text(c.indice))
        return *t;
    return TextoValor(rs.value(c.indice));
}

// The group key of the current record, trimmed of blanks, without a copy
// when the cell holds a text (`copia` keeps any other value's text).
QStringView Listador::VistaClave(db::Recordset& rs, int columna, QString& copia) const
{
    // The view borrows the record's text or `copia`, so use it before moving to another record or
    // reusing `copia`; Registros copies the key it wants to keep. A column that does not exist or
    // has no field gives an empty key.
    QStringView v;
    if (columna < int(cols_.size()) && cols_[size_t(columna)].indice >= 0) {
        const Columna& c = cols_[size_t(columna)];
        if (const QString* t = rs.text(c.indice)) {
            v = *t;
        } else {
            copia = TextoValor(rs.value(c.indice));
            v = copia;
        }
    }
    while (!v.isEmpty() && v.front() == u' ')
        v = v.mid(1);
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    return v;
}

QString Listador::ClaveGrupo(db::Recordset& rs, int columna) const
{
    if (columna >= int(cols_.size()))
        return QString();
    return vb::Trim(TextoCampo(rs, cols_[size_t(columna)]));
}

void Listador::Progreso(db::Recordset& rs)
{
    // The first call passes at once because the clock has not started yet. Later calls return
    // until the interval has gone by, which spares building the message for most rows of a fast
    // listing.
    if (!progreso_ || (reloj_.isValid() && reloj_.elapsed() < kIntervaloProgresoMs))
        return;
    reloj_.start();
    if (cumplimiento())
        progreso_(QStringLiteral("Listando.. ") + ClaveGrupo(rs, 0) + QLatin1Char(' ') + ClaveGrupo(rs, 3));
    else
        progreso_(cols_.empty() ? QString() : TextoCampo(rs, cols_.front()));
}

void Listador::Celdas(db::Recordset& rs, int renglon, QString& out) const
{
    for (const Columna& c : cols_) {
        // A record may take several lines; the columns of the other lines are left for their own
        // call.
        if (c.def.renglon != renglon)
            continue;
        // Every cell is written into the line itself, without a string of
        // its own: a listing writes some for each of many rows.
        switch (c.tipo) {
        case ColumnaDefinicion::Tipo::Espacios:
            // One column of the definition can stand for several cells: a count of 3 writes three
            // empty ones. CeldasTotales does the same, which keeps the totals under their columns.
            for (int i = 0; i < c.cuenta; ++i)
                out += u"<td></td>";
            continue;
        case ColumnaDefinicion::Tipo::Calculada:
            // Nothing computes its value: the cell stays empty.
            out += u"<td></td>";
            continue;
        case ColumnaDefinicion::Tipo::Izquierda: {
            // A text is cut in place. Other values go through AjustaIzquierda, and a null leaves
            // the cell empty instead of padded.
            if (const QString* t = rs.text(c.indice)) {
                AgregaCeldaIzquierda(out, *t, c.cuenta);
                continue;
            }
            const QVariant v = rs.value(c.indice);
            if (v.isNull())
                out += u"<td></td>";
            else
                AgregaCelda(out, AjustaIzquierda(v, c.cuenta));
            continue;
        }
        case ColumnaDefinicion::Tipo::Campo:
            break;
        }
        if (EsNumero(c.tipoDato)) {
            double d = 0;
            // The direct read avoids a QVariant for each cell. When it gives no number, the value
            // is read the general way, and a null shows as an empty cell and not as 0.
            if (rs.number(c.indice, &d)) {
                AgregaCelda(out, vb::Format(d, c.mascara));
            } else {
                const QVariant v = rs.value(c.indice);
                if (v.isNull())
                    out += u"<td></td>";
                else
                    AgregaCelda(out, vb::Format(v.toDouble(), c.mascara));  // Qt form: a number the layer read
            }
        } else if (c.tipoDato == db::adtype::Date) {
            double serial = 0;
            if (rs.dateSerial(c.indice, &serial)) {
                // A serial with no fraction shows as a plain date, so a time of exactly midnight
                // is not shown: 36526 is written as a day alone, 36526.5 as "00/01/01 12:00:00".
                const bool conHora = serial != vb::Int(serial);
                AgregaCelda(out, vb::FormatDate(serial, conHora ? QStringLiteral("yy/mm/dd hh:nn:ss") : QStringLiteral("yyyy/mmm/dd")));
            } else {
                AgregaCelda(out, TextoValor(rs.value(c.indice)));
            }
        } else if (const QString* t = rs.text(c.indice)) {
            AgregaCelda(out, *t);
        } else {
            AgregaCelda(out, TextoValor(rs.value(c.indice)));
        }
    }
}

// Adds the current record to the group's totals, so it must run before MoveNext. Columns without a
// field are passed over.
void Listador::Acumula(db::Recordset& rs)
{
    for (size_t i = 0; i < cols_.size(); ++i) {
        const Columna& c = cols_[i];
        if (!c.acumula || c.indice < 0)
            continue;
        // A weighted column goes on even if its type is not a number. For the rest the count
        // includes records whose value is null.
        if (!c.pondera && !EsNumero(c.tipoDato)) {
            // Texts, dates and the rest count the records.
            parcial_.suma[i] += 1;
            continue;
        }
        const QVariant v = rs.value(c.indice);
        if (c.pondera) {
            // nReal times the value, and nReal into the weight of Cp.
            const QVariant n = rs.value(QStringLiteral("nReal"));
            // A null on either side adds nothing here, nor to the weight below, so it does not
            // pull the mean down. Example: nReal 10 with Cp 1.2 and nReal 30 with Cp 1.6 give 12 +
            // 48 = 60 over a weight of 40, a mean of 1.50.
            if (!v.isNull() && !n.isNull())
                parcial_.suma[i] += n.toDouble() * v.toDouble();  // Qt form: numbers the layer read
            // The weight is taken at the Cp column alone; taking it at each weighted column would
            // count the same nReal several times per record.
            if (c.campo.compare(QLatin1String("Cp"), Qt::CaseInsensitive) == 0 && !v.isNull() && !n.isNull())
                parcial_.peso += n.toDouble();  // Qt form: a number the layer read
        } else {
            parcial_.suma[i] += v.isNull() ? 0.0 : v.toDouble();  // Qt form: a number the layer read
        }
    }
}

// A total is either the plain sum or a ratio of sums. The ratios are worked out here and not added
// up row by row, since a sum of percentages or indices would mean nothing.
QString Listador::CeldaTotal(const Totales& t, size_t i) const
{
    const Columna& c = cols_[i];
    if (!c.acumula)
        return QStringLiteral("<td></td>");
    if (cumplimiento()) {
        const QString e = c.def.expresion;
        const auto at = [&](size_t k) { return k < t.suma.size() ? t.suma[k] : 0.0; };
        // The PInsp and PBita totals divide the sum one column to the left by the sum two to the
        // left: 150 over 200 shows 75.00%. The places are counted over all columns of the
        // definition, so inserting or moving one changes the result.
        const QString porcentaje = Mascara(2, 14);
        // The rows show these two as percentages: so does their total.
        if ((e == QLatin1String("PInsp") || e == QLatin1String("PBita")) && i >= 2)
            return CeldaHTML(vb::Format(100 * DivSegura(at(i - 1), at(i - 2)), porcentaje) + QLatin1Char('%'));
        if (e == QLatin1String("Cp"))
            return CeldaHTML(vb::Format(DivSegura(t.suma[i], t.peso), porcentaje));
        // Cpk does not use the weight of Cp: its divisor is the total of the column three places
        // to its left, which must therefore stay there and be one that adds up.
        if (e == QLatin1String("Cpk") && i >= 3)
            return CeldaHTML(vb::Format(DivSegura(t.suma[i], at(i - 3)), porcentaje));
        return CeldaHTML(vb::Format(t.suma[i], EsNumero(c.tipoDato) ? c.mascara : Mascara(0, 14)));
    }
    // Counts of texts and dates have no mask of their own type, so they take a whole-number one.
    return CeldaHTML(vb::Format(t.suma[i], EsNumero(c.tipoDato) ? c.mascara : Mascara(0, 11)));
}

// Walks the columns as Celdas does, with the same line filter and the same empty cells, so that
// each total falls under its column.
QString Listador::CeldasTotales(const Totales& t, int renglon) const
{
    QString out;
    for (size_t i = 0; i < cols_.size(); ++i) {
        const Columna& c = cols_[i];
        if (c.def.renglon != renglon)
            continue;
        if (c.tipo == ColumnaDefinicion::Tipo::Espacios) {
            for (int k = 0; k < c.cuenta; ++k)
                out += QStringLiteral("<td></td>");
            continue;
        }
        out += CeldaTotal(t, i);
    }
    return out;
}

// Writes the rows and totals. A group is a run of neighbouring records with the same key in column
// 0, so the query must sort by that key first; otherwise a group would be headed and totalled more
// than once.
void Listador::Registros(db::Recordset& rs)
{
    // Positions are looked up again in the listing's own rows, because its query may carry other
    // extra columns than the probe did.
    for (Columna& c : cols_)
        c.indice = c.tipoDato == kTipoEspacios ? -1 : IndiceCampo(rs, c.campo);
    const auto bloque = [&](const Totales& t) {
        for (int r = 1; r <= renglones_; ++r)
            out_.Marcado(QStringLiteral("<tr>") + CeldasTotales(t, r) + QStringLiteral("</tr>"));
    };
    // The group of the records being written: none before the first, so
    // that a first group with an empty key is headed like any other.
    std::optional<QString> grupo, subgrupo;
    QString linea, copia;
    while (!rs.Eof()) {
        Progreso(rs);
        for (int r = 1; r <= renglones_; ++r) {
            if (def_.agrupa && r == 1) {
                const QStringView clave = VistaClave(rs, 0, copia);
                if (grupo && *grupo == clave)
                    continue;
                grupo = clave.toString();
                // Forgets the subgroup, so that a new group whose first subgroup has the same key
                // as the last one still gets its subgroup heading.
                subgrupo.reset();
                out_.Marcado(QStringLiteral("<tr></tr>"));
            }
            if (def_.agrupa && r == 2 && cumplimiento()) {
                const QString clave = ClaveGrupo(rs, 3);
                if (subgrupo && *subgrupo == clave)
                    continue;
                subgrupo = clave;
                out_.Marcado(QStringLiteral("<tr></tr>"));
            }
            const bool sombreado = r == 1 || (r == 2 && cumplimiento());
            linea.truncate(0);  // keeps its storage for the next line
            linea += sombreado ? QStringView(u"<tr class=alt>") : QStringView(u"<tr>");
            Celdas(rs, r, linea);
            linea += u"</tr>";
            out_.Marcado(linea);
        }
        if (def_.totales)
            Acumula(rs);
        // From here the reader stands on the next record while `grupo` still holds the key of the
        // one just written; comparing the two tells whether the group has ended.
        rs.MoveNext();
        if (!def_.totales)
            continue;
        // Keys compare trimmed on both sides: a server pads its keys.
        if (rs.Eof() || (grupo && VistaClave(rs, 0, copia) != *grupo)) {
            // For keys A, A, B this runs after the second A and after B. Without grouping `grupo`
            // is never set, so it runs once at the end and the grand total repeats the same
            // figures. The group is added to the grand total before it is cleared.
            bloque(parcial_);
            general_.agrega(parcial_);
            parcial_.limpia();
        }
    }
    if (def_.totales)
        bloque(general_);
}

// Returns true once the file is closed without error. The output is opened after the query has
// run, so a definition or query that fails does not get as far as creating it.
bool Listador::Ejecuta(const QString& salida)
{
    const QString donde = p_.ventana + QStringLiteral(". InfGenera.");
    try {
        LeeDefinicion();
        db::Conexion con;
        // The variant's connection string goes first; otherwise the configured one is used.
        const QString cadena = v_ && !v_->cadena.isEmpty() ? v_->cadena : Globales().CadenaConfig;
        // OpenDBOK has told why it could not open the database.
        if (!OpenDBOK(cadena, con, true))
            return false;
        Sonda(con);
        ConsultaListado q;
        if (v_) {
            q.sql = QStringLiteral("Select *") + v_->columnasConsulta + QStringLiteral(" from ") + def_.consulta;
            if (!v_->condicion.vacia()) {
                // The parentheses keep the variant's condition whole, and its values are bound in
                // the order of its placeholders.
                q.sql += QStringLiteral(" where (") + v_->condicion.sql + u')';
                q.valores = v_->condicion.valores;
            }
            if (!v_->orden.isEmpty())
                q.sql += QStringLiteral(" order by ") + v_->orden;
        } else {
            // A provisional text for the error box: ArmaConsulta converts what the user typed and
            // can fail before the full query exists.
            donde_ = QStringLiteral("Select * from ") + def_.consulta;
            q = ArmaConsulta(p_, def_.consulta, tipoOrden_);
            // Leaves the readable filter in the shared globals. A variant's run does not touch it.
            Globales().FiltroActivo = q.filtro;
        }
        donde_ = q.sql;
        db::Recordset rs = con.OpenRecordset(q.sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.valores);
        if (!out_.Abre(salida)) {
            donde_ = salida;
            vb::Raise(vb::err::PathFileAccess, out_.error());
        }
        Cabeza(q);
        // With no rows the document has its head and no table, and the run still counts as a
        // success.
        if (!rs.Eof()) {
            out_.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
            for (const QString& escrito : def_.titulos) {
                if (escrito.isEmpty())
                    continue;
                // The variant may change the title before it is split at the tabs into cells;
                // escaping comes last, cell by cell, so that the markup between them stays intact.
                const QString t = v_ && v_->titulo ? v_->titulo(escrito) : escrito;
                QStringList celdas = t.split(QLatin1Char('\t'));
                for (QString& c : celdas)
                    c = EscapaHTML(c);
                out_.Marcado(QStringLiteral("<tr><td>") + celdas.join(QStringLiteral("</td><td>")) + QStringLiteral("</td></tr>"));
            }
            Registros(rs);
            out_.Marcado(QStringLiteral("</table>"));
        }
        rs.Close();
        con.Close();
        out_.Marcado(QStringLiteral("</body>"));
        out_.Marcado(QStringLiteral("</html>"));
        // Closing can fail as well, so success is not reported until it has worked.
        if (!out_.Cierra()) {
            donde_ = salida;
            vb::Raise(vb::err::PathFileAccess, out_.error());
        }
        return true;
    } catch (const LayerError& e) {
        // Drops the output before showing the box. Errors of the layer end here; another kind of
        // exception would pass on to the caller.
        out_.Descarta();
        ReportError(donde, ToErrorInfo(e), QStringLiteral("\n\n") + donde_);
        return false;
    }
}

} // namespace

QString CampoListado::linea() const
{
    return titulo + QStringLiteral(" (") + tipo + QLatin1Char(')');
}

// Takes the last `ancho` characters of a long mask, decimals included, so the width counts the
// point and commas too: Mascara(2, 14) is "###,###,##0.00". A negative width gives an empty mask.
QString Mascara(int decimales, int ancho)
{
    QString m = QStringLiteral("###,###,###,###,###,###,###,###,###,###,###,###,##0");
    if (decimales > 0)
        m += QLatin1Char('.') + QString(decimales, QLatin1Char('0'));
    m = m.right(std::max(ancho, 0));
    // The cut can fall on a separator, and a mask must not begin with one: Mascara(0, 4) cuts
    // ",##0" and returns "###0".
    if (m.startsWith(QLatin1Char(',')))
        m[0] = QLatin1Char('#');
    return m;
}

// Builds one condition in two forms: `sql` with a placeholder and its bound value, and `texto`
// with the value written in, for showing. An unknown comparison or type letter gives an empty
// condition, which callers must test with vacia().
CondicionSQL FiltroCond(const QString& campo, QChar tipo, const QString& comparacion, const QString& valor)
{
    CondicionSQL c;
    const QString comp = vb::Trim(comparacion);
    // The comparison is written into the query: only the six of the
    // window's lists are.
    if (!Comparaciones().contains(comp))
        return c;
    const QString nombre = CampoSQL(campo);
    switch (tipo.unicode()) {
    case u'T': {
        // On texts, equal and not equal become like and not like, so wildcards in the typed value
        // act as a pattern. The other four comparisons stay as they are.
        const QString op = comp == QLatin1String("=") ? QStringLiteral("like")
                           : comp == QLatin1String("<>") ? QStringLiteral("not like")
                                                         : comp;
        c.sql = nombre + QLatin1Char(' ') + op + QStringLiteral(" ?");
        c.valores << valor;
        c.texto = nombre + QLatin1Char(' ') + op + QLatin1Char(' ') + TextoSQL(valor);
        break;
    }
    case u'N': {
        const double v = vb::CDbl(valor);
        c.sql = nombre + QLatin1Char(' ') + comp + QStringLiteral(" ?");
        c.valores << v;
        c.texto = nombre + QLatin1Char(' ') + comp + QLatin1Char(' ') + LiteralNumero(v);
        break;
    }
    case u'D': {
        const double f = FechaTecleada(valor);
        c.sql = nombre + QLatin1Char(' ') + comp + QStringLiteral(" ?");
        c.valores << vb::FromDate(f);
        c.texto = nombre + QLatin1Char(' ') + comp + QLatin1Char(' ') + LiteralFecha(f);
        break;
    }
    default:
        break;
    }
    return c;
}

// Turns the request into the query, its values and the texts for the head. `tipoOrden` must be the
// type of the main order field, as it decides how both ends of the range are read.
ConsultaListado ArmaConsulta(const PeticionListado& p, const QString& fuente, int tipoOrden)
{
    ConsultaListado q;
    const QString f = CampoSQL(p.orden.nombre);
    const QString ini = vb::Trim(p.desde);
    const QString fin = vb::Trim(p.hasta);

    // The range: each end a bound value, or open.
    CondicionSQL rango;
    // An end that stays invalid is open. `ta` and `tb` are the same ends as literals for the
    // readable text.
    QVariant a, b;
    QString ta, tb;
    if (EsNumero(tipoOrden)) {
        // "0" below and "999999" above mean no limit and are compared as typed. A start of "0"
        // therefore sets no condition and lets negative values in, while "1" and "20" give between
        // 1 and 20.
        if (!ini.isEmpty() && ini != QLatin1String("0")) {
            const double v = vb::CDbl(ini);
            a = v, ta = LiteralNumero(v);
        }
        if (!fin.isEmpty() && fin != QLatin1String("999999")) {
            const double v = vb::CDbl(fin);
            b = v, tb = LiteralNumero(v);
        }
    } else if (tipoOrden == db::adtype::Date) {
        // One end that is not a date drops the whole range, without an error: with a valid start
        // and "abc" as the end, neither is applied.
        const bool fechas = (ini.isEmpty() || vb::IsDate(ini)) && (fin.isEmpty() || vb::IsDate(fin));
        if (fechas && !ini.isEmpty()) {
            const double v = FechaTecleada(ini);
            a = vb::FromDate(v), ta = LiteralFecha(v);
        }
        if (fechas && !fin.isEmpty()) {
            const double v = FechaTecleada(fin);
            b = vb::FromDate(v), tb = LiteralFecha(v);
        }
    } else {
        if (!ini.isEmpty())
            a = ini, ta = TextoSQL(ini);
        // For texts "ZZZZ" is the open upper end, so keys that sort after it are listed too.
        if (!fin.isEmpty() && fin != QLatin1String("ZZZZ"))
            b = fin, tb = TextoSQL(fin);
    }
    if (a.isValid() && b.isValid()) {
        rango.sql = f + QStringLiteral(" between ? and ?");
        rango.valores << a << b;
        rango.texto = f + QStringLiteral(" between ") + ta + QStringLiteral(" and ") + tb;
    } else if (a.isValid()) {
        rango.sql = f + QStringLiteral(" >= ?");
        rango.valores << a;
        rango.texto = f + QStringLiteral(" >= ") + ta;
    } else if (b.isValid()) {
        rango.sql = f + QStringLiteral(" <= ?");
        rango.valores << b;
        rango.texto = f + QStringLiteral(" <= ") + tb;
    }
    q.rango = rango.texto;

    // The order.
    const QString desc = QStringLiteral(" DESC");
    QString orden = f + (p.descendente ? desc : QString());
    q.orden = p.orden.titulo + QLatin1Char(' ') + LangText(14, 58);
    if (p.descendente)
        q.orden += QLatin1Char(' ') + LangText(4, 58);
    if (p.orden2) {
        orden += QStringLiteral(", ") + CampoSQL(p.orden2->nombre) + (p.descendente2 ? desc : QString());
        q.orden += QStringLiteral(" y ") + p.orden2->titulo;
        if (p.descendente2)
            q.orden += QLatin1Char(' ') + LangText(4, 58);
    }

    // The conditions.
    QList<CondicionSQL> terminos;
    QStringList descripciones;
    // At most two conditions, each skipped when it is absent or when its comparison or value is
    // blank.
    for (const std::optional<CondicionListado>* c : {&p.condicion1, &p.condicion2}) {
        if (!*c || vb::Trim((*c)->comparacion).isEmpty() || vb::Trim((*c)->valor).isEmpty())
            continue;
        const CondicionListado& k = **c;
        const CondicionSQL t = FiltroCond(k.campo.nombre, k.campo.tipo, k.comparacion, k.valor);
        // A rejected condition leaves out its description too, so the head names just the
        // conditions that are applied.
        if (t.vacia())
            continue;
        terminos << t;
        descripciones << k.campo.titulo + QLatin1Char(' ') + vb::Trim(k.comparacion) + QLatin1Char(' ') + k.valor;
    }
    CondicionSQL filtro;
    if (terminos.size() == 2) {
        const QString y = p.unionO ? QStringLiteral(" or ") : QStringLiteral(" and ");
        // The parentheses are needed because the range is joined with "and", which binds tighter
        // than "or": range and (a or b).
        filtro.sql = u'(' + terminos[0].sql + y + terminos[1].sql + u')';
        filtro.valores = terminos[0].valores + terminos[1].valores;
        filtro.texto = u'(' + terminos[0].texto + y + terminos[1].texto + u')';
    } else if (terminos.size() == 1) {
        filtro = terminos[0];
    }
    q.filtro = filtro.texto;
    if (!descripciones.isEmpty())
        q.descripcion = LangText(13, 58) + QLatin1Char(' ')
                        + descripciones.join(p.unionO ? QStringLiteral(" o ") : QStringLiteral(" y ")) + QLatin1Char('.');

    // The query.
    q.sql = QStringLiteral("Select * from ") + fuente;
    QStringList donde;
    if (!rango.vacia())
        donde << rango.sql;
    if (!filtro.vacia())
        donde << filtro.sql;
    if (!donde.isEmpty())
        q.sql += QStringLiteral(" where ") + donde.join(QStringLiteral(" and "));
    q.sql += QStringLiteral(" order by ") + orden;
    // Values are bound by position, so they must follow the order of the placeholders above: range
    // first, then filter. A range from 10 to 20 with a condition on 5 binds 10, 20, 5.
    q.valores = rango.valores + filtro.valores;
    return q;
}

bool InfGenera(const PeticionListado& p, const QString& salida, const ProgresoListado& progreso,
               const VarianteListado* variante)
{
    Listador l(p, progreso, variante);
    return l.Ejecuta(salida);
}

} // namespace vt
