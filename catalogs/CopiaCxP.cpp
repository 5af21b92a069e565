#include "catalogs/CopiaCxP.h"

#include "platform/db/Recordset.h"

#include <QStringList>

namespace vt {

namespace {

// ESP limit column and the CXP column it is copied from.
constexpr std::pair<const char*, const char*> kLimites[12] = {
    {"ESPLINFE", "CXPLINFE"}, {"ESPLMEDE", "CXPLMEDE"}, {"ESPLSUPE", "CXPLSUPE"}, {"ESPLINEB", "CXPLINEB"},
    {"ESPLMEEB", "CXPLMEEB"}, {"ESPLSUEB", "CXPLSUEB"}, {"ESPLINEC", "CXPLINEC"}, {"ESPLMEEC", "CXPLMEEC"},
    {"ESPLSUEC", "CXPLSUEC"}, {"ESPLINFN", "CXPLINFN"}, {"ESPLMEDN", "CXPMEDIA"}, {"ESPLSUPN", "CXPLSUPN"}};

} // namespace

int PegaCxP(db::Conexion& con, const ClavesCopia& origen, const ClavesCopia& destino, bool todas, const QDateTime& ahora)
{
    QVariantList claves{origen[0], origen[1]};
    QString sql = QStringLiteral("Select * from CXP where CXPMAQUI=? and CXPPRODU=?");
    if (!todas) {
        sql += QStringLiteral(" and CXPCARAC=?");
        claves << origen[2];
    }
    db::Recordset fuente = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, claves);
    int copiadas = 0;
    for (; !fuente.Eof(); fuente.MoveNext()) {
        const QString car = todas ? fuente.value(QStringLiteral("CXPCARAC")).toString() : destino[2];
        const QVariantList k{destino[0], destino[1], car};
        db::Recordset meta = con.OpenRecordset(
            QStringLiteral("Select * from CXP where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?"), db::CursorType::Keyset,
            db::LockType::Optimistic, k);
        if (meta.Eof()) {
            meta.AddNew();
            meta.setValue(QStringLiteral("CXPMAQUI"), destino[0]);
            meta.setValue(QStringLiteral("CXPPRODU"), destino[1]);
            meta.setValue(QStringLiteral("CXPCARAC"), car);
        }
        for (int i = 3; i < fuente.FieldCount(); ++i)
            meta.setValue(fuente.field(i).Name(), fuente.value(i));
        meta.Update();

        QStringList cols{QStringLiteral("ESPMAQUI"), QStringLiteral("ESPPRODU"), QStringLiteral("ESPCARAC"),
                         QStringLiteral("ESPFECHA")};
        QVariantList v = k;
        v << ahora;
        for (const auto& [esp, cxp] : kLimites) {
            cols << QLatin1String(esp);
            v << fuente.value(QLatin1String(cxp));
        }
        con.Execute(QStringLiteral("INSERT INTO ESP (") + cols.join(u',') + QStringLiteral(") VALUES (")
                        + QStringList(cols.size(), QStringLiteral("?")).join(u',') + u')',
                    v);
        ++copiadas;
    }
    return copiadas;
}

} // namespace vt
