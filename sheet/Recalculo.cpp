#include "sheet/Recalculo.h"

#include "core/CamposHoja.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"

namespace vt {

namespace {

bool Empieza(const QString& s, const char* p)
{
    return s.startsWith(QLatin1String(p), Qt::CaseInsensitive);
}

} // namespace

bool EsCalculada(const RegCaracteristica& c)
{
    const QString modo = vb::Trim(c.ModoCaptura);
    return modo == QLatin1String("C")
        || (modo == QLatin1String("M") && !vb::Trim(c.ListaValores).isEmpty() && Empieza(c.FormulaCompilada, "INC"));
}

ClaseRecalculo ClaseDe(const QString& compilada)
{
    for (const char* p : {"TIS", "SGN"})
        if (Empieza(compilada, p))
            return ClaseRecalculo::Ninguna;
    for (const char* p : {"SUM", "AVG", "RNG", "MAX", "MIN", "DIS", "WRD", "IIF", "TST", "INC", "SEQ"})
        if (Empieza(compilada, p))
            return ClaseRecalculo::Rejilla;
    return ClaseRecalculo::Simple;
}

bool ValidaMRecalc(db::Recordset& rs, const RegCaracteristica& c, int i, double numero, const QString& texto)
{
    const QString tipo = vb::Trim(c.TipoAnalisis);
    if (tipo != QLatin1String("V") && tipo != QLatin1String("A") && tipo != QLatin1String("D")
        && tipo != QLatin1String("L"))
        return false;
    // The same rules as a result the capture writes into its cell.
    const ResultadoCelda r = ValidaResultado(c, numero, texto);
    if (r.accion == ResultadoCelda::Accion::SinCambio)
        return false;
    rs.setValue(CampoCaracteristica(i),
                r.accion == ResultadoCelda::Accion::Nulo ? QVariant() : QVariant(r.texto));
    rs.Update();
    return true;
}

qint64 RecalculaFilas(FormulaContext& ctx, db::Recordset& rs, const RegCaracteristica& c, int i, qint32 desde,
                      qint32 hasta)
{
    if (rs.RecordCount() <= 0)
        return 0;
    rs.MoveFirst();
    while (!rs.Eof() && rs.value(0).toLongLong() < desde) // Qt form: N as stored
        rs.MoveNext();
    qint64 filas = 0;
    const int campo = CampoCaracteristica(i);
    for (; !rs.Eof(); rs.MoveNext()) {
        ++filas;
        ctx.ColActual = i;
        double numero = 0;
        QString texto;
        bool vacia = false;
        if (ComputeColumn(ctx, i, c.FormulaCompilada, 0, numero, texto, &vacia)) {
            ValidaMRecalc(rs, c, i, numero, texto);
        } else if (vacia && !rs.value(campo).isNull()) {
            rs.setValue(campo, QVariant());
            rs.Update();
        }
        if (rs.value(0).toLongLong() >= hasta) // Qt form: N as stored
            break;
    }
    return filas;
}

qint64 RecalculaRango(FormulaContext& ctx, db::Conexion& con, const QString& tabla, const RegCaracteristica& c, int i,
                      qint32 desde, qint32 hasta, QString* ultimoSql)
{
    constexpr qint64 Bloque = 20000;
    const QString sql = QStringLiteral("Select * from ") + tabla + QStringLiteral(" where N between ? and ? order by N");
    if (ultimoSql)
        *ultimoSql = sql;
    qint64 filas = 0;
    for (qint64 a = desde; a <= hasta; a += Bloque) {
        const qint64 b = std::min<qint64>(hasta, a + Bloque - 1);
        db::Recordset rs;
        rs.Open(sql, con, db::CursorType::Static, db::LockType::Optimistic, {a, b});
        ctx.Datos = rs;
        if (rs.RecordCount() > 0)
            filas += RecalculaFilas(ctx, rs, c, i, qint32(a), qint32(b));
        rs.Close();
    }
    return filas;
}

} // namespace vt
