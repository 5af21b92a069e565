#include "catalogs/BloquesTexto.h"

#include "core/Utilidades.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

QString Columna(int n)
{
    return QStringLiteral("TEXLIN0") + QChar(u'0' + n);
}

} // namespace

QStringList RebanadasTexto(const QString& texto)
{
    QStringList out;
    for (int n = 0; n < RebanadasTex; ++n)
        out << AjustaIzquierda(texto.mid(qsizetype(n) * LargoRebanadaTex, LargoRebanadaTex), LargoRebanadaTex);
    return out;
}

QString TextoDeRebanadas(const QVariantList& columnas)
{
    QString t;
    for (const QVariant& v : columnas)
        t += v.isNull() ? QString() : v.toString();
    return vb::RTrim(t);
}

QString TextoCaja(const QString& guardado)
{
    QString t = guardado;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString TextoGuardado(const QString& caja)
{
    QString t = TextoCaja(caja);
    return t.replace(u'\n', QStringLiteral("\r\n"));
}

QString CajaRecortada(const QString& caja)
{
    qsizetype largo = 0, i = 0;
    for (; i < caja.size(); ++i) {
        largo += caja[i] == u'\n' ? 2 : 1;
        if (largo > LargoTextoTex)
            break;
    }
    return caja.left(i);
}

void GrabaBloque(db::Conexion& con, const QString& clave, const QString& texto)
{
    // One statement writes the seven slices together, so a block is never
    // stored half; a key without a row gets one.
    const QStringList r = RebanadasTexto(texto);
    QVariantList valores(r.begin(), r.end());
    valores << clave;
    if (con.Execute(QStringLiteral("UPDATE TEX SET TEXLIN01=?, TEXLIN02=?, TEXLIN03=?, TEXLIN04=?, TEXLIN05=?, "
                                   "TEXLIN06=?, TEXLIN07=? WHERE TEXCLAVE=?"),
                    valores)
        > 0)
        return;
    valores.prepend(valores.takeLast());
    con.Execute(QStringLiteral("INSERT INTO TEX (TEXCLAVE, TEXLIN01, TEXLIN02, TEXLIN03, TEXLIN04, TEXLIN05, TEXLIN06, "
                               "TEXLIN07) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                valores);
}

QString LeeBloque(db::Conexion& con, const QString& clave)
{
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from TEX where TEXCLAVE=?"), con, db::CursorType::ForwardOnly,
            db::LockType::ReadOnly, {clave});
    QVariantList cols;
    if (!rs.Eof())
        for (int n = 1; n <= RebanadasTex; ++n)
            cols << rs.value(Columna(n));
    return TextoDeRebanadas(cols);
}

} // namespace vt
