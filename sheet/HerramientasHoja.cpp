/*
 * Provides the tools that act on the open data sheet: keeping grid and recordset on the same row,
 * searching, copying a column to another sheet, and inserting or deleting rows. They read the
 * sheet's names and characteristics from the shared Globales, where characteristics count from 1.
 * The search over the whole sheet builds a query, glues each row it returns into one text with
 * bars, and turns matches into column numbers by counting bars. Copying and deleting check the
 * request first, write in one transaction, and then lower the pending change dates in Principal so
 * that the sheet is judged again from there.
 */
#include "sheet/HerramientasHoja.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/formats/Especificaciones.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/TextoBitacora.h"
#include "core/selection/ListasSeleccion.h"
#include "core/selection/Periodos.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Transaccion.h"
#include "platform/files/Files.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/BanderasFila.h"
#include "sheet/GrabaLog.h"
#include "sheet/HojaDatos.h"
#include "sheet/ValidaImportacion.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace vt {

namespace {

const QString kCr = QStringLiteral("\r");

// Kinds V and A are the ones whose numbers are shown through FormatoValor, which is why the search
// treats them apart.
bool esNumerica(const RegCaracteristica& c)
{
    return c.TipoAnalisis == QLatin1String("V") || c.TipoAnalisis == QLatin1String("A");
}

// Trimmed upper case is the form in which column names are compared here and used as keys of a
// row's values; a lookup with another form finds nothing.
QString clave(const RegCaracteristica& c)
{
    return vb::Trim(c.ClaveCar).toUpper();
}

bool tieneColumna(const ArregloCaracteristicas& car, const QString& nombre)
{
    // Starts at 1 because element 0 is not a characteristic; CopiaColumna takes the sheet's select
    // list from it.
    for (int i = 1; i < car.size(); ++i)
        if (clave(car[i]) == nombre)
            return true;
    return false;
}

// The hourglass for as long as a tool works, on every way out.
struct Espera {
    Espera() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~Espera() { vb::SetMousePointer(vb::pointer::Default); }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

// The date and time of FECHA in the stored form, whatever the driver gave.
QString fechaGuardada(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return vb::FormatDate(vb::ToDate(v.toDateTime()), QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    // A date without time is given midnight, so it has the same 19 characters as a full one.
    if (v.typeId() == QMetaType::QDate)
        return vb::FormatDate(vb::ToDate(v.toDate()), QStringLiteral("yyyy-mm-dd")) + QStringLiteral(" 00:00:00");
    // Text from the driver loses what follows the seconds: "2024-03-05 10:20:30.000" becomes
    // "2024-03-05 10:20:30".
    return v.toString().left(19);
}

// FECHA of the search as the servers write it in the stored form.
QString fechaTextoServidor(const QString& tipo)
{
    // These expressions have to give the same text as fechaGuardada: the server picks the rows
    // with them, and the matches are then looked for in the text made here.
    if (tipo == tipobd::Sybase)
        return QStringLiteral("DATEFORMAT(Fecha, 'yyyy-mm-dd hh:nn:ss')");
    if (tipo == tipobd::Informix)
        return QStringLiteral("TO_CHAR(Fecha, '%Y-%m-%d %H:%M:%S')");
    return QStringLiteral("CONVERT(varchar(19), Fecha, 120)");
}

qint64 cuenta(db::Conexion& con, const QString& sql, const QVariantList& params)
{
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, params);
    return rs.Eof() ? 0 : rs.value(0).toLongLong();
}

// Bits 1 and 2 of a target row from its characteristics' values (by
// column name, upper case) and the limits at its date.
int bitsFila(const ArregloCaracteristicas& car, const HistEspecificacionesT& hist, const QHash<QString, QVariant>& fila,
             double fecha)
{
    int bits = 0;
    for (int i = 1; i < car.size(); ++i) {
        const auto it = fila.constFind(clave(car[i]));
        // A characteristic whose column is not among the given values adds no bits, so a new row
        // with a single value is judged on that value alone.
        if (it == fila.cend())
            continue;
        // The limits are looked up by the characteristic's own Indice, and by its position when it
        // has none.
        bits |= BitsValor(car[i], *it, LimitesDe(hist, car[i].Indice > 0 ? car[i].Indice : i, fecha));
    }
    // The out of range bit is removed even when BitsValor sets it, so it does not reach the flags
    // written by CopiaColumna.
    return bits & bandera::Alarmas & ~bandera::FueraRango;
}

void avisa(const QString& texto)
{
    ui::MsgBox(texto, ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace

void RecordsetEnFilaDeRejilla(grid::TDBGrid& tabla, db::Recordset& rs)
{
    const qint64 cuenta = rs.RecordCount();
    if (cuenta <= 0)
        return;
    const qint64 fila = tabla.Row();
    // Grid rows count from 0 and recordset positions from 1. With 10 records, row 3 goes to
    // position 4, while row -1 and row 10, which have no record, go to the last one.
    rs.setAbsolutePosition(fila < 0 || fila >= cuenta ? cuenta : fila + 1);
}

void RejillaEnFilaDeRecordset(grid::TDBGrid& tabla, db::Recordset& rs)
{
    // Without a current record there is no position to show, so the grid stays where it is.
    if (rs.Eof() || rs.Bof())
        return;
    tabla.setRow(int(rs.AbsolutePosition() - 1));
}

bool VeAFilaN(grid::TDBGrid& tabla, db::Recordset& rs, qint64 n)
{
    // Kept because a search that fails leaves the recordset past its end; putting the position
    // back keeps it in step with the grid, which has not moved.
    const qint64 antes = rs.AbsolutePosition();
    rs.Find(QStringLiteral("N=") + vb::CStr(n), 0, db::SearchDirection::Forward, db::adbookmark::First);
    if (rs.Eof()) {
        if (antes > 0)
            rs.setAbsolutePosition(antes);
        return false;
    }
    RejillaEnFilaDeRecordset(tabla, rs);
    return true;
}

QString TituloDeMenu(const QString& texto)
{
    QString t = texto;
    // Removes every ampersand, not just the first: "&Borrar" becomes "Borrar".
    return t.remove(u'&');
}

qint32 NumeroRenglon(const QString& texto)
{
    const QString t = vb::Trim(texto);
    // Empty or non-numeric text counts as row 0, so callers get a number in all cases and need no
    // error path.
    if (t.isEmpty() || !vb::IsNumeric(t))
        return 0;
    const double v = vb::Round(vb::Val(t));
    // The limits are applied while the value is still a double, because converting one outside the
    // 32-bit range is undefined: 3000000000 gives 2147483647.
    return v > 2147483647.0 ? 2147483647 : v < -2147483647.0 ? -2147483647 : qint32(v);
}

double FechaDeCelda(const QVariant& v)
{
    // 0 stands for no date, and FechaCambioMenor ignores it as such.
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(v.toDate());
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a date the driver gave as a number of days
    return TextoAFecha(v.toString());
}

// ---- Search within one column ------------------------------------------

CondicionInicial CondicionBusqueda(int columna, const ArregloCaracteristicas& car, const QString& tipoBD)
{
    CondicionInicial c;
    // `atras` is how far the caret stands from the end of the text. The Jet date condition has 21
    // characters, and 11 back gives 10, just after the opening mark and before the year.
    const auto entre = [&c](const QString& t, int atras) {
        c.texto = t;
        c.caret = int(t.size()) - atras;
    };
    switch (columna) {
    case 0:
        entre(QStringLiteral("N like "), 0);
        break;
    case 1:
        entre(tipoBD == tipobd::Jet ? QStringLiteral("Fecha >= #yyyy-mm-dd#") : QStringLiteral("Fecha >= 'yyyy-mm-dd'"), 11);
        break;
    case 2:
        entre(QStringLiteral("Turno like ''"), 1);
        break;
    case 3:
        entre(QStringLiteral("Operador like '%%'"), 2);
        break;
    case 4:
        entre(QStringLiteral("Bitacora like '%%'"), 2);
        break;
    case 5:
        entre(QStringLiteral("Flags like "), 0);
        break;
    default: {
        // Columns 0 to 5 are the reserved ones, so column 6 is characteristic 1. A column without
        // a characteristic leaves the condition empty.
        const int i = columna - 5;
        if (i < 1 || i >= car.size())
            break;
        const QString nombre = vb::Trim(car[i].ClaveCar);
        if (car[i].TipoAnalisis == QLatin1String("D") || car[i].TipoAnalisis == QLatin1String("L"))
            entre(nombre + QStringLiteral(" like '%%'"), 2);
        else
            entre(nombre + QStringLiteral(" = "), 0);
    }
    }
    return c;
}

bool BuscaCondicion(db::Recordset& rs, const QString& condicion, SentidoBusqueda sentido)
{
    // Remembers the row by its N, since the search moves the recordset. At either end there is no
    // row to remember, and `vuelve` then does nothing.
    const QVariant n = rs.Eof() || rs.Bof() ? QVariant() : rs.value(QStringLiteral("N"));
    const auto vuelve = [&] {
        if (n.isNull())
            return;
        rs.Find(QStringLiteral("N=") + vb::CStr(n.toLongLong()), 0, db::SearchDirection::Forward,
                db::adbookmark::First);
    };
    try {
        switch (sentido) {
        case SentidoBusqueda::Primero:
            rs.Find(condicion, 0, db::SearchDirection::Forward, db::adbookmark::First);
            break;
        case SentidoBusqueda::Anterior:
            // Skipping one record keeps the current row, which may well meet the condition, from
            // being found again; the search from the first row skips none.
            rs.Find(condicion, 1, db::SearchDirection::Backward);
            break;
        case SentidoBusqueda::Siguiente:
            rs.Find(condicion, 1, db::SearchDirection::Forward);
            break;
        }
    } catch (const db::DbException&) {
        // A condition the recordset rejects raises an error; the row is restored before the caller
        // gets to show it.
        vuelve();
        throw;
    }
    // A forward search without a match ends at Eof and a backward one at Bof, so both are tested.
    if (!rs.Eof() && !rs.Bof())
        return true;
    vuelve();
    return false;
}

// ---- Search across the sheet -------------------------------------------

int CuentaBarras(const QString& texto)
{
    return int(texto.count(u'|'));
}

QString TextoCeldaBusqueda(const QVariant& v, const RegCaracteristica* car)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return fechaGuardada(v);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (db::isNumberVariant(v)) {
        const double d = v.toDouble();  // Qt form: a stored number, shown through the runtime
        // Only numeric characteristics have a mask: 1.5 with the mask 0.00 is searched as "1.50",
        // as the grid shows it, and without a mask as plain "1.5".
        const QString mascara = car && esNumerica(*car) ? vb::Trim(car->FormatoValor) : QString();
        return mascara.isEmpty() ? vb::CStr(d) : vb::Format(d, mascara);
    }
    return v.toString();
}

QString TextoPegado(const QVariantList& reservadas, const QVariantList& valores, bool auditoria,
                    const ArregloCaracteristicas& car)
{
    QString t;
    // Both forms put five bars before the first characteristic, one for each column from Fecha to
    // Flags. Its matches therefore give column 6 with or without the audit view, the same number
    // CondicionBusqueda uses.
    if (auditoria) {
        for (int k = 0; k < 4; ++k)
            t += (k == 0 ? fechaGuardada(reservadas.value(k)) : TextoCeldaBusqueda(reservadas.value(k))) + u'|';
        t += u'|';
    } else {
        t = QStringLiteral("|||||");
    }
    // `valores` counts from 0 and characteristics from 1, hence the shift by one; a value beyond
    // the known characteristics is added without a mask.
    for (int i = 0; i < valores.size(); ++i)
        t += TextoCeldaBusqueda(valores[i], i + 1 < car.size() ? &car[i + 1] : nullptr) + u'|';
    return t;
}

QString PatronLiteral(const QString& texto)
{
    QString p;
    p.reserve(texto.size() + 8);
    for (QChar ch : texto) {
        // Escapes what LIKE would read as a wildcard, so 50% becomes %50\%% and finds a real
        // percent sign. The condition that uses the pattern must name the backslash in its ESCAPE
        // clause.
        if (ch == u'\\' || ch == u'%' || ch == u'_' || ch == u'[')
            p += u'\\';
        p += ch;
    }
    return u'%' + p + u'%';
}

ConsultaBusqueda ConsultaBuscaAll(const QString& tipo, const QString& tabla, const ArregloCaracteristicas& car,
                                  bool auditoria, const QString& texto)
{
    const bool jet = tipo == tipobd::Jet;
    // BuscaEnHoja reads these fields by position: N is 0, Fecha to Bitacora are 1 to 4, and
    // characteristic 1 is 5. Columns that are not searched are selected too, so that the positions
    // hold.
    QStringList columnas{QStringLiteral("N"), QStringLiteral("Fecha"), QStringLiteral("Turno"), QStringLiteral("Operador"),
                         QStringLiteral("Bitacora")};
    QStringList buscadas, sinTexto;
    if (auditoria) {
        buscadas << (jet ? QStringLiteral("Format(Fecha, 'yyyy-mm-dd hh:nn:ss')") : fechaTextoServidor(tipo))
                 << QStringLiteral("Turno") << QStringLiteral("Operador") << QStringLiteral("Bitacora");
    }
    // Only these characters can be part of a number the grid shows.
    static const QString cifras = QStringLiteral("0123456789.,-+Ee ");
    // "12.5" may be part of a shown number and "12a" may not; for the latter, the numeric columns
    // with a mask are left out of the conditions.
    const bool comoNumero = std::all_of(texto.cbegin(), texto.cend(), [](QChar ch) { return cifras.contains(ch); });
    for (int i = 1; i < car.size(); ++i) {
        const QString nombre = NombreSQL(tipo, vb::Trim(car[i].ClaveCar));
        columnas << nombre;
        const QString mascara = vb::Trim(car[i].FormatoValor);
        if (!esNumerica(car[i]) || mascara.isEmpty())
            buscadas << nombre;
        else if (comoNumero)
            // A number is looked for as the grid shows it, which the rows'
            // own formatting decides below: every number may hold the text.
            // A text no number can hold skips the column.
            sinTexto << nombre + QStringLiteral(" IS NOT NULL");
    }
    ConsultaBusqueda c;
    // An empty statement tells the caller that no row can match, for instance when letters are
    // searched and every column is a number with a mask.
    if (texto.isEmpty() || (buscadas.isEmpty() && sinTexto.isEmpty()))
        return c;
    QStringList condiciones;
    // Each condition adds one question mark and one value in the same step, which keeps them in
    // order; the IS NOT NULL conditions added afterwards take no value.
    for (const QString& b : buscadas) {
        if (jet) {
            condiciones << QStringLiteral("InStr(") + b + QStringLiteral(", ?) > 0");
            c.params << texto;
        } else {
            condiciones << b + QStringLiteral(" LIKE ? ESCAPE '\\'");
            c.params << PatronLiteral(texto);
        }
    }
    condiciones << sinTexto;
    // JET compares exactly, so every row it returns holds at least one hit
    // and the first rows give all the hits that count; a server's LIKE may
    // ignore letter case and return rows without one.
    c.sql = (jet ? QStringLiteral("Select top ") + vb::CStr(kMaxAciertos) + u' ' : QStringLiteral("Select "))
        + columnas.join(QStringLiteral(", ")) + QStringLiteral(" from ") + tabla + QStringLiteral(" where (")
        + condiciones.join(QStringLiteral(" or ")) + QStringLiteral(") order by Fecha, N");
    return c;
}

void AgregaAciertos(QList<Acierto>& aciertos, qint32 n, QString pegado, const QString& texto)
{
    if (texto.isEmpty())
        return;
    while (aciertos.size() < kMaxAciertos) {
        const qsizetype p = pegado.indexOf(texto, 0, Qt::CaseSensitive);
        if (p < 0)
            return;
        // The column is the number of bars before the match plus one. Searching 12 in
        // "|||||12|312|" gives column 6; once that 12 is removed the bars still stand, and the
        // next match gives 7.
        aciertos << Acierto{n, CuentaBarras(pegado.left(p)) + 1};
        pegado.remove(p, texto.size());
    }
}

QList<Acierto> BuscaEnHoja(db::Conexion& con, const QString& texto, bool auditoria)
{
    const EstadoGlobal& g = Globales();
    QList<Acierto> aciertos;
    if (vb::Trim(texto).isEmpty())
        return aciertos;
    const ConsultaBusqueda q = ConsultaBuscaAll(g.TipoBD, g.TablaDatos, g.Caracteristicas, auditoria, texto);
    if (q.sql.isEmpty())
        return aciertos;
    db::Recordset rs = con.OpenRecordset(q.sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
    const int campos = rs.FieldCount();
    // A number cannot hold a text with other characters than a number's, so
    // its cell needs no formatting (its place in the glued text stays).
    static const QString cifras = QStringLiteral("0123456789.,-+Ee ");
    // A text with a bar may run from one cell into the next, so the numbers must then be written
    // out even if the text holds other characters.
    const bool numeros = texto.contains(u'|') || std::all_of(texto.cbegin(), texto.cend(), [](QChar ch) { return cifras.contains(ch); });
    for (; !rs.Eof() && aciertos.size() < kMaxAciertos; rs.MoveNext()) {
        QVariantList reservadas, valores;
        // The glued text holds the reserved fields only with the audit view.
        if (auditoria)
            for (int k = 1; k <= 4; ++k)
                reservadas << rs.value(k);
        // Field 5 is characteristic 1, hence k - 4. A number that cannot match is passed as an
        // empty value, which still gets its bar, so the columns after it keep their numbers.
        for (int k = 5; k < campos; ++k)
            valores << (numeros || k - 4 >= g.Caracteristicas.size() || !esNumerica(g.Caracteristicas[k - 4]) ? rs.value(k)
                                                                                                       : QVariant());
        AgregaAciertos(aciertos, qint32(rs.value(0).toLongLong()), TextoPegado(reservadas, valores, auditoria, g.Caracteristicas),
                       texto);
    }
    return aciertos;
}

// ---- Copy of a column ---------------------------------------------------

namespace {

bool enCatalogo(const QString& sql, const QString& codigo)
{
    return cuenta(Globales().ConConfig, sql, {codigo}) > 0;
}

// The refusal of a code that cannot name the target, or is not in the
// catalog; empty when all may be used.
QString rechazoCodigos(const QString& f, const QString& m, const QString& pr, const QString& c)
{
    // The form of the codes is checked before the catalog, because the target's names are built
    // from them; the first code that fails decides the message.
    for (const QString& codigo : {f, m, pr, c})
        if (!CodigoValidoHoja(codigo))
            return LangText(12, 9) + u' ' + codigo;
    if (!enCatalogo(QStringLiteral("Select count(*) from FRM where FRMCLAVE=?"), f))
        return LangText(13, 9) + u' ' + f;
    if (!enCatalogo(QStringLiteral("Select count(*) from MAQ where MAQCLAVE=?"), m))
        return LangText(13, 9) + u' ' + m;
    if (!enCatalogo(QStringLiteral("Select count(*) from PRO where PROCLAVE=?"), pr))
        return LangText(13, 9) + u' ' + pr;
    db::Recordset rs = Globales().ConConfig.OpenRecordset(QStringLiteral("Select CXFCARAC from CXF where CXFFORMA=?"),
                                                         db::CursorType::Static, db::LockType::ReadOnly, {f});
    // The characteristic must belong to the format, not just exist. Case and padding are ignored,
    // and a match accepts the whole request by returning no text.
    for (; !rs.Eof(); rs.MoveNext())
        if (vb::Trim(rs.value(0).toString()).toUpper() == c.toUpper())
            return QString();
    return LangText(14, 9) + u' ' + c + QStringLiteral(" / ") + f;
}

} // namespace

ResultadoCopia CopiaColumna(const PeticionCopia& p, int* escritas)
{
    EstadoGlobal& g = Globales();
    const QString donde = QStringLiteral("CopiaCol. Aceptar_Click.");
    // Cleared first, so that a refusal or an error reports 0 rows; the count is set only after the
    // commit.
    if (escritas)
        *escritas = 0;
    const qint32 ini = NumeroRenglon(p.renIni), fin = NumeroRenglon(p.renFin);
    const QString f = vb::Trim(p.formato), m = vb::Trim(p.maquina), pr = vb::Trim(p.producto),
                  c = vb::Trim(p.caracteristica);
    // Holds the statement about to run, which the error box shows under the message.
    QString ultimo;
    try {
        if (p.colActual < 1 || p.colActual >= g.Caracteristicas.size())
            return ResultadoCopia::Rechazada;
        const QString rechazo = rechazoCodigos(f, m, pr, c);
        if (!rechazo.isEmpty()) {
            avisa(rechazo);
            return ResultadoCopia::Rechazada;
        }
        const NombresHoja t = NombresHojaDe(f, m, pr);
        db::Conexion destino;
        // A Jet sheet is a file inside its format and machine folders, so these are checked from
        // the outside in and the message names the first one missing. On a server the sheet is a
        // table, and its existence can be checked only after connecting.
        if (g.TipoBD == tipobd::Jet) {
            const QString carpetaF = files::resolve(files::joinPath(g.CarpetaHojas, f));
            if (!QFileInfo(carpetaF).isDir()) {
                avisa(LangText(4, 9) + u' ' + f);
                return ResultadoCopia::Rechazada;
            }
            if (!QFileInfo(files::resolve(files::joinPath(carpetaF, m))).isDir()) {
                avisa(LangText(5, 9) + u' ' + m);
                return ResultadoCopia::Rechazada;
            }
            const QString ruta = files::resolve(files::joinPath(g.CarpetaHojas, t.base));
            if (!QFileInfo(ruta).isFile()) {
                avisa(LangText(7, 9) + u' ' + ruta + kCr + LangText(8, 9));
                return ResultadoCopia::Rechazada;
            }
            if (!OpenDBOK(ConnStr(ruta), destino, true))
                return ResultadoCopia::Error;
        } else {
            if (!OpenDBOK(t.cadena, destino, true))
                return ResultadoCopia::Error;
            if (TablaExisteSQL(destino, t.datos) == QLatin1String("NO")) {
                avisa(LangText(7, 9) + u' ' + t.datos + kCr + LangText(8, 9));
                return ResultadoCopia::Rechazada;
            }
        }
        QString columna;
        // Keeps the name as the target's catalog writes it, since the code was typed by the user
        // and may differ in case.
        for (const db::CatalogColumn& k : db::Catalogo(destino).Columns(TablaSQLReverse(t.datos)))
            if (vb::Trim(k.name).toUpper() == c.toUpper())
                columna = k.name;
        if (columna.isEmpty()) {
            avisa(LangText(9, 9) + u' ' + c + kCr + LangText(10, 9));
            return ResultadoCopia::Rechazada;
        }

        Espera espera;
        db::Conexion* origen = AbreConDatos();
        if (!origen)
            return ResultadoCopia::Error;
        ultimo = QStringLiteral("Select ") + g.Caracteristicas[0].ColumnasSelect + QStringLiteral(" from ") + g.TablaDatos
            + QStringLiteral(" where N between ? and ? order by Fecha, N");
        db::Recordset fuente = origen->OpenRecordset(ultimo, db::CursorType::Static, db::LockType::ReadOnly, {ini, fin});
        // An empty range counts as done with 0 rows, and neither a reason is asked nor a log row
        // written.
        if (fuente.Eof())
            return ResultadoCopia::Hecha;

        // The target's own records and limits judge the rows written there.
        ArregloCaracteristicas tc;
        LeeColumnasFormato(f, tc);
        HistEspecificacionesT th;
        LeeTablaSpecs(tc, th, m, pr, false);
        CargaCaracteristicas(tc, th, pr, m);
        const QString accion = QStringLiteral("%1 ") + LangText(11, 9) + u' '
            + vb::Trim(g.Caracteristicas[p.colActual].ClaveCar) + QStringLiteral(" N=") + vb::CStr(ini) + u'-'
            + vb::CStr(fin) + QStringLiteral(" -> ") + f + u'/' + m + u'/' + pr + u'/' + columna;
        const bool registra = g.PoliticaSeguridad.RMaBiCa == 1;
        // The reason is asked before the transaction begins. The number of rows is not known yet,
        // so the question shows "n" where the log row will show the count.
        const QString razon = registra ? RazonLog(accion.arg(QStringLiteral("n"))) : QString();

        const QString col = NombreSQL(g.TipoBD, columna);
        const QString leeFecha = QStringLiteral("Select * from ") + t.datos + QStringLiteral(" where FECHA = ? order by N");
        const QString actualiza = QStringLiteral("Update ") + t.datos + QStringLiteral(" set ") + col
            + QStringLiteral(" = ?, FLAGS = ? where N = ?");
        const QString agrega = QStringLiteral("Insert into ") + t.datos + QStringLiteral(" (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, ")
            + col + QStringLiteral(") values (?, ?, ?, ?, ?, ?)");
        // The source's select list starts with six reserved fields, so characteristic 1 is field
        // 6.
        const int iValor = 5 + p.colActual;
        int n = 0;
        double primera = 0;
        db::Transaccion tx(destino);
        for (; !fuente.Eof(); fuente.MoveNext()) {
            const QVariant fecha = fuente.value(1);
            const QVariant valor = fuente.value(iValor);
            const double dia = FechaDeCelda(fecha);
            ultimo = leeFecha;
            // Read again for each source row, so that cells filled earlier in this transaction no
            // longer count as free. With two source values at one date and one free row there, the
            // first value updates that row and the second is inserted as a new one.
            db::Recordset filas = destino.OpenRecordset(leeFecha, db::CursorType::Static, db::LockType::ReadOnly, {fecha});
            bool escrita = false;
            for (; !filas.Eof() && !escrita; filas.MoveNext()) {
                // A cell that already has a value is left alone; only an empty one at the same
                // date takes the copied value.
                if (!filas.value(columna).isNull())
                    continue;
                QHash<QString, QVariant> fila;
                for (int k = 0; k < filas.FieldCount(); ++k)
                    fila.insert(vb::Trim(filas.field(k).Name()).toUpper(), filas.value(k));
                // Replaces the empty value just read, so the flags are worked out for the row as
                // it will be after the update, together with its other characteristics.
                fila.insert(c.toUpper(), valor);
                const QVariant banderas = filas.value(QStringLiteral("FLAGS"));
                const int flags = NuevaBanderaFila(banderas.isNull() ? std::nullopt : std::optional<int>(banderas.toInt()),
                                                   bitsFila(tc, th, fila, dia));
                ultimo = actualiza;
                destino.Execute(actualiza, {valor, flags, filas.value(QStringLiteral("N"))});
                escrita = true;
            }
            if (!escrita) {
                QHash<QString, QVariant> fila{{c.toUpper(), valor}};
                const int flags = NuevaBanderaFila(0, bitsFila(tc, th, fila, dia));
                ultimo = agrega;
                // The source row's log book reaches this sheet through the
                // one note rule: its signatures were given for other cells.
                const QString nota = TextoBitacoraEditado(QString(), TextoDeBitacora(fuente.value(4)));
                destino.Execute(agrega, {fecha, fuente.value(2), fuente.value(3), nota.isEmpty() ? QVariant() : QVariant(nota),
                                         flags, valor});
            }
            ++n;
            // The earliest date copied, with 0 meaning none so far; it tells from where the sheet
            // has to be judged again.
            primera = primera == 0 ? dia : std::min(primera, dia);
        }
        if (registra) {
            ultimo = QStringLiteral("Insert into ") + t.log;
            // Written in the target's transaction, so an error here also undoes the copied values.
            GrabaLogEn(destino, t.log, accion.arg(n), razon);
        }
        tx.commit();
        if (escritas)
            *escritas = n;
        // The pending dates belong to the open sheet, so a copy into another sheet does not touch
        // them.
        if (t.cadena == g.CadenaDatos && t.datos == g.TablaDatos && n > 0) {
            EstadoPrincipal& e = Principal();
            e.FechaCambioRangos = FechaCambioMenor(e.FechaCambioRangos, primera);
            e.FechaCambioEstado = FechaCambioMenor(e.FechaCambioEstado, primera);
        }
        return ResultadoCopia::Hecha;
    } catch (const db::DbException& e) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(donde, ToErrorInfo(e), ultimo.isEmpty() ? QString() : QStringLiteral("\n\n") + ultimo,
                    ui::Icon::Exclamation);
        return ResultadoCopia::Error;
    }
}

// ---- Insertion and deletion of rows -------------------------------------

int InsertaRenglones(db::Conexion& con, qint32 n, double cuantos)
{
    const EstadoGlobal& g = Globales();
    db::Recordset actual = con.OpenRecordset(QStringLiteral("Select FECHA, TURNO, OPERADOR from ") + g.TablaDatos
                                                 + QStringLiteral(" where N = ?"),
                                             db::CursorType::Static, db::LockType::ReadOnly, {n});
    if (actual.Eof())
        return 0;
    const QDateTime t = vb::FromDate(FechaDeCelda(actual.value(0)));
    const QVariant turno = actual.value(1);
    // A blank shift is stored as 0, and text is reduced to the number it starts with.
    const int s = turno.isNull() || vb::Trim(turno.toString()).isEmpty() ? 0 : int(vb::Val(turno.toString()));
    const QString o = actual.value(2).isNull() ? QString() : actual.value(2).toString();
    const double k = vb::Round(cuantos);
    // The limits come before the conversion to int: 3.2 inserts 3 rows, -1 none, and 12000 stops
    // at 9999.
    const int total = k < 1 ? 0 : k > 9999 ? 9999 : int(k);
    const QString sql = QStringLiteral("Insert into ") + g.TablaDatos + QStringLiteral(" (FECHA, TURNO, OPERADOR) values (?, ?, ?)");
    db::Transaccion tx(con);
    // Each row is one second later than the one before, so three rows after 10:00:00 get 10:00:01
    // to 10:00:03 and sort behind it by date. An error in any of them undoes them all.
    for (int i = 1; i <= total; ++i)
        con.Execute(sql, {t.addSecs(i), s, o});
    tx.commit();
    return total;
}

QString ColumnaProtegidaOrtevia(db::Conexion& con, qint32 ini, qint32 fin)
{
    const EstadoGlobal& g = Globales();
    const ArregloCaracteristicas& car = g.Caracteristicas;
    // The protection applies only to sheets with a DECISION column; elsewhere the empty answer
    // lets the deletion go on.
    if (!tieneColumna(car, QStringLiteral("DECISION")))
        return QString();
    for (const QString& col : {QStringLiteral("ORDEN"), QStringLiteral("DCOMPRA")}) {
        if (!tieneColumna(car, col))
            continue;
        // Looks at the whole range of N without the user's filter, so a filled row blocks the
        // deletion even if the filter would have left it out.
        db::Recordset rs = con.OpenRecordset(QStringLiteral("Select ") + NombreSQL(g.TipoBD, col) + QStringLiteral(" from ")
                                                 + g.TablaDatos + QStringLiteral(" where N between ? and ?"),
                                             db::CursorType::Static, db::LockType::ReadOnly, {ini, fin});
        for (; !rs.Eof(); rs.MoveNext())
            if (!vb::Trim(rs.value(0).toString()).isEmpty())
                return col;
    }
    return QString();
}

QString AccionBorrado(qint64 c, qint32 ini, qint32 fin, const QString& filtro)
{
    // A single row shows only `ini`, several show both ends: 3 rows from 5 to 9 end in "N=5-9",
    // followed by the filter in brackets if there is one.
    QString t = c == 1 ? vb::CStr(c) + u' ' + LangText(1, 67) + QStringLiteral(" N=") + vb::CStr(ini)
                       : vb::CStr(c) + u' ' + LangText(2, 67) + QStringLiteral(" N=") + vb::CStr(ini) + u'-' + vb::CStr(fin);
    if (!filtro.isEmpty())
        t += QStringLiteral(" (") + filtro + u')';
    return t;
}

double FechaCambioMenor(double pendiente, double fecha)
{
    // 0 or less means no date on either side. With 45000 pending, a change at 44990 gives 44990
    // and one at 0 leaves 45000; with nothing pending, the new date is taken.
    if (fecha <= 0)
        return pendiente;
    return pendiente <= 0 ? fecha : std::min(pendiente, fecha);
}

ResultadoBorrado BorraRenglones(const PeticionBorrado& p, const QString& donde)
{
    const EstadoGlobal& g = Globales();
    ResultadoBorrado r;
    r.ini = NumeroRenglon(p.renIni);
    r.fin = NumeroRenglon(p.renFin);
    r.filtro = ReemplazaAlias(vb::Trim(p.filtro), g.Caracteristicas);
    // The statement for the error box, with the numbers and the filter written out; what actually
    // runs is `origen`, with its values bound.
    QString visible = g.TablaDatos + QStringLiteral(" where (N between ") + vb::CStr(r.ini) + QStringLiteral(" and ")
        + vb::CStr(r.fin) + u')';
    if (!r.filtro.isEmpty())
        visible += QStringLiteral(" and (") + r.filtro + u')';
    try {
        db::Conexion* con = AbreConDatos();
        if (!con)
            return r;
        if (g.NombreEmpresa.toUpper().contains(QLatin1String("ORTEVIA"))) {
            const QString col = ColumnaProtegidaOrtevia(*con, r.ini, r.fin);
            if (!col.isEmpty()) {
                ui::MsgBox(QStringLiteral("DialBorr\nNo se permite eliminar registros con contenido en ") + col,
                           ui::Buttons::Ok, ui::Icon::Critical);
                return r;
            }
        }
        // The typed filter is parsed first, and only the SQL and values that come out of it go
        // into the statement; an invalid filter stops here with its own message.
        const FiltroSQL f = AnalizaFiltro(r.filtro, ColumnasFiltro(g.Caracteristicas), g.TipoBD);
        if (!f.valido) {
            ui::MsgBox(f.error + QStringLiteral("\n\n") + r.filtro, ui::Buttons::Ok, ui::Icon::Exclamation);
            return r;
        }
        QString origen = g.TablaDatos + QStringLiteral(" where (N between ? and ?)");
        QVariantList params{r.ini, r.fin};
        if (!f.sql.isEmpty()) {
            // The brackets keep an "or" inside the filter from reaching rows outside the range of
            // N. The filter's values follow the two limits, in the order of the question marks.
            origen += QStringLiteral(" and (") + f.sql + u')';
            params << f.params;
        }
        // The earliest date has to be read now, while the rows still exist; the count goes into
        // the question and the log text.
        db::Recordset rs = con->OpenRecordset(QStringLiteral("Select Count(*), Min(FECHA) from ") + origen,
                                              db::CursorType::Static, db::LockType::ReadOnly, params);
        r.filas = rs.Eof() ? 0 : rs.value(0).toLongLong();
        const double primera = r.filas > 0 ? FechaDeCelda(rs.value(1)) : 0;
        rs.Close();
        if (r.filas == 0)
            return r;
        if (ui::MsgBox(vb::CStr(r.filas) + u' ' + LangText(r.filas == 1 ? 4 : 5, 11), ui::Buttons::OkCancel,
                       ui::Icon::Question)
            != ui::Answer::Ok)
            return r;
        // A failure in here has already been shown by BorraFilasConAudit, so the result is
        // returned without another box and with `borrado` not set.
        if (!BorraFilasConAudit(origen, params, AccionBorrado(r.filas, r.ini, r.fin, r.filtro), donde,
                                QStringLiteral("\n\nDelete from ") + visible))
            return r;
        // The monitors judge the sheet again from the earliest row that went,
        // or from an earlier change still waiting for them.
        EstadoPrincipal& e = Principal();
        e.FechaCambioRangos = FechaCambioMenor(e.FechaCambioRangos, primera);
        e.FechaCambioEstado = FechaCambioMenor(e.FechaCambioEstado, primera);
        r.borrado = true;
        r.quedaAbierto = false;
        return r;
    } catch (const db::DbException& e) {
        vb::SetMousePointer(vb::pointer::Default);
        // Reached by errors outside the deletion itself, such as a count the database rejects.
        ReportError(donde, ToErrorInfo(e), QStringLiteral("\n\nDelete from ") + visible, ui::Icon::Exclamation);
        return r;
    }
}

} // namespace vt
