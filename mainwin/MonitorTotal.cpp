/*
 * Judges the sheet rows entered since the last state change and passes the result up the catalog,
 * from characteristic to product, machine and station. CorreMonitorTotal drives the pass:
 * LeeFilasMonitor loads the rows into one vector per characteristic, EstadoCaracteristica scans
 * each vector into a sum of state bits, and the updates store it. Each higher level is then
 * counted from the rows just written below it, so the order of the updates matters. The scans
 * share one review mask, which alarmed rows narrow. Principal().FechaCambioEstado says from when
 * rows are due and is reset only after a pass without error.
 */
#include "mainwin/MonitorTotal.h"

#include "core/kinds/ConexionBD.h"
#include "core/formats/Especificaciones.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/TextoBitacora.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"
#include "sheet/BanderasFila.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace vt {

namespace {

// Decides whether a cell counts at all. Only the blank character is skipped, so a text holding a
// tab counts as present.
bool Presente(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        // A text of blanks only is an empty cell (looked at in place: every
        // text cell of the pass comes here).
        for (const QChar c : *static_cast<const QString*>(v.constData()))
            if (c != u' ')
                return true;
        return false;
    }
    return true;
}

double Numero(const QVariant& v)
{
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a numeric variant, no text is read
    return vb::Val(v.toString());  // Qt form: the runtime reads the stored text
}

double FechaDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a date kept as its number
    const QString s = v.toString();  // Qt form: a date stored as its text
    // A text that is no date gives 0, the earliest side of the limits' history, instead of an
    // error that would end the pass.
    return vb::IsDate(s) ? vb::CDate(s) : 0;
}

QChar Letra(const QString& s)
{
    // The null character for an empty text matches none of the kinds, stages or sides compared
    // with it.
    return s.isEmpty() ? QChar() : s.at(0).toUpper();
}

// Marks a cell without a value, so that a measured 0 stays a value. NaN equals nothing, itself
// included, so it has to be tested with isnan.
constexpr double kAusente = std::numeric_limits<double>::quiet_NaN();

// The control limits in force at a row's date: looked up per row only
// when they change during the pass.
class ControlEnFecha {
public:
    // Holds references to the history, which must outlive it. The limits at the pass's start serve
    // every row unless a later entry exists and the row dates were read.
    ControlEnFecha(const HistEspecificacionesT& hist, int indice, const FilasMonitor& f)
        : hist_(hist), indice_(indice), varia_(!f.fecha.empty() && LimitesCambianDesde(hist, indice, f.desde)),
          inf_(LInfCtlEnFecha(hist, indice, f.desde)), sup_(LSupCtlEnFecha(hist, indice, f.desde))
    {
    }
    // Strictly outside the limits in force at `fecha`.
    bool fuera(double fecha, double v) const
    {
        if (!varia_)
            return v < inf_ || v > sup_;
        return v < LInfCtlEnFecha(hist_, indice_, fecha) || v > LSupCtlEnFecha(hist_, indice_, fecha);
    }

private:
    const HistEspecificacionesT& hist_;
    int indice_;
    bool varia_;
    double inf_, sup_;
};

bool FueraDeEspec(QChar lado, const RegCaracteristica& car, double v)
{
    if (lado == u'B')
        return v < car.EspInf || v > car.EspSup;
    if (lado == u'I')
        return v < car.EspInf;
    if (lado == u'S')
        return v > car.EspSup;
    return false;
}

constexpr int kRevision = estadomapa::MascaraRevision;

// A review bit survives only if every alarmed row scanned carries it: a mask of 48 and an alarmed
// row with 16 but not 32 leave 16. Rows without an alarm change nothing. Applying the same row
// twice has no further effect, so each characteristic may scan the same rows with the one mask.
void Revisa(int flags, int& mascara)
{
    if (flags & bandera::Alarmas)
        mascara &= flags;
}

// Walks one column in row order and collects three findings: X for a value or mean outside the
// control limits, G for a range outside its limits, S for a value outside specification. X and G
// are judged in the control stage only, S in every stage.
int EscaneaValores(const RegCaracteristica& car, int indice, const FilasMonitor& f, const HistEspecificacionesT& hist,
                   int& mascara)
{
    const std::vector<double>& val = f.numeros[size_t(indice)];
    const bool control = Letra(car.Etapa) == u'C';
    const bool variables = Letra(car.TipoAnalisis) == u'V';
    const QChar lado = Letra(car.LadosLimite);
    const int n = std::max<int>(1, car.TamSubgrupo);
    const ControlEnFecha limites(hist, indice, f);
    bool X = false, S = false, G = false;
    double suma = 0, maximo = -1e38, minimo = 1e38, previo = 0;
    // Counts the values present, not the rows, so empty cells neither fill a subgroup nor break
    // the chain of moving ranges.
    qint64 j = 0;
    for (qsizetype r = 0; r < f.size(); ++r) {
        const double v = val[size_t(r)];
        const bool presente = !std::isnan(v);
        if (control && !(X && G)) {
            // A log-book entry for this column starts its judgement again.
            const QString& bita = f.bitacora[size_t(r)];
            // S is left alone: the entry restarts the control judgement, not the one against
            // specification. The search for an asterisk is a cheap test before the full reading of
            // the text.
            if (!bita.isEmpty() && bita.contains(u'*') && TieneMarcaEtapa(bita, car.ClaveCar))
                X = G = false;
            if (presente) {
                ++j;
                if (n == 1) {
                    if (limites.fuera(f.fechaFila(r), v))
                        X = true;
                    // The moving range needs a value before it, so the first one is skipped: 10
                    // followed by 13 gives 3 at the second value. Only kind V has it.
                    if (variables && j > 1) {
                        const double mr = std::abs(previo - v);
                        if (mr < car.LimInfRango || mr > car.LimSupRango)
                            G = true;
                    }
                    previo = v;
                } else {
                    suma += v;
                    maximo = std::max(maximo, v);
                    minimo = std::min(minimo, v);
                    // Judged when the subgroup is full; a last one with too few values is left
                    // out. With n = 3, the values 9, 10 and 14 give a mean of 11 and a range of 5
                    // at the third value.
                    if (j % n == 0) {
                        const double media = suma == 0 ? 0 : suma / n;
                        // The subgroup is judged by the limits in force at the date of its last
                        // row.
                        if (limites.fuera(f.fechaFila(r), media))
                            X = true;
                        const double rango = maximo - minimo;
                        if (rango < car.LimInfRango || rango > car.LimSupRango)
                            G = true;
                        suma = 0, maximo = -1e38, minimo = 1e38;
                    }
                }
            }
        }
        if (!S && presente && FueraDeEspec(lado, car, v))
            S = true;
        // Runs for every row, also where this column is empty, because the flags belong to the
        // row.
        Revisa(f.flags[size_t(r)], mascara);
        // Findings alone are no reason to stop: while a review bit is left, a later alarmed row
        // may still clear it.
        if ((mascara & kRevision) == 0 && (control ? (X && G && S) : S))
            break;
    }
    return (X ? estadomapa::FueraControl : 0) + (S ? estadomapa::FueraEspec : 0) + (G ? estadomapa::FueraRango : 0);
}

int EscaneaRechazos(int indice, const FilasMonitor& f, int& mascara)
{
    // The letters were raised to upper case when the rows were read, so one comparison covers both
    // cases.
    const std::vector<char16_t>& letra = f.letras[size_t(indice)];
    bool S = false;
    for (qsizetype r = 0; r < f.size(); ++r) {
        // A reject is judged without regard to case, as rows imported or
        // written by other programs may hold a lower-case "r".
        if (!S && letra[size_t(r)] == u'R')
            S = true;
        Revisa(f.flags[size_t(r)], mascara);
        if ((mascara & kRevision) == 0 && S)
            break;
    }
    return S ? estadomapa::FueraEspec : 0;
}

// The catalog's writes of one pass in one transaction (one flush to disk
// instead of one per statement); what was written before an error is
// kept, as statement by statement it would have been.
class Escrituras {
public:
    // A transaction the caller has already begun is joined, and its commit or rollback stays with
    // the caller.
    explicit Escrituras(db::Conexion& c) : c_(c), propia_(!c.inTransaction())
    {
        if (propia_)
            c_.BeginTrans();
    }
    void commit()
    {
        if (propia_ && c_.inTransaction())
            c_.CommitTrans();
    }
    // After commit() no transaction is open and nothing happens here. When an error leaves the
    // pass, this runs before the catch block and keeps the updates already made. Layer errors are
    // held back, since an exception leaving a destructor during unwinding ends the program.
    ~Escrituras()
    {
        if (!propia_ || !c_.inTransaction())
            return;
        try {
            c_.CommitTrans();
        } catch (const LayerError&) {
            // Unwinding from the error the pass reports; a commit that fails
            // as well leaves the catalog as it was before the pass.
            try {
                c_.RollbackTrans();
            } catch (const LayerError&) {
                // The connection drops the transaction when it closes.
            }
        }
    }
    Escrituras(const Escrituras&) = delete;
    Escrituras& operator=(const Escrituras&) = delete;

private:
    db::Conexion& c_;
    bool propia_;
};

QString Campo(const QString& tabla, const char* sufijo)
{
    // "CxPDispo", "PxMDispo", "MxEDispo": the system's own spelling.
    return tabla.left(1) + tabla.mid(1, 1).toLower() + tabla.mid(2, 1) + QLatin1String(sufijo);
}

} // namespace

// A date far ahead that stands for "no rows are due"; a real change date lies before it.
double SinCambioEstado()
{
    return vb::DateSerial(2999, 12, 31);
}

QString ConsultaFilasMonitor(const QString& columnasSelect, const QString& tabla, const QString& tipoBD, double desde)
{
    // The date goes in as whole day and fraction of the day: 45000.75 becomes day 45000 and 0.75,
    // six in the evening. The order by date and N matters, since moving ranges and subgroups are
    // built from neighbouring rows.
    return QStringLiteral("Select ") + columnasSelect + QStringLiteral(" from ") + tabla + QStringLiteral(" where Fecha >=")
         + FechaSQL(tipoBD, std::floor(desde), desde - std::floor(desde)) + QStringLiteral(" order by Fecha,N");
}

bool LimitesCambianDesde(const HistEspecificacionesT& hist, int indice, double desde)
{
    // History rows count from 1. An entry dated exactly at the start is already in force there and
    // so is no change.
    for (int r = 1; r <= hist.usadas(indice); ++r)
        if (hist.fila(indice, r).FechaVigor > desde)
            return true;
    return false;
}

// Reads the whole selection into memory, so that each characteristic can be scanned without
// another query. Every characteristic gets one entry per row, present or not, which keeps row r
// the same row in all the vectors. The dates are the exception: they stay empty unless asked for.
FilasMonitor LeeFilasMonitor(db::Conexion& con, const QString& sql, const ArregloCaracteristicas& car, int num, double desde,
                             bool conFechas)
{
    enum Lectura { Ninguna, Numerica, Letra1 };
    // One element more than the characteristics, so that they can be indexed from 1; element 0 is
    // never filled. A negative count is taken as none.
    std::vector<Lectura> lectura(size_t(std::max(0, num)) + 1, Ninguna);
    for (int c = 1; c <= num && c < car.size(); ++c) {
        const QChar t = Letra(car[c].TipoAnalisis);
        lectura[size_t(c)] = t == u'V' || t == u'A' ? Numerica : t == u'D' ? Letra1 : Ninguna;
    }
    FilasMonitor f;
    f.desde = desde;
    f.numeros.resize(size_t(std::max(0, num)) + 1);
    f.letras.resize(size_t(std::max(0, num)) + 1);
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const auto indice = [&rs](const char* nombre) -> int {
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.field(i).Name().compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
                return i;
        db::raise(db::err::FieldNotFound, QStringLiteral("Veltrano"), QLatin1String(nombre));
    };
    // One field object per column, read at each row (the current row's value).
    const db::Field fecha = rs.field(indice("FECHA")), bitacora = rs.field(indice("BITACORA")),
                    flags = rs.field(indice("FLAGS"));
    // Characteristic c is the column after the six reserved ones.
    const int primera = 6;
    // The sheet may have fewer columns than characteristics: 10 fields leave 4, and a fifth is
    // filled with absent values below.
    const int ultima = std::min(num, rs.FieldCount() - primera);
    std::vector<db::Field> columnas;
    for (int c = 1; c <= ultima; ++c)
        columnas.push_back(rs.field(primera + c - 1));
    while (!rs.Eof()) {
        if (conFechas)
            f.fecha.push_back(FechaDe(fecha.Value()));
        const QVariant b = bitacora.Value();
        f.bitacora.push_back(b.isNull() ? QString() : b.toString());  // Qt form: the log-book text as stored
        const QVariant w = flags.Value();
        // An empty flags cell counts as 0, a row without an alarm.
        f.flags.push_back(Presente(w) ? int(Numero(w)) : 0);
        for (int c = 1; c <= num; ++c) {
            // Only the reading its kind's scan makes.
            const QVariant v = c <= ultima && lectura[size_t(c)] ? columnas[size_t(c - 1)].Value() : QVariant();
            const bool presente = Presente(v);
            f.numeros[size_t(c)].push_back(presente && lectura[size_t(c)] == Numerica ? Numero(v) : kAusente);
            f.letras[size_t(c)].push_back(presente && lectura[size_t(c)] == Letra1 ? Letra(v.toString()).unicode() : u'\0');  // Qt form: a defect cell's text
        }
        rs.MoveNext();
    }
    return f;
}

int EstadoCaracteristica(const RegCaracteristica& car, int indice, const FilasMonitor& filas,
                         const HistEspecificacionesT& hist, int& mascara)
{
    // Without rows the state is 0 and the review mask stays as it was.
    if (filas.size() == 0 || indice < 1 || size_t(indice) >= filas.numeros.size())
        return 0;
    const QChar tipo = Letra(car.TipoAnalisis);
    if (tipo == u'V' || tipo == u'A')
        return EscaneaValores(car, indice, filas, hist, mascara);
    if (tipo == u'D')
        return EscaneaRechazos(indice, filas, mascara);
    return 0;
}

QString ConteoEstados(const QString& tipoBD, const QString& tabla)
{
    const QString d = Campo(tabla, "Dispo");
    QString s;
    if (tipoBD == tipobd::Jet)
        s = QStringLiteral("Select SUM(%1 mod 2) AS FCX, SUM((%1\\2) mod 2) AS FE, SUM((%1\\4) mod 2) AS FCR FROM ");
    else if (tipoBD == tipobd::Sybase)
        s = QStringLiteral("Select SUM(mod(%1, 2)) AS FCX, SUM(mod(%1/2, 2)) AS FE, SUM(mod(%1/4, 2)) AS FCR FROM ");
    else
        s = QStringLiteral("Select SUM(%1 % 2) AS FCX, SUM((%1/2) % 2) AS FE, SUM((%1/4) % 2) AS FCR FROM ");
    s = s.arg(d) + tabla;
    // The caller binds the keys in this order, machine before product.
    if (tabla == QLatin1String("CXP"))
        return s + QStringLiteral(" where CXPMAQUI=? and CXPPRODU=?");
    if (tabla == QLatin1String("PXM"))
        return s + QStringLiteral(" Where PXMMAQUI=?");
    return s + QStringLiteral(" Where MXEESTAC=?");
}

// One row below with a finding is enough to set the bit above: counts of 3, 0 and 1 give
// FueraControl plus FueraRango.
int EstadoDeConteos(double fcx, double fe, double fcr)
{
    return (fcx > 0 ? estadomapa::FueraControl : 0) + (fe > 0 ? estadomapa::FueraEspec : 0)
         + (fcr > 0 ? estadomapa::FueraRango : 0);
}

ResultadoMonitor CorreMonitorTotal(db::Conexion& catalogo, const std::function<void(const QString&)>& alAvanzar)
{
    EstadoGlobal& g = Globales();
    EstadoPrincipal& p = Principal();
    ResultadoMonitor res;
    // Nothing to do without a data connection string or without a pending change; corrido is then
    // not set.
    if (g.CadenaDatos.isEmpty() || p.FechaCambioEstado >= SinCambioEstado())
        return res;
    res.corrido = true;
    const QString maquina = vb::Trim(g.MaquinaActual), producto = vb::Trim(g.ProductoActual),
                  estacion = vb::Trim(g.EstacionActual);
    const auto cuenta = [&](const QString& tabla, const QVariantList& claves) {
        res.sql = ConteoEstados(g.TipoBD, tabla);
        ++res.sentenciasCatalogo;
        db::Recordset rs = catalogo.OpenRecordset(res.sql, db::CursorType::Static, db::LockType::ReadOnly, claves);
        // SUM over no rows gives null, which is read as no findings.
        const auto valor = [&rs](int i) { return rs.Eof() || rs.value(i).isNull() ? 0.0 : Numero(rs.value(i)); };
        return EstadoDeConteos(valor(0), valor(1), valor(2));
    };
    try {
        db::Conexion hoja;
        // The layer raises what OpenDBOK would have shown; the pass reports
        // it with the statement, as every other error.
        hoja.Open(g.CadenaDatos);
        // res.sql is set ahead of each statement, so that an error is reported with the statement
        // that raised it. Element 0 of the list is no characteristic but carries the column list
        // of the select.
        res.sql = ConsultaFilasMonitor(g.Caracteristicas.isEmpty() ? QString() : g.Caracteristicas[0].ColumnasSelect,
                                       g.TablaDatos, g.TipoBD, p.FechaCambioEstado);
        ++res.sentenciasHoja;
        // An empty list gives -1, and the loops from 1 do not run.
        const int num = std::min<int>(g.NumCaracteristicas, int(g.Caracteristicas.size()) - 1);
        bool conFechas = false;
        // One characteristic whose limits change later is enough to need the row dates; otherwise
        // their conversion is saved.
        for (int i = 1; i <= num; ++i)
            conFechas = conFechas || LimitesCambianDesde(g.HistEspecificaciones, i, p.FechaCambioEstado);
        const FilasMonitor filas = LeeFilasMonitor(hoja, res.sql, g.Caracteristicas, num, p.FechaCambioEstado, conFechas);
        hoja.Close();

        // Begun only once the sheet has been read, so an error there leaves no catalog transaction
        // behind.
        Escrituras escrituras(catalogo);
        // The set-up rows of the exact machine and product, read at once.
        res.sql = QStringLiteral("Select CXPCARAC from CXP where CXPPRODU=? and CXPMAQUI=?");
        ++res.sentenciasCatalogo;
        QSet<QString> conFila;
        {
            // The block ends the recordset before the updates start on the same connection.
            db::Recordset rs = catalogo.OpenRecordset(res.sql, db::CursorType::Static, db::LockType::ReadOnly,
                                                      {producto, maquina});
            for (; !rs.Eof(); rs.MoveNext())
                conFila.insert(vb::UCase(vb::Trim(rs.value(0).toString())));  // Qt form: the key column's text
        }
        for (int i = 1; i <= num; ++i) {
            const RegCaracteristica& car = g.Caracteristicas[i];
            // Rows for every machine or product belong to other sheets too.
            if (car.Alcance != QLatin1String("MP"))
                continue;
            if (alAvanzar)
                alAvanzar(car.ClaveCar);
            // Both sides are trimmed and in upper case, so padding and case do not hide a match.
            // Without a set-up row there is nothing to update and the scan is saved.
            if (!conFila.contains(vb::UCase(vb::Trim(car.ClaveCar))))
                continue;
            const int estado = EstadoCaracteristica(car, i, filas, g.HistEspecificaciones, res.mascara);
            res.sql = QStringLiteral("Update CXP set CXPDISPO=? where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?");
            ++res.sentenciasCatalogo;
            catalogo.Execute(res.sql, {estado, producto, maquina, vb::Trim(car.ClaveCar)});
        }
        // The empty key tells the listener that the characteristics are done.
        if (alAvanzar)
            alAvanzar(QString());

        // Counted after the CXP updates on the same connection, so it sees the states just stored.
        // The machine and station counts below depend in the same way on the update before them.
        const int producto_ = cuenta(QStringLiteral("CXP"), {maquina, producto});
        res.sql = QStringLiteral("Update PXM set PXMDISPO=?, PXMREVI1=?, PXMREVI2=?, PXMREVI3=?, PXMREVI4=? "
                                 "where PXMMAQUI=? and PXMPRODU=?");
        ++res.sentenciasCatalogo;
        // The four review columns hold -1 for true: a mask of 48 stores -1, -1, 0, 0.
        const auto revisado = [&res](int bit) { return (res.mascara & bit) ? -1 : 0; };
        catalogo.Execute(res.sql, {producto_, revisado(16), revisado(32), revisado(64), revisado(128), maquina, producto});

        const int maquina_ = cuenta(QStringLiteral("PXM"), {maquina});
        res.sql = QStringLiteral("Update MxE Set MxEDispo = ? Where MxEMaqui=?");
        ++res.sentenciasCatalogo;
        catalogo.Execute(res.sql, {maquina_, maquina});

        const int estacion_ = cuenta(QStringLiteral("MXE"), {estacion});
        res.sql = QStringLiteral("Update ExU Set ExUDispo = ? Where ExUEstac=?");
        ++res.sentenciasCatalogo;
        catalogo.Execute(res.sql, {estacion_, estacion});
        // Inside the try block, so that a failed commit is reported too and the change date is not
        // reset.
        escrituras.commit();
    } catch (const LayerError& e) {
        // Returning here keeps the change date, so the next pass reads the same rows again.
        res.ok = false;
        res.error = ToErrorInfo(e);
        return res;
    }
    p.FechaCambioEstado = SinCambioEstado();
    return res;
}

} // namespace vt
