#include "catalogs/ModificacionCxP.h"

#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"

#include <QStringList>

namespace vt {

namespace {

QString L1(const char* s) { return QLatin1String(s); }

// The newest history row's columns, in the order of the query.
constexpr const char* kLimitesEsp[12] = {"ESPLINFE", "ESPLMEDE", "ESPLSUPE", "ESPLINEB", "ESPLMEEB", "ESPLSUEB",
                                         "ESPLINEC", "ESPLMEEC", "ESPLSUEC", "ESPLINFN", "ESPLMEDN", "ESPLSUPN"};

// Whether the three values of a set (lower, nominal, upper; an empty one
// left out) stand in order.
bool EnOrden(const std::array<QVariant, 3>& v)
{
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (!v[size_t(i)].isNull() && !v[size_t(j)].isNull() && v[size_t(i)].toDouble() > v[size_t(j)].toDouble())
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
                    const std::function<QVariant(int)>& valor, const QString& claves)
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
            return LangText(151, 44) + u' ' + caja + QStringLiteral(" (") + claves + u')';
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
    QStringList asignaCxp;
    QVariantList valoresCxp;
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
        asignaCxp << L1(campos[size_t(k)].cxp) + QStringLiteral("=?");
        valoresCxp << *n;
        cambiaEsp = cambiaEsp || *campos[size_t(k)].esp;
    }
    QStringList limitesCxp;
    for (int k = 1; k < NumCamposModiCxP; ++k)
        limitesCxp << L1(campos[size_t(k)].cxp);
    const QString leeCxp = QStringLiteral("Select ") + limitesCxp.join(u',')
        + QStringLiteral(" from CXP where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?");
    const QString grabaCxp = QStringLiteral("UPDATE CXP SET ") + asignaCxp.join(u',')
        + QStringLiteral(" where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?");
    QStringList limitesEsp;
    for (const char* c : kLimitesEsp)
        limitesEsp << L1(c);
    const QString dondeEsp = QStringLiteral(" from ESP where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=?");
    // The date is part of the key: the largest one names the newest row.
    const QString leeEsp = QStringLiteral("Select ESPFECHA,") + limitesEsp.join(u',') + dondeEsp
        + QStringLiteral(" and ESPFECHA=(Select Max(ESPFECHA)") + dondeEsp + u')';
    const QString nuevaEsp = QStringLiteral("INSERT INTO ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,") + limitesEsp.join(u',')
        + QStringLiteral(") VALUES (") + QStringList(16, QStringLiteral("?")).join(u',') + u')';
    QStringList asignaEsp;
    for (const QString& c : limitesEsp)
        asignaEsp << c + QStringLiteral("=?");
    const QString cambiaFilaEsp = QStringLiteral("UPDATE ESP SET ") + asignaEsp.join(u',')
        + QStringLiteral(" where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=? and ESPFECHA=?");

    db::Transaccion t(con);
    for (const QString& m0 : maquinas) {
        const QString m = vb::Trim(m0);
        for (const QString& p0 : productos) {
            const QString p = vb::Trim(p0);
            for (const QString& c0 : caracteristicas) {
                const QString c = vb::Trim(c0);
                const QVariantList k{m, p, c};
                const QString claves = m + QStringLiteral(", ") + p + QStringLiteral(", ") + c;
                db::Recordset cxp = con.OpenRecordset(leeCxp, db::CursorType::ForwardOnly, db::LockType::ReadOnly, k);
                if (!cxp.Eof()) {
                    ++res.encontradas;
                    if (avance)
                        avance(QStringLiteral("CXP ") + vb::CStr(res.encontradas) + u'\n' + claves);
                    if (!asignaCxp.isEmpty()) {
                        res.rechazo = RevisaOrden(pedido, numeros, [&](int j) { return cxp.value(j - 1); }, claves);
                        if (!res.rechazo.isEmpty())
                            return res;
                        con.Execute(grabaCxp, valoresCxp + k);
                    }
                }
                if (!cambiaEsp)
                    continue;
                db::Recordset esp = con.OpenRecordset(leeEsp, db::CursorType::ForwardOnly, db::LockType::ReadOnly, k + k);
                if (esp.Eof())
                    continue;
                const QVariant fecha = esp.value(0);
                if (avance)
                    avance(QStringLiteral("ESP ") + vb::CStr(res.encontradas) + u'\n' + claves + QStringLiteral(", ")
                           + vb::GeneralDate(vb::ToDate(fecha.toDateTime())));
                std::array<QVariant, 12> limites;
                bool cambia = false;
                for (int i = 0; i < 12; ++i) {
                    limites[size_t(i)] = esp.value(i + 1);
                    for (int j = 1; j < NumCamposModiCxP; ++j)
                        if (pedido[size_t(j)] && L1(campos[size_t(j)].esp) == limitesEsp[i]) {
                            cambia = cambia || limites[size_t(i)].isNull()
                                || limites[size_t(i)].toDouble() != numeros[size_t(j)];
                            limites[size_t(i)] = numeros[size_t(j)];
                        }
                }
                if (!cambia)
                    continue;
                res.rechazo = RevisaOrden(pedido, numeros, [&](int j) { return esp.value(j); }, claves);
                if (!res.rechazo.isEmpty())
                    return res;
                QVariantList v(limites.begin(), limites.end());
                // A row of this very moment is the run's own (a second run
                // within the same second): it takes the change itself.
                if (fecha.toDateTime() >= ahora)
                    con.Execute(cambiaFilaEsp, v + k + QVariantList{fecha});
                else
                    con.Execute(nuevaEsp, k + QVariantList{ahora} + v);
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
