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

#include <vector>

namespace vt {

namespace {

QString L1(const char* s) { return QLatin1String(s); }

// The newest history row's columns, in the order of the query.
constexpr const char* kLimitesEsp[12] = {"ESPLINFE", "ESPLMEDE", "ESPLSUPE", "ESPLINEB", "ESPLMEEB", "ESPLSUEB",
                                         "ESPLINEC", "ESPLMEEC", "ESPLSUEC", "ESPLINFN", "ESPLMEDN", "ESPLSUPN"};

// A row's limits in the history's column order (box k, 1 to 9, stands for
// the k-th), each converted once when the row is read; none for Null.
using Limites = std::array<std::optional<double>, 12>;

// A stored limit: the value of a Double column.
double Limite(const QVariant& v)
{
    return v.toDouble(); // Qt form: a Double column's value, no text is read
}

// Field `i` of the recordset's row as a limit: read in place where the
// cell holds a number.
std::optional<double> LeeLimite(const db::Recordset& rs, int i)
{
    double d;
    if (rs.number(i, &d))
        return d;
    const QVariant v = rs.value(i);
    if (v.isNull())
        return std::nullopt;
    return Limite(v);
}

// A machine's set-up or newest history row of one chosen product and
// characteristic, as the run reads it.
struct FilaLeida {
    bool hay = false;
    QVariant fecha; // the history row's date (its key)
    Limites v;
};

// The chosen codes, trimmed, and the place of each among the distinct ones
// as the catalog compares codes (without case, trailing blanks ignored).
class Elegidos {
public:
    explicit Elegidos(const QStringList& lista)
    {
        for (const QString& c0 : lista) {
            codigos << vb::Trim(c0);
            const QString k = vb::UCase(codigos.back());
            auto it = porClave_.constFind(k);
            if (it == porClave_.cend())
                it = porClave_.insert(k, int(porClave_.size()));
            lugares.push_back(*it);
        }
    }
    int distintos() const { return int(porClave_.size()); }
    // The place of a code as a row holds it, -1 when it was not chosen;
    // the same text read again costs one lookup.
    int lugar(const QString& leido)
    {
        auto it = leidos_.constFind(leido);
        if (it == leidos_.cend())
            it = leidos_.insert(leido, porClave_.value(vb::UCase(vb::Trim(leido)), -1));
        return *it;
    }

    QStringList codigos;
    std::vector<int> lugares; // of each code of the list
private:
    QHash<QString, int> porClave_;
    QHash<QString, int> leidos_;
};

// A code field of the recordset's row, read in place when it holds a text.
int LugarDe(Elegidos& e, const db::Recordset& rs, int i)
{
    if (const QString* t = rs.text(i))
        return e.lugar(*t);
    return e.lugar(rs.value(i).toString());
}

QString Claves(const QString& m, const QString& p, const QString& c)
{
    return m + QStringLiteral(", ") + p + QStringLiteral(", ") + c;
}

// Whether the three values of a set (lower, nominal, upper; an empty one
// left out) stand in order.
bool EnOrden(const std::array<std::optional<double>, 3>& v)
{
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j)
            if (v[i] && v[j] && *v[i] > *v[j])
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

// A set asked for that would lose its order once the row's limits `fila`
// take the boxes asked: the refusal's text, naming the row by `claves`, or
// empty.
QString RevisaOrden(const PedidoModiCxP& pedido, const std::array<double, NumCamposModiCxP>& numeros, const Limites& fila,
                    const QString& m, const QString& p, const QString& c)
{
    for (int juego = 0; juego < 3; ++juego) {
        const QString caja = CajaDelJuego(pedido, juego);
        if (caja.isEmpty())
            continue;
        std::array<std::optional<double>, 3> v;
        for (int i = 0; i < 3; ++i) {
            const int k = 1 + 3 * juego + i;
            v[size_t(i)] = pedido[size_t(k)] ? std::optional<double>(numeros[size_t(k)]) : fila[size_t(k - 1)];
        }
        if (!EnOrden(v))
            return LangText(151, 44) + u' ' + caja + QStringLiteral(" (") + Claves(m, p, c) + u')';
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
    std::array<bool, 3> juegos{}; // the sets a box changes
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
        if (k > 0)
            cambiaEsp = juegos[size_t(k - 1) / 3] = true;
    }
    // A set-up's limits are read only for the sets a box changes, whose
    // order is checked; boxes k of those sets, at their place in `Limites`.
    QString leeCxp = QStringLiteral("Select CXPPRODU,CXPCARAC");
    std::vector<int> lugaresCxp;
    for (int k = 1; k < NumCamposModiCxP; ++k)
        if (juegos[size_t(k - 1) / 3]) {
            leeCxp += u',' + L1(campos[size_t(k)].cxp);
            lugaresCxp.push_back(k - 1);
        }
    leeCxp += QStringLiteral(" from CXP where CXPMAQUI=?");
    // A machine's newest history rows are read at once, each product and
    // characteristic then found among them. The date is part of the
    // history's key: the largest of each product and characteristic names
    // its newest row. A new row takes all twelve limits.
    QStringList limitesEsp, limitesE, asignaEsp;
    std::vector<int> lugaresEsp;
    for (const char* c : kLimitesEsp) {
        lugaresEsp.push_back(int(lugaresEsp.size()));
        limitesEsp << L1(c);
        limitesE << QStringLiteral("e.") + L1(c);
        asignaEsp << L1(c) + QStringLiteral("=?");
    }
    const QString leeEsp = QStringLiteral("Select e.ESPPRODU,e.ESPCARAC,e.ESPFECHA,") + limitesE.join(u',')
        + QStringLiteral(" from ESP e inner join (Select ESPPRODU as P, ESPCARAC as C, Max(ESPFECHA) as F from ESP "
                         "where ESPMAQUI=? group by ESPPRODU, ESPCARAC) n on e.ESPPRODU=n.P and e.ESPCARAC=n.C and "
                         "e.ESPFECHA=n.F where e.ESPMAQUI=?");
    QStringList asignaCxp;
    std::vector<QVariant> enCxp;
    for (int k = 0; k < NumCamposModiCxP; ++k)
        if (pedido[size_t(k)]) {
            asignaCxp << L1(campos[size_t(k)].cxp) + QStringLiteral("=?");
            enCxp.emplace_back(numeros[size_t(k)]);
        }
    const QString grabaCxp = QStringLiteral("UPDATE CXP SET ") + asignaCxp.join(u',')
        + QStringLiteral(" where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?");
    const QString nuevaEsp = QStringLiteral("INSERT INTO ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,") + limitesEsp.join(u',')
        + QStringLiteral(") VALUES (") + QStringList(16, QStringLiteral("?")).join(u',') + u')';
    const QString cambiaFilaEsp = QStringLiteral("UPDATE ESP SET ") + asignaEsp.join(u',')
        + QStringLiteral(" where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=? and ESPFECHA=?");

    Elegidos pro(productos), car(caracteristicas);
    const size_t nc = size_t(car.distintos());
    const size_t celdas = size_t(pro.distintos()) * nc;
    // The rows of a machine at the place of their product and
    // characteristic among the chosen ones; rows of other codes are passed.
    const auto lee = [&](const QString& sql, const QVariantList& claves, bool conFecha, const std::vector<int>& lugares,
                         std::vector<FilaLeida>& filas) {
        filas.assign(celdas, FilaLeida());
        db::Recordset rs = con.OpenRecordset(sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly, claves);
        const int primero = conFecha ? 3 : 2;
        for (; !rs.Eof(); rs.MoveNext()) {
            const int ip = LugarDe(pro, rs, 0), ic = LugarDe(car, rs, 1);
            if (ip < 0 || ic < 0)
                continue;
            FilaLeida& f = filas[size_t(ip) * nc + size_t(ic)];
            f.hay = true;
            if (conFecha)
                f.fecha = rs.value(2);
            for (size_t i = 0; i < lugares.size(); ++i)
                f.v[size_t(lugares[i])] = LeeLimite(rs, primero + int(i));
        }
    };

    // The two writes are plain SQL that every engine takes as it stands:
    // given to the engine as they are, each is prepared once for the run
    // instead of once a row, and binds its values where they lie, filled in
    // place for each row.
    db::Backend* motor = con.backend();
    const size_t n = enCxp.size();
    enCxp.resize(n + 3);
    std::vector<QVariant> enEsp(16);
    enEsp[3] = ahora;
    const auto refs = [](const std::vector<QVariant>& v) {
        std::vector<const QVariant*> r;
        for (const QVariant& x : v)
            r.push_back(&x);
        return r;
    };
    const std::vector<const QVariant*> refsCxp = refs(enCxp), refsEsp = refs(enEsp);

    std::vector<FilaLeida> setups, historias;
    db::Transaccion t(con);
    for (const QString& m0 : maquinas) {
        const QString m = vb::Trim(m0);
        lee(leeCxp, {m}, false, lugaresCxp, setups);
        if (cambiaEsp)
            lee(leeEsp, {m, m}, true, lugaresEsp, historias);
        enCxp[n] = enEsp[0] = m;
        for (qsizetype ip = 0; ip < pro.codigos.size(); ++ip) {
            const QString& p = pro.codigos[ip];
            enCxp[n + 1] = enEsp[1] = p;
            const size_t fila = size_t(pro.lugares[size_t(ip)]) * nc;
            for (qsizetype ic = 0; ic < car.codigos.size(); ++ic) {
                const QString& c = car.codigos[ic];
                enCxp[n + 2] = enEsp[2] = c;
                const size_t celda = fila + size_t(car.lugares[size_t(ic)]);
                if (const FilaLeida& cxp = setups[celda]; cxp.hay) {
                    ++res.encontradas;
                    if (avance)
                        avance(QStringLiteral("CXP ") + vb::CStr(res.encontradas) + u'\n' + Claves(m, p, c));
                    if (cambiaCxp) {
                        res.rechazo = RevisaOrden(pedido, numeros, cxp.v, m, p, c);
                        if (!res.rechazo.isEmpty())
                            return res;
                        motor->executeNativeRefs(grabaCxp, refsCxp);
                    }
                }
                if (!cambiaEsp || !historias[celda].hay)
                    continue;
                const FilaLeida& esp = historias[celda];
                if (avance)
                    avance(QStringLiteral("ESP ") + vb::CStr(res.encontradas) + u'\n' + Claves(m, p, c)
                           + QStringLiteral(", ") + vb::GeneralDate(vb::ToDate(esp.fecha.toDateTime())));
                Limites limites = esp.v;
                bool cambia = false;
                for (int k = 1; k < NumCamposModiCxP; ++k) {
                    std::optional<double>& l = limites[size_t(k - 1)];
                    if (!pedido[size_t(k)])
                        continue;
                    cambia = cambia || !l || *l != numeros[size_t(k)];
                    l = numeros[size_t(k)];
                }
                if (!cambia)
                    continue;
                res.rechazo = RevisaOrden(pedido, numeros, esp.v, m, p, c);
                if (!res.rechazo.isEmpty())
                    return res;
                for (size_t i = 0; i < limites.size(); ++i)
                    enEsp[4 + i] = limites[i] ? QVariant(*limites[i]) : QVariant();
                // A row of this very moment is the run's own (a second run
                // within the same second): it takes the change itself.
                if (esp.fecha.toDateTime() >= ahora)
                    con.Execute(cambiaFilaEsp, QVariantList(enEsp.begin() + 4, enEsp.end()) + QVariantList{m, p, c, esp.fecha});
                else
                    motor->executeNativeRefs(nuevaEsp, refsEsp);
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
