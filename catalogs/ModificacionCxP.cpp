#include "catalogs/ModificacionCxP.h"

#include "core/Globales.h"
#include "platform/db/Backend.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"

#include <QHash>
#include <QStringList>

namespace vt {

namespace {

QString L1(const char* s) { return QLatin1String(s); }

// The newest history row's columns, in the order of the query.
constexpr const char* kLimitesEsp[12] = {"ESPLINFE", "ESPLMEDE", "ESPLSUPE", "ESPLINEB", "ESPLMEEB", "ESPLSUEB",
                                         "ESPLINEC", "ESPLMEEC", "ESPLSUEC", "ESPLINFN", "ESPLMEDN", "ESPLSUPN"};

// A stored limit: the value of a Double column.
double Limite(const QVariant& v)
{
    return v.toDouble(); // Qt form: a Double column's value, no text is read
}

// Whether the three values of a set (lower, nominal, upper; an empty one
// left out) stand in order.
bool EnOrden(const std::array<QVariant, 3>& v)
{
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (!v[size_t(i)].isNull() && !v[size_t(j)].isNull() && Limite(v[size_t(i)]) > Limite(v[size_t(j)]))
                return false;
    return true;
}

// The box named in a refusal of set `juego` (0 to 2): its first box asked.
QString CajaDelJuego(const PedidoModiCxP& pedido, int juego)
{
    for (int k = 1 + 3 * juego; k < 4 + 3 * juego; ++k)
        if (pedido[size_t(k)])
            return L1(CamposModiCxP()[size_t(k)].caja);
    return QString();
}

// A set asked for that would lose its order once `valor` (the row's value
// of a box's column) takes the boxes asked: the refusal's text, or empty.
QString RevisaOrden(const PedidoModiCxP& pedido, const std::array<double, NumCamposModiCxP>& numeros,
                    const std::function<QVariant(int)>& valor, const std::function<QString()>& claves)
{
    for (int juego = 0; juego < 3; ++juego) {
        const QString caja = CajaDelJuego(pedido, juego);
        if (caja.isEmpty())
            continue;
        std::array<QVariant, 3> v;
        for (int i = 0; i < 3; ++i) {
            const int k = 1 + 3 * juego + i;
            v[size_t(i)] = pedido[size_t(k)] ? QVariant(numeros[size_t(k)]) : valor(k);
        }
        if (!EnOrden(v))
            return LangText(151, 44) + u' ' + caja + QStringLiteral(" (") + claves() + u')';
    }
    return QString();
}

} // namespace

const std::array<CampoModiCxP, NumCamposModiCxP>& CamposModiCxP()
{
    static const std::array<CampoModiCxP, NumCamposModiCxP> t = {{
        {"Check1", "txtNMues", "CXPNMUES", ""},
        {"Check2", "txtLInfE", "CXPLINFE", "ESPLINFE"},
        {"Check3", "txtLMedE", "CXPLMEDE", "ESPLMEDE"},
        {"Check4", "txtLSupE", "CXPLSUPE", "ESPLSUPE"},
        {"Check5", "txtLInEB", "CXPLINEB", "ESPLINEB"},
        {"Check6", "txtLMeEB", "CXPLMEEB", "ESPLMEEB"},
        {"Check7", "txtLSuEB", "CXPLSUEB", "ESPLSUEB"},
        {"Check8", "txtLinEC", "CXPLINEC", "ESPLINEC"},
        {"Check9", "txtLMeEC", "CXPLMEEC", "ESPLMEEC"},
        {"Check10", "txtLSuEC", "CXPLSUEC", "ESPLSUEC"},
    }};
    return t;
}

ResultadoModiCxP ModiCxPProc(db::Conexion& con, const QStringList& maquinas, const QStringList& productos,
                             const QStringList& caracteristicas, const PedidoModiCxP& pedido, const QDateTime& ahora,
                             const std::function<void(const QString&)>& avance)
{
    const auto& campos = CamposModiCxP();
    ResultadoModiCxP res;
    // Every box asked is a number before any row is touched: a text the
    // column cannot take would otherwise stop the run half way.
    std::array<double, NumCamposModiCxP> numeros{};
    bool cambiaCxp = false;
    bool cambiaEsp = false;
    for (int k = 0; k < NumCamposModiCxP; ++k) {
        if (!pedido[size_t(k)])
            continue;
        const std::optional<double> n = NumeroCapturado(*pedido[size_t(k)]);
        if (!n) {
            res.rechazo = LangText(152, 44) + u' ' + L1(campos[size_t(k)].caja) + u' ' + *pedido[size_t(k)];
            return res;
        }
        numeros[size_t(k)] = *n;
        cambiaCxp = true;
        cambiaEsp = cambiaEsp || *campos[size_t(k)].esp;
    }
    QStringList limitesCxp, asignaCxp;
    QVariantList valoresCxp;
    for (int k = 0; k < NumCamposModiCxP; ++k) {
        if (k > 0)
            limitesCxp << L1(campos[size_t(k)].cxp);
        if (pedido[size_t(k)]) {
            asignaCxp << L1(campos[size_t(k)].cxp) + QStringLiteral("=?");
            valoresCxp << numeros[size_t(k)];
        }
    }
    QStringList limitesEsp;
    for (const char* c : kLimitesEsp)
        limitesEsp << L1(c);
    // A machine's set-ups and newest history rows are read at once, each
    // product and characteristic then found among them. The date is part of
    // the history's key: the largest of each product and characteristic
    // names its newest row.
    const QString leeCxp = QStringLiteral("Select CXPPRODU,CXPCARAC,") + limitesCxp.join(u',')
        + QStringLiteral(" from CXP where CXPMAQUI=?");
    QStringList limitesE;
    for (const QString& c : limitesEsp)
        limitesE << QStringLiteral("e.") + c;
    const QString leeEsp = QStringLiteral("Select e.ESPPRODU,e.ESPCARAC,e.ESPFECHA,") + limitesE.join(u',')
        + QStringLiteral(" from ESP e inner join (Select ESPPRODU as P, ESPCARAC as C, Max(ESPFECHA) as F from ESP "
                         "where ESPMAQUI=? group by ESPPRODU, ESPCARAC) n on e.ESPPRODU=n.P and e.ESPCARAC=n.C and "
                         "e.ESPFECHA=n.F where e.ESPMAQUI=?");
    const QString grabaCxp = QStringLiteral("UPDATE CXP SET ") + asignaCxp.join(u',')
        + QStringLiteral(" where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?");
    const QString nuevaEsp = QStringLiteral("INSERT INTO ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,") + limitesEsp.join(u',')
        + QStringLiteral(") VALUES (") + QStringList(16, QStringLiteral("?")).join(u',') + u')';
    QStringList asignaEsp;
    for (const QString& c : limitesEsp)
        asignaEsp << c + QStringLiteral("=?");
    const QString cambiaFilaEsp = QStringLiteral("UPDATE ESP SET ") + asignaEsp.join(u',')
        + QStringLiteral(" where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=? and ESPFECHA=?");
    // The rows of a machine: the values after product and characteristic,
    // by the two codes as the catalog compares them.
    const auto clave = [](const QString& p, const QString& c) { return vb::UCase(p) + u'\x1f' + vb::UCase(c); };
    const auto lee = [&con, &clave](const QString& sql, const QString& m) {
        QHash<QString, QVariantList> filas;
        db::Recordset rs = con.OpenRecordset(sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                                             sql.count(u'?') == 2 ? QVariantList{m, m} : QVariantList{m});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString k = clave(vb::Trim(rs.value(0).toString()), vb::Trim(rs.value(1).toString()));
            QVariantList v;
            for (int i = 2; i < rs.FieldCount(); ++i)
                v << rs.value(i);
            filas.insert(k, v);
        }
        return filas;
    };

    // The two writes are plain SQL that every engine takes as it stands:
    // given to the engine as they are, each is prepared once for the run
    // instead of once a row.
    db::Backend* motor = con.backend();
    const auto escribe = [motor](const QString& sql, const QVariantList& v) { motor->executeNative(sql, v); };

    // The values bound to the two writes, filled in place for each row.
    QVariantList enCxp = valoresCxp;
    const qsizetype n = enCxp.size();
    enCxp << QVariant() << QVariant() << QVariant();
    QVariantList enEsp(16);
    enEsp[3] = ahora;

    // The codes trimmed, and the same in upper case for the lookups, once
    // for the whole run.
    QStringList pro, car, proM, carM;
    for (const QString& p0 : productos) {
        pro << vb::Trim(p0);
        proM << vb::UCase(pro.back()) + u'\x1f';
    }
    for (const QString& c0 : caracteristicas) {
        car << vb::Trim(c0);
        carM << vb::UCase(car.back());
    }

    db::Transaccion t(con);
    for (const QString& m0 : maquinas) {
        const QString m = vb::Trim(m0);
        const QHash<QString, QVariantList> setups = lee(leeCxp, m);
        const QHash<QString, QVariantList> historias = cambiaEsp ? lee(leeEsp, m) : QHash<QString, QVariantList>();
        enCxp[n] = enEsp[0] = m;
        for (qsizetype ip = 0; ip < pro.size(); ++ip) {
            const QString& p = pro[ip];
            enCxp[n + 1] = enEsp[1] = p;
            for (qsizetype ic = 0; ic < car.size(); ++ic) {
                const QString& c = car[ic];
                enCxp[n + 2] = enEsp[2] = c;
                const QString llave = proM[ip] + carM[ic];
                const auto claves = [&] { return m + QStringLiteral(", ") + p + QStringLiteral(", ") + c; };
                if (const auto cxp = setups.constFind(llave); cxp != setups.cend()) {
                    ++res.encontradas;
                    if (avance)
                        avance(QStringLiteral("CXP ") + vb::CStr(res.encontradas) + u'\n' + claves());
                    if (cambiaCxp) {
                        res.rechazo = RevisaOrden(pedido, numeros, [&](int j) { return cxp->value(j - 1); }, claves);
                        if (!res.rechazo.isEmpty())
                            return res;
                        escribe(grabaCxp, enCxp);
                    }
                }
                const auto esp = historias.constFind(llave);
                if (esp == historias.cend())
                    continue;
                const QVariant fecha = esp->value(0);
                if (avance)
                    avance(QStringLiteral("ESP ") + vb::CStr(res.encontradas) + u'\n' + claves() + QStringLiteral(", ")
                           + vb::GeneralDate(vb::ToDate(fecha.toDateTime())));
                std::array<QVariant, 12> limites;
                bool cambia = false;
                for (int i = 0; i < 12; ++i)
                    limites[size_t(i)] = esp->value(i + 1);
                // Boxes 1 to 9 stand for the first nine history columns.
                for (int j = 1; j < NumCamposModiCxP; ++j) {
                    QVariant& l = limites[size_t(j - 1)];
                    if (!pedido[size_t(j)])
                        continue;
                    cambia = cambia || l.isNull() || Limite(l) != numeros[size_t(j)];
                    l = numeros[size_t(j)];
                }
                if (!cambia)
                    continue;
                res.rechazo = RevisaOrden(pedido, numeros, [&](int j) { return esp->value(j); }, claves);
                if (!res.rechazo.isEmpty())
                    return res;
                // A row of this very moment is the run's own (a second run
                // within the same second): it takes the change itself.
                if (fecha.toDateTime() >= ahora) {
                    con.Execute(cambiaFilaEsp, QVariantList(limites.begin(), limites.end()) + QVariantList{m, p, c, fecha});
                } else {
                    for (int i = 0; i < 12; ++i)
                        enEsp[4 + i] = limites[size_t(i)];
                    escribe(nuevaEsp, enEsp);
                }
            }
        }
    }
    t.commit();
    return res;
}

QString FinModiCxP(int encontradas, const QDateTime& ahora)
{
    return vb::CStr(encontradas) + u'\n' + vb::GeneralDate(vb::ToDate(ahora)) + QStringLiteral(" FIN");
}

} // namespace vt
