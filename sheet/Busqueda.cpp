/*
 * Searches many sheets at once, each a JET file or a server table for one format, machine and
 * product, and gathers the matching rows into one grid with statistics per characteristic.
 * BusquedaGeneral::busca drives it: it reads the catalog, checks the filter, counts matches per
 * sheet in primeraPasada, copies the rows in segundaPasada and then runs calcula. ValoresBusqueda
 * holds the cells column by column while CaracteristicasBusqueda describes the same columns, so
 * both must grow in step. Columns count from 1: 1 to 3 name the sheet, 4 to 9 are the reserved
 * fields, and characteristics start at 10. textoTabla reads this shared state afterwards.
 */
#include "sheet/Busqueda.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/config/Etiquetas.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QFileInfo>

#include <sys/resource.h>

#include <cmath>

namespace vt {

namespace {

// Texts of the search window in the language table.
constexpr int kSeccion = 68;
enum TextoBusqueda {
    FiltroColumnaFalta = 20,   // the sheet's format lacks a column the filter names
    HojasConError = 21,        // closing line: sheets that failed
    FiltroNoValido = 22,       // the filter refused before the search
};

// The order is fixed. segundaPasada knows Fecha and Bitacora by their positions 1 and 4 here, and
// NewCol turns the six names into grid columns 4 to 9, which calcula and textoTabla take for
// granted by starting at 10.
const QStringList Reservadas = {QStringLiteral("N"),        QStringLiteral("Fecha"),    QStringLiteral("Turno"),
                                QStringLiteral("Operador"), QStringLiteral("Bitacora"), QStringLiteral("Flags")};

// The key form of a code, trimmed and in upper case. The catalog maps are filled with it, and
// CatalogoBusqueda::busca normalises its arguments the same way, so " ab1" and "AB1" meet on one
// key.
QString codigo(const QVariant& v) { return vb::UCase(vb::Trim(v.toString())); }

// Analysis types V and A are the ones whose cells hold measurements. The answer decides the
// column's storage class, the filter's column type and which statistics are run, so the three
// agree.
bool esNumerica(const QString& tipoAnalisis)
{
    const QString t = vb::UCase(vb::Trim(tipoAnalisis));
    return t == u"V" || t == u"A";
}

// A code that becomes part of a file or table name holds no separator
// and no "..", whatever the catalog says.
bool codigoSeguro(const QString& c)
{
    // An empty code is refused as well, since it would leave a hole in the path or table name. The
    // null character is refused with the separators.
    return !c.isEmpty() && !c.contains(u'/') && !c.contains(u'\\') && !c.contains(QLatin1String("..")) &&
           !c.contains(QChar(0));
}

// The column a filter names at a 1-based position.
QString palabraEn(const QString& texto, int posicion)
{
    // With "Peso > 5", position 1 gives "Peso" and position 6, the operator, gives an empty
    // string. Position 0 makes i equal to -1, so the loop does not start and the result is empty
    // too.
    qsizetype i = posicion - 1, j = i;
    while (j >= 0 && j < texto.size() && (texto[j].isLetterOrNumber() || texto[j] == u'_'))
        ++j;
    return i >= 0 && j > i ? texto.mid(i, j - i) : QString();
}

// How many sheets the first pass keeps open for the second: each holds a
// few descriptors (the file, its log, its shared index, its lock file), so
// an eighth of the process's allowance leaves room for everything else.
std::size_t hojasAbiertasMax()
{
    // A limit of 1024 descriptors gives 128 sheets, and one of 40 gives 5, raised to 8. When the
    // limit is unknown or infinite the answer is 128.
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) != 0 || l.rlim_cur == RLIM_INFINITY)
        return 128;
    return std::clamp<std::size_t>(std::size_t(l.rlim_cur / 8), 8, 4096);
}

// In this format language "nn" stands for minutes, because "mm" already means the month.
QString textoFecha(double serial) { return vb::FormatDate(serial, QStringLiteral("dd/mm/yyyy hh:nn:ss")); }

} // namespace

// ---------------------------------------------------------------------------
// ValoresBusqueda

void ValoresBusqueda::reinicia(qint64 filas)
{
    // Element 0 of cols_ is a placeholder that makes column numbers start at 1. The loop in
    // ponFilas skips it for the same reason.
    cols_.clear();
    cols_.emplace_back();
    filas_ = filas;
}

int ValoresBusqueda::agregaColumna(Clase clase)
{
    // Allocates only the vectors its class uses: texts for Texto, numbers with a state byte for
    // the others. Each has one slot more than the rows, because row numbers index directly and
    // slot 0 stays unused.
    Columna c;
    c.clase = clase;
    if (clase == Clase::Texto) {
        c.textos.resize(size_t(filas_ + 1));
    } else {
        c.numeros.resize(size_t(filas_ + 1));
        c.estado.resize(size_t(filas_ + 1));
    }
    cols_.push_back(std::move(c));
    return columnas();
}

void ValoresBusqueda::ponFilas(qint64 filas)
{
    // Resizes every column together so that one row number is valid in each of them. segundaPasada
    // uses it to grow the table while reading and to cut it to the rows really read at the end.
    for (size_t i = 1; i < cols_.size(); ++i) {
        Columna& c = cols_[i];
        if (c.clase == Clase::Texto) {
            c.textos.resize(size_t(filas + 1));
        } else {
            c.numeros.resize(size_t(filas + 1));
            c.estado.resize(size_t(filas + 1));
            // Loose texts are keyed by row in a separate map, so resizing the vectors does not
            // drop them. Those past the new last row are removed here.
            std::erase_if(c.textosSueltos, [&](const auto& kv) { return kv.first > filas; });
        }
    }
    filas_ = filas;
}

void ValoresBusqueda::ponFecha(qint64 fila, int columna, double serial)
{
    // The row and column must already exist, as nothing is checked here. A text column receives
    // the formatted date, while the other classes keep the serial itself.
    Columna& c = cols_[size_t(columna)];
    const size_t f = size_t(fila);
    if (c.clase == Clase::Texto) {
        c.textos[f] = textoFecha(serial);
        return;
    }
    // The cell may have held a text before, and a leftover entry would outlive the state that
    // points to it. Testing for an empty map first spares a lookup per cell in the usual column
    // without loose texts.
    if (!c.textosSueltos.empty())
        c.textosSueltos.erase(fila);
    c.numeros[f] = serial;
    c.estado[f] = 1;
}

void ValoresBusqueda::ponNumero(qint64 fila, int columna, double numero)
{
    // A number for a text column is handed to pon, which writes it as text. pon stores directly
    // and does not call back, so the two cannot recurse.
    Columna& c = cols_[size_t(columna)];
    if (c.clase == Clase::Texto) {
        pon(fila, columna, numero);
        return;
    }
    if (!c.textosSueltos.empty())
        c.textosSueltos.erase(fila);
    c.numeros[size_t(fila)] = numero;
    c.estado[size_t(fila)] = 1;
}

void ValoresBusqueda::ponTexto(qint64 fila, int columna, const QString& texto)
{
    // A text for a numeric or date column goes through pon, which keeps it as a loose text or, if
    // it is empty, marks the cell empty.
    Columna& c = cols_[size_t(columna)];
    if (c.clase != Clase::Texto) {
        pon(fila, columna, texto);
        return;
    }
    c.textos[size_t(fila)] = texto;
}

void ValoresBusqueda::pon(qint64 fila, int columna, const QVariant& v)
{
    // General entry for a value of unknown type. In numeric and date columns the state says how to
    // read the cell: 0 is empty, 1 is a number or date serial in numeros, and 2 is a text in
    // textosSueltos.
    Columna& c = cols_[size_t(columna)];
    const size_t f = size_t(fila);
    if (c.clase == Clase::Texto) {
        if (v.isNull())
            c.textos[f] = QString();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            c.textos[f] = vb::CStr(v.toDouble()); // Qt form: a stored number, shown through the runtime
        else if (v.typeId() == QMetaType::QDateTime)
            c.textos[f] = textoFecha(vb::ToDate(v.toDateTime()));
        else
            c.textos[f] = v.toString();
        return;
    }
    // Done before the type is examined, so that each path below, including the early returns for
    // null and numbers, leaves no old text behind.
    if (!c.textosSueltos.empty())
        c.textosSueltos.erase(fila);
    if (v.isNull()) {
        c.estado[f] = 0;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::Bool:
        c.numeros[f] = v.toDouble(); // Qt form: a stored number, no text is read
        c.estado[f] = 1;
        return;
    case QMetaType::QDateTime:
        c.numeros[f] = vb::ToDate(v.toDateTime());
        c.estado[f] = 1;
        return;
    case QMetaType::QDate:
        c.numeros[f] = vb::ToDate(v.toDate());
        c.estado[f] = 1;
        return;
    default:
        break;
    }
    const QString s = v.toString();
    // An empty text counts as no value in a numeric or date column. A text column differs: there
    // an empty but non-null string is still a stored value.
    if (s.isEmpty()) {
        c.estado[f] = 0;
        return;
    }
    // The text is kept as it came, even if it reads as a number. StatCalc later tries to convert
    // such cells, and texto shows them unchanged.
    c.estado[f] = 2;
    c.textosSueltos[fila] = s;
}

bool ValoresBusqueda::vacio(qint64 fila, int columna) const
{
    // In a text column emptiness is the null QString, so "" is not empty here. StatCalcAlfa
    // therefore tests the text as well.
    const Columna& c = cols_[size_t(columna)];
    if (c.clase == Clase::Texto)
        return c.textos[size_t(fila)].isNull();
    return c.estado[size_t(fila)] == 0;
}

std::optional<double> ValoresBusqueda::numero(qint64 fila, int columna) const
{
    // Gives a value only for state 1. A loose text such as "12.5" yields nothing even if it could
    // be converted, and a date column yields its serial.
    const Columna& c = cols_[size_t(columna)];
    if (c.clase == Clase::Texto || c.estado[size_t(fila)] != 1)
        return std::nullopt;
    return c.numeros[size_t(fila)];
}

QVariant ValoresBusqueda::valor(qint64 fila, int columna) const
{
    // Returns the cell in its natural type: a date for a date column, a double for a numeric one,
    // a string for texts, and an invalid QVariant when empty.
    const Columna& c = cols_[size_t(columna)];
    const size_t f = size_t(fila);
    if (c.clase == Clase::Texto)
        return c.textos[f].isNull() ? QVariant() : QVariant(c.textos[f]);
    switch (c.estado[f]) {
    case 1:
        return c.clase == Clase::Fecha ? QVariant(vb::FromDate(c.numeros[f])) : QVariant(c.numeros[f]);
    case 2:
        return c.textosSueltos.at(fila);
    default:
        return {};
    }
}

QString ValoresBusqueda::texto(qint64 fila, int columna) const
{
    // Both an empty cell and an empty string come back as an empty text, so a caller that must
    // tell them apart has to ask vacio.
    const Columna& c = cols_[size_t(columna)];
    const size_t f = size_t(fila);
    if (c.clase == Clase::Texto)
        return c.textos[f];
    switch (c.estado[f]) {
    case 1:
        return c.clase == Clase::Fecha ? textoFecha(c.numeros[f]) : vb::CStr(c.numeros[f]);
    case 2:
        return c.textosSueltos.at(fila);
    default:
        return {};
    }
}

std::size_t ValoresBusqueda::bytesNumericos() const
{
    // Counts capacity rather than size, so room reserved by growth is included. Strings, in text
    // columns or loose, are left out.
    std::size_t n = 0;
    for (const Columna& c : cols_)
        if (c.clase != Clase::Texto)
            n += c.numeros.capacity() * sizeof(double) + c.estado.capacity();
    return n;
}

// ---------------------------------------------------------------------------
// Statistics

void StatCalc(const QString& UniLim, double LSE, double LIE, double nominal, qint16& TMues,
              const ValoresBusqueda& Valores, int Columna, EstadisticaColumna& out)
{
    // TMues is a reference, so a subgroup size of 0 becomes 1 in the caller's column description
    // too. calcula copies the sizes beforehand so that the grid can still show the 0.
    if (TMues < 1)
        TMues = 1;
    AcumuladorCapacidad acc(TMues);
    for (qint64 r = 1; r <= Valores.filas(); ++r) {
        // Stored numbers go straight to the accumulator in row order. Other non-empty cells are
        // trimmed and used only if they read as a number, so a loose " 12 " counts and "n/a" is
        // ignored.
        if (auto x = Valores.numero(r, Columna)) {
            acc.add(*x);
        } else if (!Valores.vacio(r, Columna)) {
            const QString t = vb::Trim(Valores.texto(r, Columna));
            if (!t.isEmpty() && vb::IsNumeric(t))
                acc.add(vb::CDbl(t));
        }
    }
    IndicesCap c;
    // finish takes the nominal between the two limits, whereas StatCalc receives it after them.
    // Three doubles in the wrong order would still compile.
    acc.finish(UniLim, LSE, nominal, LIE, c);
    out.NDatos = qint32(c.count);
    // Without any data the minimum and maximum are set to 0 rather than to whatever the
    // accumulator holds.
    const bool hay = c.count > 0;
    out.Min = hay ? c.min : 0;
    out.Max = hay ? c.max : 0;
    out.Media = c.mean;
    out.RangoP = c.meanRange;
    out.SDRMC = c.sdN;
    out.SDSSD = c.sdN1;
    out.SDRD2 = c.sdR;
    out.SDRG = c.sdT;
    out.PP = c.Pp;
    out.PPK = c.Ppk;
    out.CP = c.Cp;
    out.CPK = c.Cpk;
    out.CPM = c.Cpm;
    out.CPMK = c.Cpmk;
    out.acn = c.inside;
    out.acni = c.below;
    out.acns = c.above;
}

void StatCalcAlfa(const ValoresBusqueda& Valores, int Columna, qint32& NDatos)
{
    // Adds to NDatos without resetting it, so the caller must pass a fresh counter; calcula does,
    // from a newly assigned vector. A cell holding only blanks is counted, since nothing is
    // trimmed here.
    for (qint64 r = 1; r <= Valores.filas(); ++r)
        if (!Valores.vacio(r, Columna) && !Valores.texto(r, Columna).isEmpty())
            ++NDatos;
}

// ---------------------------------------------------------------------------
// Filter words

bool Selected(const QString& texto, const QStringList& lista)
{
    // Starts at 1: element 0 is a filler, and primeraPasada puts an empty string there. The
    // comparison is exact, so the list must hold codes in upper case like those it is compared
    // with. A list with nothing after the filler selects nothing.
    for (qsizetype i = 1; i < lista.size(); ++i)
        if (lista[i] == texto)
            return true;
    return false;
}

QString Reemplaza(const QString& texto, const QString& palabra, const QString& nuevo)
{
    // The word must be given in upper case, because it is looked for in an upper-case copy while
    // the cut is made in the original text. "[Shift]='1'" with SHIFT and TURNO becomes
    // "TURNO='1'". The replacement must not contain the bracketed word itself, or the loop would
    // not end.
    const QString buscada = u'[' + palabra + u']';
    QString t = texto;
    for (;;) {
        const qsizetype at = vb::UCase(t).indexOf(buscada);
        if (at < 0)
            return t;
        t = t.left(at) + nuevo + t.mid(at + buscada.size());
    }
}

QString TraduceFiltro(const QString& filtro, const ArregloCaracteristicas& caracteristicas)
{
    // English names for the reserved columns. A word is left alone when a characteristic has that
    // very code: if one is called LOG, "[LOG]" goes on meaning that characteristic and not
    // BITACORA.
    static const std::pair<const char*, const char*> palabras[] = {
        {"DATETIME", "FECHA"}, {"SHIFT", "TURNO"}, {"OPERATOR", "OPERADOR"}, {"LOG", "BITACORA"}};
    QString t = filtro;
    for (const auto& [palabra, nuevo] : palabras) {
        const QString p = QString::fromLatin1(palabra);
        bool esColumna = false;
        for (qsizetype i = 1; i < caracteristicas.size(); ++i)
            if (vb::UCase(vb::Trim(caracteristicas[i].ClaveCar)) == p)
                esColumna = true;
        if (!esColumna)
            t = Reemplaza(t, p, QString::fromLatin1(nuevo));
    }
    return t;
}

QString FiltroBuscar(const QString& claveCar, const QString& buscar)
{
    // The search text is a literal of the condition: its quotes are doubled
    // so that it stays one.
    QString b = buscar;
    // Searching O'Neil in NOMBRE gives (NOMBRE like '%O''Neil%').
    b.replace(u'\'', QStringLiteral("''"));
    return u'(' + claveCar + QStringLiteral(" like '%") + b + QStringLiteral("%')");
}

// ---------------------------------------------------------------------------
// Catalog

void CatalogoBusqueda::lee(db::Conexion& config)
{
    // Reads the three catalog tables into memory once, so that both passes can look up limits and
    // names for each sheet without asking the database again. Each recordset lives in its own
    // block and is gone before the next query opens.
    caracteristicas.clear();
    cxp.clear();
    car.clear();
    {
        // Ordering by position within the format matters: the list keeps this order, and NewCol
        // creates the grid's columns in it.
        db::Recordset rs = config.OpenRecordset(
            QStringLiteral("Select CXFFORMA, CXFCARAC, CXFPOSIC From CXF Order by CXFFORMA, CXFPOSIC, CXFCARAC"),
            db::CursorType::ForwardOnly);
        ++sentencias;
        for (; !rs.Eof(); rs.MoveNext())
            caracteristicas[codigo(rs.value(0))].append(vb::Trim(rs.value(1).toString()));
    }
    {
        db::Recordset rs = config.OpenRecordset(
            QStringLiteral("Select CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPETAPA, CXPLSUPE, CXPLMEDE, "
                           "CXPLINFE, CXPLSUPN, CXPMEDIA, CXPLINFN, CXPTSUBG, CXPDECIM From CXP"),
            db::CursorType::ForwardOnly);
        ++sentencias;
        for (; !rs.Eof(); rs.MoveNext()) {
            // Fields are read by position, so the numbers below must follow the column list of the
            // query above. A null limit becomes 0 and cannot be told from a real 0 afterwards.
            FilaCXP f;
            f.analisis = rs.value(3).toString();
            f.lados = rs.value(4).toString();
            f.etapa = rs.value(5).toString();
            f.lse = NuloACero(rs.value(6));
            f.nominal = NuloACero(rs.value(7));
            f.lie = NuloACero(rs.value(8));
            f.lsc = NuloACero(rs.value(9));
            f.central = NuloACero(rs.value(10));
            f.lic = NuloACero(rs.value(11));
            f.subgrupo = vb::CInt(NuloACero(rs.value(12)));
            f.decimales = vb::CInt(NuloACero(rs.value(13)));
            // The key is machine, product and characteristic, where "***" may stand for any
            // machine or product. If two rows give the same key, the one read last stays.
            cxp[{codigo(rs.value(0)), codigo(rs.value(1)), codigo(rs.value(2))}] = f;
        }
    }
    {
        db::Recordset rs = config.OpenRecordset(QStringLiteral("Select * From CAR"), db::CursorType::ForwardOnly);
        ++sentencias;
        // The columns are found by name, so a CAR table with fewer descriptions still loads.
        // CARDESC3 sets idx[3]; idx[0] is unused, and -1 marks a column that is absent.
        int idx[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        int idxClave = -1, idxUnidad = -1;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QString n = vb::UCase(rs.field(i).Name());
            if (n == u"CARCLAVE")
                idxClave = i;
            else if (n == u"CARUNIDM")
                idxUnidad = i;
            else if (n.startsWith(QLatin1String("CARDESC")) && n.size() == 8 && n[7] >= u'1' && n[7] <= u'7')
                idx[n[7].unicode() - u'0'] = i;
        }
        // Without a CARCLAVE column there is no key, so no row is read and names fall back to the
        // characteristic's code.
        for (; idxClave >= 0 && !rs.Eof(); rs.MoveNext()) {
            FilaCAR f;
            for (int l = 1; l <= 7; ++l)
                if (idx[l] >= 0)
                    f.desc[size_t(l)] = rs.value(idx[l]).toString();
            if (idxUnidad >= 0)
                f.unidad = vb::Trim(rs.value(idxUnidad).toString());
            car[codigo(rs.value(idxClave))] = f;
        }
    }
}

const FilaCXP* CatalogoBusqueda::busca(const QString& maquina, const QString& producto,
                                       const QString& caracteristica) const
{
    // Goes from the most specific row to the most general: exact machine and product, any machine,
    // any product, then any of both. For M1, P1 and PESO, a row (***, P1, PESO) therefore wins
    // over (M1, ***, PESO). The pointer refers into cxp and is good only until the catalog is read
    // again or replaced; null means no row applies.
    const QString m = vb::UCase(vb::Trim(maquina)), p = vb::UCase(vb::Trim(producto));
    const QString c = vb::UCase(vb::Trim(caracteristica));
    const QString any = QStringLiteral("***");
    for (const auto& k : {std::make_tuple(m, p, c), std::make_tuple(any, p, c), std::make_tuple(m, any, c),
                          std::make_tuple(any, any, c)}) {
        auto it = cxp.find(k);
        if (it != cxp.end())
            return &it->second;
    }
    return nullptr;
}

QDateTime UltimaEscrituraJet(const QString& path)
{
    const QFileInfo f(path);
    QDateTime t = f.lastModified();
    // With a write-ahead log, recent changes may sit in the file beside the database while the
    // database's own time stays old. Looking at the main file alone would make primeraPasada skip
    // sheets that have new rows.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists() && wal.lastModified() > t)
        t = wal.lastModified();
    return t;
}

// ---------------------------------------------------------------------------
// The search

void BusquedaGeneral::agregaLog(const QString& linea, bool arriba)
{
    if (arriba)
        log.prepend(linea);
    else
        log.append(linea);
}

BusquedaGeneral::Condicion BusquedaGeneral::condicion(const QStringList& columnas, const std::vector<bool>& numericas,
                                                      const QString& tipo) const
{
    // Builds the Where clause for one sheet from the filter and the date range. It needs the
    // sheet's own columns, because a filter may name a characteristic that one format has and
    // another lacks. A column without a flag in numericas is treated as text.
    Condicion out;
    QList<ColumnaFiltro> cols = {
        {QStringLiteral("N"), ColumnaFiltro::Numero},       {QStringLiteral("FECHA"), ColumnaFiltro::Fecha},
        {QStringLiteral("TURNO"), ColumnaFiltro::Texto},    {QStringLiteral("OPERADOR"), ColumnaFiltro::Texto},
        {QStringLiteral("BITACORA"), ColumnaFiltro::Texto}, {QStringLiteral("FLAGS"), ColumnaFiltro::Texto},
    };
    for (qsizetype i = 0; i < columnas.size(); ++i)
        cols.append({columnas[i], size_t(i) < numericas.size() && numericas[size_t(i)] ? ColumnaFiltro::Numero
                                                                                       : ColumnaFiltro::Texto});
    const QString traducido = TraduceFiltro(vb::Trim(filtro), Globales().Caracteristicas);
    const FiltroSQL f = AnalizaFiltro(traducido, cols, tipo);
    if (!f.valido) {
        out.valida = false;
        out.error = f.error;
        out.posicion = f.posicion;
        // The position counts in the translated filter, not in what the user typed, so the word
        // must be cut from the same text.
        out.columna = palabraEn(traducido, f.posicion);
        return out;
    }
    // An empty filter adds no clause: "()" would be a syntax error on every
    // sheet, and the search would report nothing found as if it had worked.
    QString sql;
    if (!vb::Trim(f.sql).isEmpty())
        sql = u'(' + f.sql + QStringLiteral(") and ");
    // Splits each serial into day and time of day: 45000.75 becomes 45000 and 0.75. Both ends of
    // the range are inclusive. The dates are written into the SQL, so params carries just the
    // filter's values.
    const double d = std::floor(desde), h = std::floor(hasta);
    sql += QStringLiteral("(Fecha>=") + FechaSQL(tipo, d, desde - d) + QStringLiteral(") and (Fecha<=") +
           FechaSQL(tipo, h, hasta - h) + u')';
    out.sql = sql;
    out.params = f.params;
    return out;
}

int BusquedaGeneral::UbicaCol(const QString& nombre) const
{
    // Returns the first match, ignoring case. A characteristic can own several columns, one for
    // each analysis type met, and the later ones are not reported. -99 means there is none.
    for (qsizetype i = 1; i < CaracteristicasBusqueda.size(); ++i)
        if (CaracteristicasBusqueda[i].ClaveCar.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    return -99;
}

int BusquedaGeneral::NewCol(const QString& maquina, const QString& producto, const QString& caracteristica)
{
    // Finds or creates the column for a characteristic as this machine and product define it. The
    // key joins type and name, so PESO measured as V on one sheet and without a catalog row on
    // another gives "V.PESO" and "X.PESO", two columns. Limits and decimals come from the sheet
    // that creates the column; later sheets with the same key share them.
    const FilaCXP* cxp = catalogo_.busca(maquina, producto, caracteristica);
    const QString tipo = cxp ? cxp->analisis : QStringLiteral("X");
    const QString claveBusqueda = tipo + u'.' + caracteristica;
    for (qsizetype i = 1; i < CaracteristicasBusqueda.size(); ++i)
        if (CaracteristicasBusqueda[i].ClaveBusqueda == claveBusqueda)
            return int(i);

    // The index the new entry will have once it is appended below. It must equal the number
    // Valores gives its column, so nothing may be added to one array without the other.
    const int columna = int(CaracteristicasBusqueda.size());
    const QString nombre = vb::UCase(caracteristica);
    // Text is the default, so a characteristic without a catalog row keeps whatever it holds as
    // text. The reserved names N, FLAGS and FECHA get their class from the name when the catalog
    // does not call them numeric.
    ValoresBusqueda::Clase clase = ValoresBusqueda::Clase::Texto;
    if (cxp && esNumerica(cxp->analisis))
        clase = ValoresBusqueda::Clase::Numero;
    else if (nombre == u"N" || nombre == u"FLAGS")
        clase = ValoresBusqueda::Clase::Numero;
    else if (nombre == u"FECHA")
        clase = ValoresBusqueda::Clase::Fecha;
    Valores.agregaColumna(clase);

    RegCaracteristica reg;
    reg.ClaveCar = caracteristica;
    reg.ClaveBusqueda = claveBusqueda;
    const EstadoGlobal& g = Globales();
    // Language numbers outside 1 to 7 would index past the descriptions. The current language
    // falls back to 1, and the second one to 2, or to 1 when the current is already 2.
    const int actual = g.IdiomaActual >= 1 && g.IdiomaActual <= 7 ? g.IdiomaActual : 1;
    const int segundo = g.OrdenIdiomas[1] >= 1 && g.OrdenIdiomas[1] <= 7 ? g.OrdenIdiomas[1] : (actual == 2 ? 1 : 2);
    auto car = catalogo_.car.find(vb::UCase(vb::Trim(caracteristica)));
    if (car != catalogo_.car.end()) {
        reg.Descripciones[size_t(actual)] = CapitalizaTitulo(car->second.desc[size_t(actual)]);
        reg.Descripciones[size_t(segundo)] = CapitalizaTitulo(car->second.desc[size_t(segundo)]);
        reg.Unidad = car->second.unidad;
    } else {
        // In the second language, columns 5 to 8 take texts 48 to 51: Fecha is 48, Turno 49,
        // Operador 50 and Bitacora 51. N, Flags and characteristics missing from CAR keep their
        // code.
        reg.Descripciones[size_t(actual)] = caracteristica;
        // The second language's names of the reserved columns, from the
        // language table in that language.
        reg.Descripciones[size_t(segundo)] =
            columna >= 5 && columna <= 8 ? g.TablaIdioma.text(segundo, 48 + columna - 5, kSeccion) : caracteristica;
    }
    if (cxp) {
        reg.TipoAnalisis = cxp->analisis;
        reg.LadosLimite = cxp->lados;
        reg.Etapa = cxp->etapa;
        reg.EspSup = cxp->lse;
        reg.EspNom = cxp->nominal;
        reg.EspInf = cxp->lie;
        reg.LimSupCtl = cxp->lsc;
        reg.LinCentral = cxp->central;
        reg.LimInfCtl = cxp->lic;
        reg.TamSubgrupo = cxp->subgrupo;
        reg.Decimales = cxp->decimales;
        const int d = cxp->decimales;
        if (d > 0) {
            // Sliding a window along the pattern gives the decimals. For d = 2, seven characters
            // from position 2 are "###0.00", and the mean's pattern gives "####0.000", one decimal
            // more than the values.
            reg.FormatoValor = vb::Mid(QStringLiteral("####0.000000"), d, 7);
            reg.FormatoMedia = vb::Mid(QStringLiteral("#####0.0000000"), d, 9);
        } else {
            reg.FormatoValor = QStringLiteral("######0");
            reg.FormatoMedia = QStringLiteral("#######0.0");
        }
    }
    CaracteristicasBusqueda.append(reg);
    return columna;
}

void BusquedaGeneral::primeraPasada(db::Conexion& config)
{
    EstadoGlobal& g = Globales();
    // Lists the format, machine and product combinations whose format contains the characteristic
    // in clave. The "***" rows are catalog wildcards with no sheet of their own, so they are left
    // out.
    db::Recordset rs = config.OpenRecordset(
        QStringLiteral("Select Distinct FXP.FXPFORMA, PXM.PXMMAQUI, PXM.PXMPRODU"
                       " From (CXF Inner Join FXP On CXF.CXFFORMA = FXP.FXPFORMA) Inner Join PXM On FXP.FXPPRODU = PXM.PXMPRODU"
                       " Where (CXF.CXFCARAC=?) and (PXM.PXMMAQUI<>'***') and (PXM.PXMPRODU<>'***')"
                       " Order by FXPFORMA, PXMMAQUI, PXMPRODU"),
        db::CursorType::ForwardOnly, db::LockType::ReadOnly, {clave});
    ++sentenciasCatalogo;
    // The empty first element is the slot that Selected skips; without it the first chosen code
    // would be ignored.
    const QStringList selF = QStringList{QString()} + formatos;
    const QStringList selM = QStringList{QString()} + maquinas;
    const QStringList selP = QStringList{QString()} + productos;
    const bool jet = g.TipoBD == tipobd::Jet;
    const QDateTime inicio = vb::FromDate(desde);
    QString cadenaServidorResuelta;
    const std::size_t maxAbiertas = hojasAbiertasMax();
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString f = codigo(rs.value(0)), m = codigo(rs.value(1)), p = codigo(rs.value(2));
        if (!Selected(f, selF) || !Selected(m, selM) || !Selected(p, selP))
            continue;
        if (etiqueta)
            etiqueta(p);
        HojaBusqueda h{QString(), m, p, f, QString(), QString(), 0};
        // Checked before any name is built from the codes. The combination is logged and counted
        // as failed, and the search goes on with the next one.
        if (!codigoSeguro(f) || !codigoSeguro(m) || !codigoSeguro(p)) {
            agregaLog(f + u'\\' + m + u'\\' + p + QStringLiteral(".  ") + LangText(46, kSeccion), false);
            ++hojasFallidas;
            continue;
        }
        if (jet) {
            h.hoja = files::resolve(files::joinPath(g.CarpetaHojas, f + u'/' + m + u'/' + p + QStringLiteral(".MDB")));
            // A file that is missing or was last written before the start of the range is passed
            // over without being opened, logged or counted as a failure.
            if (!QFileInfo(h.hoja).isFile() || UltimaEscrituraJet(h.hoja) < inicio) {
                if (detener && detener())
                    break;
                continue;
            }
            h.cadena = ConnStr(h.hoja);
            h.tabla = QStringLiteral("Datos");
        } else {
            h.hoja = QStringLiteral("Datos_") + f + u'_' + m + u'_' + p;
            // Resolved once, at the first server sheet, and reused. Every server sheet then has
            // the same connection string, so abiertas_ holds one entry for all of them.
            if (cadenaServidorResuelta.isEmpty())
                cadenaServidorResuelta = cadenaServidor.isEmpty() ? ConnStr(SQLFileDat(g.CatalogoBD)) : cadenaServidor;
            h.cadena = cadenaServidorResuelta;
            h.tabla = TablaSQL(h.hoja);
        }
        const QStringList columnas = catalogo_.caracteristicas[f];
        std::vector<bool> numericas;
        for (const QString& c : columnas) {
            const FilaCXP* x = catalogo_.busca(m, p, c);
            numericas.push_back(x && esNumerica(x->analisis));
        }
        // Done per sheet because the columns and their types depend on the format, machine and
        // product. A sheet that lacks a column named in the filter is logged and left out, but
        // does not count as failed.
        const Condicion cond = condicion(columnas, numericas, g.TipoBD);
        if (!cond.valida) {
            agregaLog(h.hoja + QStringLiteral(".  ") + LangText(FiltroColumnaFalta, kSeccion) + u' ' + cond.columna +
                          QStringLiteral(" (") + cond.error + u')',
                      false);
        } else {
            try {
                db::Conexion con = conexion(h.cadena);
                db::Recordset n = con.OpenRecordset(QStringLiteral("Select Count(*) From ") + h.tabla +
                                                        QStringLiteral(" Where ") + cond.sql,
                                                    db::CursorType::ForwardOnly, db::LockType::ReadOnly, cond.params);
                ++sentenciasHojas;
                h.registros = n.Eof() ? 0 : qint64(NuloACero(n.value(0)));
                // Keeps JET files that will be read again, and the server connection even when
                // this table had no rows. Past the limit nothing is kept, and conexion opens the
                // sheet anew in the second pass.
                if ((h.registros > 0 || !jet) && abiertas_.size() < maxAbiertas)
                    abiertas_.emplace(h.cadena, con);
                // Sheets with matches go to the top of the log, so the last one found comes first,
                // while those with 0 go to the end. Only the former enter hojas and are read in
                // the second pass.
                if (h.registros > 0) {
                    agregaLog(h.hoja + QStringLiteral(".  ") + LangText(47, kSeccion) + u' ' + vb::CStr(h.registros), true);
                    hojas.push_back(h);
                } else {
                    agregaLog(h.hoja + QStringLiteral(".  ") + LangText(47, kSeccion) + QStringLiteral(" 0"), false);
                }
            } catch (const LayerError& e) {
                // Errors are handled per sheet, so one bad sheet does not end the search. Both
                // branches below add to hojasFallidas, which busca reports in the closing line.
                if (e.number() == -2147217865) {
                    // A server sheet never opened has no table yet, as a
                    // JET sheet never opened has no file: nothing to say.
                } else if (e.number() == -2147467259) {
                    agregaLog(h.hoja + QStringLiteral(".  ") + LangText(46, kSeccion), false);
                    ++hojasFallidas;
                } else {
                    agregaLog(h.hoja + QStringLiteral(".  ") + NumberText(e.number()) + QStringLiteral(".- ") +
                                  e.description(),
                              false);
                    ++hojasFallidas;
                }
            }
        }
        // Asked after each sheet. Stopping keeps the sheets found so far, and the second pass
        // still reads them.
        if (detener && detener()) {
            detenida = true;
            agregaLog(textoFecha(vb::Now()) + u' ' + LangText(45, kSeccion), true);
            break;
        }
    }
}

bool BusquedaGeneral::segundaPasada(QString* error)
{
    (void)error;
    const EstadoGlobal& g = Globales();
    qint64 total = 0;
    for (const auto& h : hojas)
        total += h.registros;
    // Four entries, the unused 0 and the three sheet columns, so that the first NewCol gets column
    // 4. The three columns added to Valores below match them.
    CaracteristicasBusqueda = ArregloCaracteristicas(4);
    Valores.reinicia(total);
    for (int c = 1; c <= 3; ++c)
        Valores.agregaColumna(ValoresBusqueda::Clase::Texto);
    qint64 r = 0;
    for (const auto& h : hojas) {
        if (etiqueta)
            etiqueta(LangText(41, kSeccion) + u' ' + h.formato + u'\\' + h.maquina + u'\\' + h.producto + QStringLiteral(" ..."));
        // campos and columnas run in parallel: the field name at k feeds grid column columnas[k].
        // Reserved names come first, so they win if a characteristic has the same name.
        const QStringList campos = Reservadas + catalogo_.caracteristicas[h.formato];
        std::vector<int> columnas;
        for (const QString& c : campos)
            columnas.push_back(NewCol(h.maquina, h.producto, c));
        std::vector<bool> numericas;
        const QStringList caracs = catalogo_.caracteristicas[h.formato];
        for (const QString& c : caracs) {
            const FilaCXP* x = catalogo_.busca(h.maquina, h.producto, c);
            numericas.push_back(x && esNumerica(x->analisis));
        }
        // valida is not tested again: the same filter, columns and types gave a valid condition in
        // the first pass, or the sheet would not be in hojas.
        const Condicion cond = condicion(caracs, numericas, g.TipoBD);
        try {
            db::Conexion con = conexion(h.cadena);
            // A sheet's file is let go once read; the server's one
            // connection serves every sheet.
            if (g.TipoBD == tipobd::Jet)
                abiertas_.erase(h.cadena);
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * From ") + h.tabla + QStringLiteral(" Where ") + cond.sql,
                                                 db::CursorType::ForwardOnly, db::LockType::ReadOnly, cond.params);
            ++sentenciasHojas;
            // The fields of this sheet's table, by the result column each feeds.
            std::vector<std::pair<int, int>> mapa;   // (field, column)
            int bitacora = -1, fecha = -1;
            // Matches the table's fields by name, whatever their order. Fields that are not in
            // campos are ignored, and a characteristic the table lacks leaves its cells empty. The
            // positions 4 and 1 tested here are Bitacora and Fecha in Reservadas.
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QString n = rs.field(i).Name();
                for (qsizetype k = 0; k < campos.size(); ++k) {
                    if (campos[k].compare(n, Qt::CaseInsensitive) == 0) {
                        mapa.emplace_back(i, columnas[size_t(k)]);
                        if (k == 4)
                            bitacora = i;
                        if (k == 1)
                            fecha = i;
                        break;
                    }
                }
            }
            for (; !rs.Eof(); rs.MoveNext()) {
                // r runs on across sheets, so each one's rows follow the previous one's. Growing
                // by a quarter plus 16 avoids a resize per row: with room for 100, row 101 makes
                // it 141.
                ++r;
                // A sheet that gained rows since they were counted adds
                // them: the result grows with the rows read.
                if (r > Valores.filas())
                    Valores.ponFilas(std::max(r, Valores.filas() + Valores.filas() / 4 + 16));
                Valores.ponTexto(r, 1, h.producto);
                Valores.ponTexto(r, 2, h.maquina);
                Valores.ponTexto(r, 3, h.formato);
                for (const auto& [campo, col] : mapa) {
                    double serial = 0;
                    // If the field cannot be given as a serial, the cell falls through to the
                    // general path below and is stored from its value.
                    if (campo == fecha && rs.dateSerial(campo, &serial)) {
                        Valores.ponFecha(r, col, serial);
                        continue;
                    }
                    // Numbers and texts straight from where the recordset
                    // keeps them; other cells through a value.
                    if (Valores.clase(col) != ValoresBusqueda::Clase::Texto) {
                        if (rs.number(campo, &serial)) {
                            Valores.ponNumero(r, col, serial);
                            continue;
                        }
                    } else if (campo != bitacora) {
                        if (const QString* t = rs.text(campo)) {
                            Valores.ponTexto(r, col, *t);
                            continue;
                        }
                    }
                    // Reached by cells the direct reads could not supply, and by Bitacora on
                    // purpose: its control characters must be removed before the text is stored.
                    const QVariant v = rs.value(campo);
                    if (campo == bitacora && !v.isNull())
                        Valores.pon(r, col, vb::Trim(QuitaControles(v.toString())));
                    else
                        Valores.pon(r, col, v);
                }
            }
        } catch (const LayerError& e) {
            // Rows copied before the error stay in the result. The sheet is still counted as
            // failed and the next one is read.
            agregaLog(h.hoja + QStringLiteral(".  ") + NumberText(e.number()) + QStringLiteral(".- ") + e.description(),
                      false);
            ++hojasFallidas;
        }
    }
    // A sheet that lost rows leaves no empty rows at the end.
    Valores.ponFilas(r);
    return true;
}

void BusquedaGeneral::calcula()
{
    // Needs the rows and columns that segundaPasada leaves. The vectors have C + 1 entries so that
    // a column number indexes them directly.
    const int C = Valores.columnas();
    estadisticas.assign(size_t(C + 1), EstadisticaColumna{});
    subgrupoMostrado.assign(size_t(C + 1), 0);
    // Must come before the loop below, because StatCalc raises a subgroup size under 1 to 1 in the
    // column description itself. textoTabla shows this copy.
    for (int c = 1; c <= C; ++c)
        subgrupoMostrado[size_t(c)] = CaracteristicasBusqueda[c].TamSubgrupo;
    // Columns 1 to 9 name the sheet and hold the reserved fields, so they get no statistics.
    // Measured types get the full set and the others just a count.
    for (int c = 10; c <= C; ++c) {
        RegCaracteristica& reg = CaracteristicasBusqueda[c];
        if (esNumerica(reg.TipoAnalisis))
            StatCalc(reg.LadosLimite, reg.EspSup, reg.EspInf, reg.EspNom, reg.TamSubgrupo, Valores, c,
                     estadisticas[size_t(c)]);
        else
            StatCalcAlfa(Valores, c, estadisticas[size_t(c)].NDatos);
    }
}

db::Conexion BusquedaGeneral::conexion(const QString& cadena)
{
    // Hands out the connection kept by the first pass or opens a new one. A new one is not stored
    // here; primeraPasada decides which are worth keeping. A failure to open reaches the caller as
    // an exception.
    if (auto it = abiertas_.find(cadena); it != abiertas_.end())
        return it->second;
    db::Conexion con;
    con.Open(cadena);
    return con;
}

bool BusquedaGeneral::busca(db::Conexion& config, QString* error)
{
    // Clears the results of an earlier search first, so that one refused or failed halfway does
    // not leave old rows in the grid.
    log.clear();
    hojas.clear();
    hojasFallidas = 0;
    detenida = false;
    sentenciasCatalogo = 0;
    sentenciasHojas = 0;
    CaracteristicasBusqueda = ArregloCaracteristicas(4);
    Valores.reinicia(0);
    estadisticas.clear();
    catalogo_ = CatalogoBusqueda{};
    abiertas_.clear();
    try {
        catalogo_.lee(config);
        sentenciasCatalogo += catalogo_.sentencias;
        // The filter is checked once over every column a format may have,
        // so that a fault is shown with its position before any sheet is read.
        QStringList todas;
        std::vector<bool> numericas;
        for (const auto& [formato, caracs] : catalogo_.caracteristicas) {
            for (const QString& c : caracs) {
                if (todas.contains(c, Qt::CaseInsensitive))
                    continue;
                todas.append(c);
                bool num = false;
                // One numeric definition on any machine or product is enough to let the filter
                // treat the characteristic as a number in this early check. The exact type is
                // applied later, sheet by sheet.
                for (const auto& [k, fila] : catalogo_.cxp)
                    if (std::get<2>(k) == vb::UCase(c) && esNumerica(fila.analisis))
                        num = true;
                numericas.push_back(num);
            }
        }
        const Condicion cond = condicion(todas, numericas, Globales().TipoBD);
        // Stops before any sheet is opened. The position reported refers to the filter after its
        // English words were translated.
        if (!cond.valida) {
            if (error)
                *error = LangText(FiltroNoValido, kSeccion) + u' ' + vb::CStr(cond.posicion) + QStringLiteral(": ") +
                         cond.error;
            return false;
        }
        // Errors inside a single sheet are caught within the pass. What reaches the handler below
        // comes from the catalog queries, and it ends the search with false.
        primeraPasada(config);
    } catch (const LayerError& e) {
        abiertas_.clear();
        if (error)
            *error = ErrorText(QStringLiteral("DialBuscG. cmdBuscar_Click."), ToErrorInfo(e));
        return false;
    }
    segundaPasada(error);
    abiertas_.clear();
    if (etiqueta)
        etiqueta(LangText(43, kSeccion) + QStringLiteral(" ..."));
    calcula();
    // Added after both passes, since each of them can raise the count. Failed sheets do not make
    // the search itself fail: it still returns true.
    if (hojasFallidas > 0)
        agregaLog(LangText(HojasConError, kSeccion) + u' ' + vb::CStr(hojasFallidas), false);
    return true;
}

// ---------------------------------------------------------------------------
// The grid's texts

int BusquedaGeneral::filasTabla() const { return FilasEncabezado + 1 + int(Valores.filas()) + 1 + FilasResumen + 1; }

// Maps a grid cell to its text: header rows, a blank row, the data, a blank row, the summary and a
// last blank row. With 10 header rows, 5 data rows and 15 summary rows, data fills rows 11 to 15,
// the summary rows 17 to 31, and the table has 33 rows. Blank rows and cells outside the table
// give an empty text.
QString BusquedaGeneral::textoTabla(int fila, int col) const
{
    static const char* const encabezados[] = {"CC", "NC", "UC", "CN", "TA", "TL", "ES", "EC", "EI", "TS"};
    static const char* const resumen[] = {"N",  "MIN", "MAX", "AVG", "RP", "SD", "SS", "PP",
                                          "PPK", "SR", "CP", "CPK", "FA", "FB", "FI"};
    const qint64 R = Valores.filas();
    const int C = Valores.columnas();
    if (col < 0 || col > C || fila < 0 || fila >= filasTabla())
        return {};
    const EstadoGlobal& g = Globales();
    if (fila < FilasEncabezado) {
        if (col == 0)
            return QString::fromLatin1(encabezados[fila]);
        const RegCaracteristica& reg = CaracteristicasBusqueda[col];
        const int actual = g.IdiomaActual >= 1 && g.IdiomaActual <= 7 ? g.IdiomaActual : 1;
        const int segundo = g.OrdenIdiomas[1] >= 1 && g.OrdenIdiomas[1] <= 7 ? g.OrdenIdiomas[1] : (actual == 2 ? 1 : 2);
        // The three sheet columns have no characteristic behind them, so they show just a title,
        // in the row for the current language's name.
        if (col <= 3) {
            static const int titulos[] = {19, 18, 20};
            return fila == 1 ? LangText(titulos[col - 1], 0) : QString();
        }
        switch (fila) {
        case 0: return reg.ClaveCar;
        case 1: return reg.Descripciones[size_t(actual)];
        case 2: return reg.Unidad;
        case 3: return reg.Descripciones[size_t(segundo)];
        case 4: return reg.TipoAnalisis;
        case 5: return reg.LadosLimite;
        case 6: return vb::CStr(reg.EspSup);
        case 7: return vb::CStr(reg.EspNom);
        case 8: return vb::CStr(reg.EspInf);
        default:
            // The last header row is the subgroup size. The saved copy is preferred; the
            // description's own value serves while calcula has not yet filled it.
            return vb::CStr(int(size_t(col) < subgrupoMostrado.size() ? subgrupoMostrado[size_t(col)] : reg.TamSubgrupo));
        }
    }
    const int primeraDato = FilasEncabezado + 1;
    if (fila >= primeraDato && fila < primeraDato + R) {
        const qint64 r = fila - primeraDato + 1;
        if (col == 0)
            return vb::CStr(r);
        if (Valores.vacio(r, col))
            return {};
        const RegCaracteristica& reg = CaracteristicasBusqueda[col];
        // A loose text in a measured column has no number, so it falls through and is shown as it
        // was stored.
        if (esNumerica(reg.TipoAnalisis)) {
            if (auto x = Valores.numero(r, col))
                return vb::Format(*x, reg.FormatoValor);
        }
        return Valores.texto(r, col);
    }
    const int primeraResumen = primeraDato + int(R) + 1;
    if (fila >= primeraResumen && fila < primeraResumen + FilasResumen) {
        const int k = fila - primeraResumen;
        if (col == 0)
            return QString::fromLatin1(resumen[k]);
        if (col < 10)
            return {};
        // A text column is only counted: it has no minimum, mean or index.
        if (k > 0 && !esNumerica(CaracteristicasBusqueda[col].TipoAnalisis))
            return {};
        // Empty statistics stand in when calcula has not run for this column.
        const EstadisticaColumna e =
            size_t(col) < estadisticas.size() ? estadisticas[size_t(col)] : EstadisticaColumna{};
        const RegCaracteristica& reg = CaracteristicasBusqueda[col];
        const QString dos = QStringLiteral("0.00");
        // The cases must follow the order of the codes in resumen. The last three are fractions
        // shown as percentages, for above, below and inside the limits: 0.025 appears as 2.50.
        switch (k) {
        case 0: return vb::Format(e.NDatos, QStringLiteral("0"));
        case 1: return vb::Format(e.Min, vb::Trim(reg.FormatoValor));
        case 2: return vb::Format(e.Max, vb::Trim(reg.FormatoValor));
        case 3: return vb::Format(e.Media, vb::Trim(reg.FormatoMedia));
        case 4: return vb::Format(e.RangoP, vb::Trim(reg.FormatoMedia));
        case 5: return vb::Format(e.SDRMC, vb::Trim(reg.FormatoMedia));
        case 6: return vb::Format(e.SDSSD, vb::Trim(reg.FormatoMedia));
        case 7: return vb::Format(e.PP, dos);
        case 8: return vb::Format(e.PPK, dos);
        case 9: return vb::Format(e.SDRD2, vb::Trim(reg.FormatoMedia));
        case 10: return vb::Format(e.CP, dos);
        case 11: return vb::Format(e.CPK, dos);
        case 12: return vb::Format(e.acns * 100, dos);
        case 13: return vb::Format(e.acni * 100, dos);
        default: return vb::Format(e.acn * 100, dos);
        }
    }
    return {};
}

QString BusquedaGeneral::textoPortapapeles(int fila1, int col1, int fila2, int col2) const
{
    QStringList filas;
    // The corners may come in any order, as when a selection is dragged upwards. Cells are joined
    // by tabs and rows by a single carriage return, with none after the last row.
    for (int f = std::min(fila1, fila2); f <= std::max(fila1, fila2); ++f) {
        QStringList celdas;
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
            celdas << textoTabla(f, c);
        filas << celdas.join(u'\t');
    }
    return filas.join(u'\r');
}

} // namespace vt
