/*
 * Reads single recordset columns into typed fields, returning false and leaving the field alone
 * when the value is null or cannot be read as that type. The numeric readers share numero and
 * differ in the last conversion. PasosConErrores runs the steps of a filling in order and decides
 * from the error number whether the next ones still run. The remaining helpers serve batched
 * queries: KeyBatches cuts the key list, Marcadores writes one marker per key, ParamsWithKeys
 * binds the keys after the fixed values, and ClaveBDLess orders keys in memory as the database
 * compares them.
 */
#include "core/selection/LecturaFilas.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Vb.h"

namespace vt {

namespace {

// A step that raises this number ends without a message and does not stop the filling, whichever
// of the two exception types carries it.
constexpr int kErrConversion = 3421;

// Tries native numbers first, then dates, then text, and writes `out` only when it returns true.
bool numero(const QVariant& v, double* out)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (db::isNumberVariant(v)) {
        *out = v.toDouble(); // Qt form: a numeric variant, no text is read
        return true;
    }
    // A date counts as a number, namely the serial value that vb::ToDate gives.
    if (v.typeId() == QMetaType::QDateTime) {
        *out = vb::ToDate(v.toDateTime());
        return true;
    }
    const QString s = v.toString();
    if (!vb::IsNumeric(s))
        return false;
    *out = vb::CDbl(s);
    return true;
}

// A column read as a number and converted into `destino`; false (and
// `destino` left as it was) when the value is no number.
template <typename T, typename Convert>
bool readNumberAs(const db::Recordset& rs, const char* columna, T* destino, Convert convert)
{
    double d = 0;
    if (!numero(rs.value(QString::fromLatin1(columna)), &d))
        return false;
    *destino = convert(d);
    return true;
}

} // namespace

// No temporary is needed, since numero leaves its target alone on failure.
bool LeeDoble(const db::Recordset& rs, const char* columna, double* destino)
{
    return numero(rs.value(QString::fromLatin1(columna)), destino);
}

bool LeeSimple(const db::Recordset& rs, const char* columna, float* destino)
{
    return readNumberAs(rs, columna, destino, [](double d) { return float(d); });
}

bool LeeEntero(const db::Recordset& rs, const char* columna, qint16* destino)
{
    return readNumberAs(rs, columna, destino, [](double d) { return vb::CInt(d); });
}

bool LeeLong(const db::Recordset& rs, const char* columna, qint32* destino)
{
    return readNumberAs(rs, columna, destino, [](double d) { return vb::CLng(d); });
}

// Order matters: floating values go first because toLongLong would lose the fraction of 2.5. Bool
// is kept out of the integer branch, so it reads "true" or "false" instead of 1 or 0.
bool LeeTexto(const db::Recordset& rs, const char* columna, QString* destino)
{
    const QVariant v = rs.value(QString::fromLatin1(columna));
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        *destino = vb::CStr(v.toDouble()); // Qt form: a numeric variant, no text is read
    else if (db::isNumberVariant(v) && v.typeId() != QMetaType::Bool)
        *destino = vb::CStr(qint64(v.toLongLong())); // Qt form: a numeric variant
    else if (v.typeId() == QMetaType::QDateTime)
        *destino = vb::GeneralDate(vb::ToDate(v.toDateTime()));
    else
        *destino = v.toString();
    return true;
}

// Any non-zero number is true, so -1 and 1 both give true. Text that is no number must be TRUE or
// FALSE after trimming, in any letter case; "yes" returns false and leaves `destino` alone.
bool LeeVerdad(const db::Recordset& rs, const char* columna, bool* destino)
{
    const QVariant v = rs.value(QString::fromLatin1(columna));
    if (v.isNull() || !v.isValid())
        return false;
    double d = 0;
    if (numero(v, &d)) {
        *destino = d != 0;
        return true;
    }
    const QString s = vb::UCase(vb::Trim(v.toString()));
    if (s == QStringLiteral("TRUE") || s == QStringLiteral("FALSE")) {
        *destino = s == QStringLiteral("TRUE");
        return true;
    }
    return false;
}

void PasosConErrores::paso(const std::function<void()>& paso)
{
    if (detenido_)
        return;
    const QString tail = QStringLiteral("\n\n");
    try {
        paso();
    } catch (const vb::VbError& e) {
        // The step is abandoned where it failed, but what it had already assigned stays.
        if (e.number() == vb::err::InvalidUseOfNull || e.number() == kErrConversion)
            return;
        ReportError(donde_, ToErrorInfo(e), tail, ui::Icon::Critical);
        if (e.number() != vb::err::Subscript)
            detenido_ = true;
    } catch (const db::DbException& e) {
        if (e.number() == kErrConversion)
            return;
        ReportError(donde_, ToErrorInfo(e), tail, ui::Icon::Critical);
        detenido_ = true;
    }
}

QString ColumnaSQL(const QString& nombre)
{
    return NombreSQL(Globales().TipoBD, nombre);
}

// With 600 keys the batches hold 250, 250 and 100, as mid stops at the end of the list. No keys
// give no batches, so a loop over them runs no query.
QList<QStringList> KeyBatches(const QStringList& claves)
{
    QList<QStringList> lotes;
    for (qsizetype from = 0; from < claves.size(); from += kKeysPerQuery)
        lotes.append(claves.mid(from, kKeysPerQuery));
    return lotes;
}

// `fijos` is taken by value, so the caller can reuse its list for the next batch. The fixed
// markers must stand before the key markers in the SQL.
QVariantList ParamsWithKeys(QVariantList fijos, const QStringList& lote)
{
    for (const QString& c : lote)
        fijos.append(c);
    return fijos;
}

// The database layer's own comparison, never a copy of its rules: the
// JETTEXT collation calls the same function.
bool ClaveBDLess::operator()(const QString& a, const QString& b) const
{
    return db::compareJetText(a, b) < 0;
}

// The first differing part decides; when one list is the beginning of the other, the shorter goes
// first. std::map needs this consistent order to find its entries.
bool ClaveBDLess::operator()(const QStringList& a, const QStringList& b) const
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int r = db::compareJetText(a[i], b[i]);
        if (r != 0)
            return r < 0;
    }
    return a.size() < b.size();
}

// Three give "?,?,?" and zero gives an empty text.
QString Marcadores(qsizetype n)
{
    QString out;
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('?');
    }
    return out;
}

} // namespace vt
