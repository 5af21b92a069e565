#include "core/formats/Especificaciones.h"

#include "core/formats/Caracteristicas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/selection/LecturaFilas.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/vb/Vb.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace vt {

namespace {

const QString kGenerico = QStringLiteral("***");

double fechaDe(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(v.toDate());
    if (v.typeId() == QMetaType::QString)
        return vb::CDate(v.toString());
    return v.toDouble(); // Qt form: a date serial held as a number
}

RegEspecificacion filaDe(const db::Recordset& rs)
{
    RegEspecificacion r;
    r.FechaVigor = fechaDe(rs.value(QStringLiteral("ESPFECHA")));
    LeeDoble(rs, "ESPLINFE", &r.InfE);
    LeeDoble(rs, "ESPLMEDE", &r.MedE);
    LeeDoble(rs, "ESPLSUPE", &r.SupE);
    LeeDoble(rs, "ESPLINEB", &r.InfB);
    LeeDoble(rs, "ESPLMEEB", &r.MedB);
    LeeDoble(rs, "ESPLSUEB", &r.SupB);
    LeeDoble(rs, "ESPLINEC", &r.InfC);
    LeeDoble(rs, "ESPLMEEC", &r.MedC);
    LeeDoble(rs, "ESPLSUEC", &r.SupC);
    LeeDoble(rs, "ESPLINFN", &r.InfN);
    LeeDoble(rs, "ESPLMEDN", &r.MedN);
    LeeDoble(rs, "ESPLSUPN", &r.SupN);
    return r;
}

// The limits of a set-up row (CXP) as a history row.
RegEspecificacion filaDeCxp(const db::Recordset& rs)
{
    RegEspecificacion r;
    LeeDoble(rs, "CXPLINFE", &r.InfE);
    LeeDoble(rs, "CXPLMEDE", &r.MedE);
    LeeDoble(rs, "CXPLSUPE", &r.SupE);
    LeeDoble(rs, "CXPLINEB", &r.InfB);
    LeeDoble(rs, "CXPLMEEB", &r.MedB);
    LeeDoble(rs, "CXPLSUEB", &r.SupB);
    LeeDoble(rs, "CXPLINEC", &r.InfC);
    LeeDoble(rs, "CXPLMEEC", &r.MedC);
    LeeDoble(rs, "CXPLSUEC", &r.SupC);
    LeeDoble(rs, "CXPLINFN", &r.InfN);
    LeeDoble(rs, "CXPMEDIA", &r.MedN);
    LeeDoble(rs, "CXPLSUPN", &r.SupN);
    return r;
}

void insertaEsp(db::Conexion& con, const QString& maq, const QString& pro, const QString& car, const QVariant& fecha,
                const RegEspecificacion& r)
{
    con.Execute(QStringLiteral("Insert into ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,"
                               "ESPLINFE,ESPLMEDE,ESPLSUPE,ESPLINEB,ESPLMEEB,ESPLSUEB,"
                               "ESPLINEC,ESPLMEEC,ESPLSUEC,ESPLINFN,ESPLMEDN,ESPLSUPN) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {maq, pro, car, fecha, r.InfE, r.MedE, r.SupE, r.InfB, r.MedB, r.SupB, r.InfC, r.MedC, r.SupC, r.InfN,
                 r.MedN, r.SupN});
}

using db::Transaccion;

// The first row of a history in force at `fecha`, or null. `newestFirst`:
// the dates never rise row to row, so the rows not yet in force all come
// first and are passed by halves.
const RegEspecificacion* enVigorEn(const QList<RegEspecificacion>& filas, double fecha, bool newestFirst = false)
{
    if (newestFirst) {
        const auto it = std::partition_point(filas.begin(), filas.end(),
                                             [fecha](const RegEspecificacion& f) { return f.FechaVigor > fecha; });
        return it != filas.end() && it->FechaVigor <= fecha ? &*it : nullptr;
    }
    for (const RegEspecificacion& r : filas)
        if (r.FechaVigor <= fecha)
            return &r;
    return nullptr;
}

// The same with the span of moments [*desde, *hasta) that give the same
// answer; empty (desde = hasta) where the rows are read one by one.
const RegEspecificacion* enVigorEn(const QList<RegEspecificacion>& filas, double fecha, bool newestFirst,
                                   double* desde, double* hasta)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (!newestFirst || std::isnan(fecha)) {
        *desde = *hasta = 0;
        return enVigorEn(filas, fecha, newestFirst);
    }
    const auto it = std::partition_point(filas.begin(), filas.end(),
                                         [fecha](const RegEspecificacion& f) { return f.FechaVigor > fecha; });
    // Every row before `it` is dated later than `fecha`, the one just
    // before it the earliest of them.
    *hasta = it == filas.begin() ? kInf : std::prev(it)->FechaVigor;
    if (it == filas.end()) {
        *desde = -kInf;
        return nullptr;
    }
    *desde = it->FechaVigor;
    return &*it;
}

// A value of the row in force at `fecha`, or `ninguno` when none is.
template <typename Valor>
double valueInForce(const HistEspecificacionesT& hist, int index, double fecha, double ninguno, Valor valor)
{
    const RegEspecificacion* r = hist.enVigor(index, fecha);
    return r ? valor(*r) : ninguno;
}

enum class Limite { Inf, Med, Sup };

double deConjunto(const RegEspecificacion& r, Limite l)
{
    switch (Globales().ConjEspVigente) {
    case 0: return l == Limite::Inf ? r.InfE : l == Limite::Med ? r.MedE : r.SupE;
    case 1: return l == Limite::Inf ? r.InfB : l == Limite::Med ? r.MedB : r.SupB;
    case 2: return l == Limite::Inf ? r.InfC : l == Limite::Med ? r.MedC : r.SupC;
    default: return 0;
    }
}

double extremo(const HistEspecificacionesT& hist, int index, double desde, double hasta, bool superior)
{
    double valor = superior ? -1E38 : 1E38;
    const int n = hist.usadas(index);
    for (int row = 1; row <= n; ++row) {
        const RegEspecificacion r = hist.fila(index, row);
        if (desde >= r.FechaVigor || hasta >= r.FechaVigor) {
            const double v = deConjunto(r, superior ? Limite::Sup : Limite::Inf);
            valor = superior ? std::max(valor, v) : std::min(valor, v);
            if (desde >= r.FechaVigor && hasta >= r.FechaVigor)
                return valor;
        }
    }
    ui::MsgBox((superior ? QStringLiteral("Module1. LSupEMax.") : QStringLiteral("Module1. LInfEMin."))
                   + QLatin1Char('\n') + LangText(40, 27) + QLatin1Char(' ') + hist.clave(index) + QLatin1Char('\n')
                   + LangText(41, 27) + QLatin1Char('\n') + vb::GeneralDate(desde) + QStringLiteral(" - ")
                   + vb::GeneralDate(hasta),
               ui::Buttons::Ok, ui::Icon::Exclamation);
    return superior ? 5 : -5;
}

// The limits of the set-up rows (CXP) of the keys, each from the first of
// (machine, product), ("***", product), (machine, "***"), ("***", "***")
// that has a row, as one history row in force since 1-1-1900.
QHash<QString, RegEspecificacion> LimitesDeCxp(const QStringList& claves, const QString& maq, const QString& pro)
{
    MapaClavesBD<RegEspecificacion> filas; // characteristic, machine, product
    for (const QStringList& parte : KeyBatches(claves)) {
        const QVariantList params = ParamsWithKeys({maq, kGenerico, pro, kGenerico}, parte);
        db::Recordset rs = Globales().ConConfig.OpenRecordset(
            QStringLiteral("Select * from CXP Where CXPMAQUI in (?,?) And CXPPRODU in (?,?) And CXPCARAC in (")
                + Marcadores(parte.size()) + QLatin1Char(')'),
            db::CursorType::Static, db::LockType::ReadOnly, params);
        for (; !rs.Eof(); rs.MoveNext()) {
            RegEspecificacion r = filaDeCxp(rs);
            r.FechaVigor = vb::DateSerial(1900, 1, 1);
            filas.insert_or_assign({rs.value(QStringLiteral("CXPCARAC")).toString(),
                                    rs.value(QStringLiteral("CXPMAQUI")).toString(),
                                    rs.value(QStringLiteral("CXPPRODU")).toString()},
                                   r);
        }
    }
    QHash<QString, RegEspecificacion> out;
    for (const QString& c : claves) {
        for (const auto& [m, p] : {std::pair{maq, pro}, std::pair{kGenerico, pro}, std::pair{maq, kGenerico},
                                   std::pair{kGenerico, kGenerico}}) {
            const auto it = filas.find({c, m, p});
            if (it != filas.end()) {
                out.insert(c, it->second);
                break;
            }
        }
    }
    return out;
}

using Claves = std::pair<QString, QString>; // machine, product

// The four scopes of the history of (machine, product), in the order the
// lookups choose them (LeeTablaSpecs).
QList<Claves> alcances(const Claves& mp)
{
    return {mp, {kGenerico, mp.second}, {mp.first, kGenerico}, {kGenerico, kGenerico}};
}

// The stored rows of one scope, newest first.
QList<RegEspecificacion> filasDe(db::Conexion& con, const Claves& k, const QString& car)
{
    db::Recordset rs = con.OpenRecordset(
        QStringLiteral("Select * from ESP where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=? order by ESPFECHA desc"),
        db::CursorType::Static, db::LockType::ReadOnly, {k.first, k.second, car});
    QList<RegEspecificacion> out;
    for (; !rs.Eof(); rs.MoveNext())
        out << filaDe(rs);
    return out;
}

// The history the lookups of (machine, product) use: the first scope with
// rows, followed by the default row unless it reaches back to 1-1-1900.
QList<RegEspecificacion> historiaDe(db::Conexion& con, const Claves& mp, const QString& car, Claves* de = nullptr)
{
    for (const Claves& k : alcances(mp)) {
        QList<RegEspecificacion> filas = filasDe(con, k, car);
        if (filas.isEmpty())
            continue;
        if (de)
            *de = k;
        if (filas.last().FechaVigor != FilaPorDefecto().FechaVigor)
            filas << FilaPorDefecto();
        return filas;
    }
    return {};
}


// What the dated lookup of (machine, product) gives at `fecha`.
RegEspecificacion EnVigorCon(db::Conexion& con, const Claves& mp, const QString& car, double fecha)
{
    const QList<RegEspecificacion> filas = historiaDe(con, mp, car);
    const RegEspecificacion* r = enVigorEn(filas, fecha);
    return r ? *r : RegEspecificacion{};
}

// Writes control limits in force from `fecha` into the history of the keys
// `claves` (the scope of the characteristic's set-up row) as the lookups of
// (machine, product) `mp` will read it: specification limits are left as
// the history gives them at every date. `previa` is the set-up row's limits.
void FijaEnHistoria(db::Conexion& con, const Claves& mp, const Claves& claves, const QString& car, double fecha,
                    const std::array<double, 3>& control, const RegEspecificacion* previa)
{
    const auto [inferior, centro, superior] = control;
    QList<RegEspecificacion> propias = filasDe(con, claves, car);
    if (propias.isEmpty()) {
        // The first fix of these keys: the history the lookups used until
        // now goes on under them, so that from the next load the keys' own
        // rows give every date the specification limits it had. Only a
        // history of a wider scope than the keys is theirs to take on.
        Claves de;
        const bool hayHistoria = !historiaDe(con, mp, car, &de).isEmpty();
        const QList<Claves> orden = alcances(mp);
        if (hayHistoria && orden.indexOf(de) > orden.indexOf(claves)) {
            for (const RegEspecificacion& r : filasDe(con, de, car))
                insertaEsp(con, claves.first, claves.second, car, vb::FromDate(r.FechaVigor), r);
        } else if (!hayHistoria && previa && fecha > FilaPorDefecto().FechaVigor) {
            // Without any history the characteristic was judged by its
            // set-up row's limits; they stay in force before the fix.
            RegEspecificacion r = *previa;
            r.FechaVigor = FilaPorDefecto().FechaVigor;
            insertaEsp(con, claves.first, claves.second, car, vb::FromDate(r.FechaVigor), r);
        }
        propias = filasDe(con, claves, car);
    }
    // The control limits are in force from the fix's date on: the row of
    // that date takes them, and so does every later one, whose
    // specification limits stay as they are.
    const QString fija = QStringLiteral("Update ESP set ESPLINFN=?, ESPLMEDN=?, ESPLSUPN=? "
                                        "where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=? and ESPFECHA");
    const QVariant desde = vb::FromDate(fecha);
    con.Execute(fija + u'>' + u'?', {inferior, centro, superior, claves.first, claves.second, car, desde});
    if (con.Execute(fija + u'=' + u'?', {inferior, centro, superior, claves.first, claves.second, car, desde}) > 0)
        return;
    // Otherwise a row of that date carries the specification sets in force
    // then (the default row's before the first stored one).
    if (!propias.isEmpty() && propias.last().FechaVigor != FilaPorDefecto().FechaVigor)
        propias << FilaPorDefecto();
    const RegEspecificacion* vigente = enVigorEn(propias, fecha);
    RegEspecificacion nueva = vigente ? *vigente : (previa ? *previa : RegEspecificacion{});
    nueva.InfN = inferior, nueva.MedN = centro, nueva.SupN = superior;
    insertaEsp(con, claves.first, claves.second, car, desde, nueva);
}

} // namespace

void HistEspecificacionesT::reset(int lastIndex)
{
    clear();
    const qsizetype n = std::max(0, lastIndex) + 1;
    rows_.resize(n);
    keys_.resize(n);
    newestFirst_.fill(true, n);
}

int HistEspecificacionesT::usadas(int index) const
{
    return index >= 0 && index < rows_.size() ? int(rows_[index].size()) : 0;
}

RegEspecificacion HistEspecificacionesT::fila(int index, int row) const
{
    if (index < 0 || index >= rows_.size() || row < 1 || row > rows_[index].size())
        return {};
    return rows_[index][row - 1];
}

void HistEspecificacionesT::agrega(int index, const RegEspecificacion& r)
{
    if (index < 0)
        return;
    if (index >= rows_.size()) {
        rows_.resize(index + 1);
        keys_.resize(index + 1);
        newestFirst_.resize(index + 1, true);
    }
    QList<RegEspecificacion>& filas = rows_[index];
    // Written so that a NaN date, before or after, breaks the order too.
    const double fecha = r.FechaVigor;
    if (std::isnan(fecha) || (!filas.isEmpty() && !(filas.last().FechaVigor >= fecha)))
        newestFirst_[index] = false;
    filas.append(r);
    filas_ = std::max(filas_, int(filas.size()));
}

const RegEspecificacion* HistEspecificacionesT::enVigor(int index, double fecha) const
{
    if (index < 0 || index >= rows_.size())
        return nullptr;
    return enVigorEn(rows_[index], fecha, newestFirst_[index]);
}

const RegEspecificacion* HistEspecificacionesT::enVigor(int index, double fecha, double* desde, double* hasta) const
{
    if (index < 0 || index >= rows_.size()) {
        *desde = *hasta = 0;
        return nullptr;
    }
    return enVigorEn(rows_[index], fecha, newestFirst_[index], desde, hasta);
}

QString HistEspecificacionesT::clave(int index) const
{
    return index >= 0 && index < keys_.size() ? keys_[index] : QString();
}

void HistEspecificacionesT::setClave(int index, const QString& key)
{
    if (index < 0)
        return;
    if (index >= rows_.size()) {
        rows_.resize(index + 1);
        keys_.resize(index + 1);
        newestFirst_.resize(index + 1, true);
    }
    keys_[index] = key;
}

RegEspecificacion FilaPorDefecto()
{
    RegEspecificacion r;
    r.FechaVigor = vb::DateSerial(1900, 1, 1);
    r.InfE = -3, r.MedE = 0, r.SupE = 3;
    r.InfB = -4, r.MedB = 0, r.SupB = 4;
    r.InfC = -5, r.MedC = 0, r.SupC = 5;
    r.InfN = -2, r.MedN = 0, r.SupN = 2;
    return r;
}

QStringList ClavesCaracteristicas(const QList<RegCaracteristica>& caracteristicas)
{
    QStringList claves;
    for (qsizetype i = 1; i < caracteristicas.size(); ++i)
        claves.append(caracteristicas[i].ClaveCar);
    claves.removeDuplicates();
    return claves;
}

std::optional<QStringList> MaquinasLectura(const QStringList& maquinas)
{
    QStringList todas;
    for (const QString& m : maquinas)
        todas.append(vb::Trim(m));
    todas.append(kGenerico);
    todas.removeDuplicates();
    if (todas.size() > kKeysPerQuery)
        return std::nullopt;
    return todas;
}

namespace {

// The rows of every characteristic of `caracteristicas` for `pro` and "***"
// on each machine of `maquinas` (which holds "***" too), newest first, by
// characteristic, machine and product. Raises what the query raises.
MapaClavesBD<QList<RegEspecificacion>> filasHistoria(const QList<RegCaracteristica>& caracteristicas,
                                                     const QStringList& maquinas, const QString& pro)
{
    MapaClavesBD<QList<RegEspecificacion>> filas;
    const QStringList claves = ClavesCaracteristicas(caracteristicas);
    QVariantList fijos;
    for (const QString& m : maquinas)
        fijos.append(m);
    fijos << pro << kGenerico;
    for (const QStringList& parte : KeyBatches(claves)) {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(
            QStringLiteral("Select * from ESP Where ESPMAQUI in (") + Marcadores(maquinas.size())
                + QStringLiteral(") And ESPPRODU in (?,?) And ESPCARAC in (") + Marcadores(parte.size())
                + QStringLiteral(") Order by ESPCARAC, ESPFECHA Desc"),
            db::CursorType::Static, db::LockType::ReadOnly, ParamsWithKeys(fijos, parte));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString c = rs.value(QStringLiteral("ESPCARAC")).toString();
            const QString m = rs.value(QStringLiteral("ESPMAQUI")).toString();
            const QString p = rs.value(QStringLiteral("ESPPRODU")).toString();
            filas[{c, m, p}].append(filaDe(rs));
        }
    }
    return filas;
}

} // namespace

std::optional<FilasHistoria> LeeFilasHistoria(const QList<RegCaracteristica>& caracteristicas,
                                               const QStringList& maquinas, const QString& producto)
{
    const std::optional<QStringList> todas = MaquinasLectura(maquinas);
    if (!todas)
        return std::nullopt;
    try {
        return FilasHistoria{filasHistoria(caracteristicas, *todas, vb::Trim(producto))};
    } catch (const LayerError&) {
        return std::nullopt;
    }
}

QStringList LeeTablaSpecs(const QList<RegCaracteristica>& caracteristicas, HistEspecificacionesT& hist,
                          const QString& maquina, const QString& producto, bool mostrar, const FilasHistoria* leidas)
{
    const QString maq = vb::Trim(maquina);
    const QString pro = vb::Trim(producto);
    const int ultimo = int(caracteristicas.size()) - 1;
    hist.reset(ultimo);
    QStringList sinHistoria;
    try {
        // The rows of every characteristic and every scope at once, newest
        // first; the scope is chosen per characteristic afterwards in the
        // order of the set-up rows.
        MapaClavesBD<QList<RegEspecificacion>> propias; // characteristic, machine, product
        if (!leidas)
            propias = filasHistoria(caracteristicas, {maq, kGenerico}, pro);
        const MapaClavesBD<QList<RegEspecificacion>>& filas = leidas ? leidas->filas : propias;
        const RegEspecificacion porDefecto = FilaPorDefecto();
        for (int i = 1; i <= ultimo; ++i) {
            const QString& c = caracteristicas[i].ClaveCar;
            hist.setClave(i, c);
            const QList<RegEspecificacion>* elegidas = nullptr;
            for (const auto& [m, p] : {std::pair{maq, pro}, std::pair{kGenerico, pro}, std::pair{maq, kGenerico},
                                       std::pair{kGenerico, kGenerico}}) {
                const auto it = filas.find({c, m, p});
                if (it != filas.end() && !it->second.isEmpty()) {
                    elegidas = &it->second;
                    break;
                }
            }
            if (!elegidas) {
                sinHistoria.append(c);
                continue;
            }
            for (const RegEspecificacion& r : *elegidas)
                hist.agrega(i, r);
            if (elegidas->last().FechaVigor != porDefecto.FechaVigor)
                hist.agrega(i, porDefecto);
        }
        // A characteristic without history is judged by its set-up row's
        // limits at every date, as the loaded record is; an empty history
        // would answer 0 for every limit and put every value out of
        // specification.
        if (!sinHistoria.isEmpty()) {
            const QHash<QString, RegEspecificacion> deCxp = LimitesDeCxp(sinHistoria, maq, pro);
            for (int i = 1; i <= ultimo; ++i) {
                if (hist.usadas(i) != 0)
                    continue;
                const auto it = deCxp.constFind(caracteristicas[i].ClaveCar);
                if (it != deCxp.constEnd())
                    hist.agrega(i, *it);
            }
        }
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Module1. LeeTablaSpecs."), ToErrorInfo(e), QString(), ui::Icon::Critical);
        return sinHistoria;
    }
    if (mostrar && !sinHistoria.isEmpty()) {
        QString lista;
        for (const QString& c : sinHistoria)
            lista += c + QLatin1Char(' ');
        MensajeTemporal(QStringLiteral("Module1. LeeTablaSpecs(") + maq + QLatin1Char('\\') + pro
                            + QStringLiteral("). No Specifications History for ") + QStringLiteral("\r\n\r\n") + lista,
                        ui::Icon::Exclamation, 4);
    }
    return sinHistoria;
}

double LInfCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, 0, [](const RegEspecificacion& r) { return r.InfN; });
}

double LMedCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, 0.5, [](const RegEspecificacion& r) { return r.MedN; });
}

double LSupCtlEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, 1, [](const RegEspecificacion& r) { return r.SupN; });
}

double LInfEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, -5, [](const RegEspecificacion& r) { return deConjunto(r, Limite::Inf); });
}

double LMedEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, 0, [](const RegEspecificacion& r) { return deConjunto(r, Limite::Med); });
}

double LSupEspEnFecha(const HistEspecificacionesT& hist, int index, double fecha)
{
    return valueInForce(hist, index, fecha, 5, [](const RegEspecificacion& r) { return deConjunto(r, Limite::Sup); });
}

const LimitesVigentes& CursorLimites::en(double fecha)
{
    if (!busca_ && desde_ <= fecha && fecha < hasta_)
        return l_;
    const RegEspecificacion* r = hist_.enVigor(index_, fecha, &desde_, &hasta_);
    busca_ = !(desde_ < hasta_);
    l_ = LimitesVigentes{};
    if (r) {
        l_.lie = deConjunto(*r, Limite::Inf);
        l_.nom = deConjunto(*r, Limite::Med);
        l_.lse = deConjunto(*r, Limite::Sup);
        l_.lic = r->InfN, l_.lc = r->MedN, l_.lsc = r->SupN;
    }
    return l_;
}

double LInfEMin(const HistEspecificacionesT& hist, int index, double desde, double hasta)
{
    return extremo(hist, index, desde, hasta, false);
}

double LSupEMax(const HistEspecificacionesT& hist, int index, double desde, double hasta)
{
    return extremo(hist, index, desde, hasta, true);
}

bool FijarLimites(int index, double fecha, double inferior, double centro, double superior)
{
    EstadoGlobal& g = Globales();
    if (index < 1 || index >= g.Caracteristicas.size())
        return false;
    RegCaracteristica& reg = g.Caracteristicas[index];
    const QString maquina = vb::Trim(g.MaquinaActual);
    const QString producto = vb::Trim(g.ProductoActual);
    QString maq, pro;
    if (reg.Alcance == QStringLiteral("MP"))
        maq = maquina, pro = producto;
    else if (reg.Alcance == QStringLiteral("*P"))
        maq = kGenerico, pro = producto;
    else if (reg.Alcance == QStringLiteral("M*"))
        maq = maquina, pro = kGenerico;
    else if (reg.Alcance == QStringLiteral("**"))
        maq = kGenerico, pro = kGenerico;
    else {
        ui::MsgBox(QStringLiteral("Module1. FijarLimites.\n\n") + LangText(42, 0) + QStringLiteral("\n\n")
                       + LangText(18, 0) + QStringLiteral(" : ") + maquina + QLatin1Char('\n') + LangText(19, 0)
                       + QStringLiteral(" : ") + producto + QLatin1Char('\n') + LangText(21, 0)
                       + QStringLiteral(" : ") + reg.ClaveCar,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }

    const QString mascara = QStringLiteral("0.00") + QString(std::max<int>(0, reg.Decimales), QLatin1Char('0'));
    const auto redondea = [&](double v) { return vb::CDbl(vb::Format(v, mascara)); };
    superior = redondea(superior);
    centro = redondea(centro);
    inferior = redondea(inferior);

    const QString pregunta = LangText(8, 12) + QStringLiteral("\n\n") + LangText(18, 0) + QStringLiteral(": ")
                             + maq + QLatin1Char('\n') + LangText(19, 0) + QStringLiteral(": ") + pro
                             + QStringLiteral("\n\n") + LangText(13, 27) + QLatin1Char('\t') + vb::CStr(superior)
                             + QLatin1Char('\n') + LangText(14, 27) + QStringLiteral("\t\t") + vb::CStr(centro)
                             + QLatin1Char('\n') + LangText(15, 27) + QLatin1Char('\t') + vb::CStr(inferior)
                             + QStringLiteral("\n\n") + LangText(38, 27) + QLatin1Char(' ') + vb::GeneralDate(fecha)
                             + QLatin1Char('\n');
    if (ui::MsgBox(pregunta, ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
        return false;

    db::Conexion& con = g.ConConfig;
    bool cxpEncontrada = false;
    RegEspecificacion ahora;
    {
        // CXP and the history change together or not at all: a failure
        // half-way would leave the set-up row's limits and the history
        // disagreeing, and the limits would revert at the next load.
        Transaccion t(con);
        db::Recordset cxp = con.OpenRecordset(
            QStringLiteral("Select * from CXP where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?"), db::CursorType::Keyset,
            db::LockType::Optimistic, {pro, maq, reg.ClaveCar});
        // The limits in force until now when there is no history: those of
        // the set-up row.
        RegEspecificacion previa;
        cxpEncontrada = !cxp.Eof();
        if (cxpEncontrada)
            previa = filaDeCxp(cxp);
        else
            ui::MsgBox(QStringLiteral("Module1. FijarLimites.\nSelect * from CXP where CXPPRODU='") + pro
                           + QStringLiteral("' and CXPMAQUI='") + maq + QStringLiteral("' and CXPCARAC='")
                           + reg.ClaveCar + QStringLiteral("'\nNot Found."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        FijaEnHistoria(con, {maquina, producto}, {maq, pro}, reg.ClaveCar, fecha, {inferior, centro, superior},
                       cxpEncontrada ? &previa : nullptr);
        // The set-up row holds what the dated lookup gives for now, so that
        // the record loaded from it and the history never disagree.
        ahora = EnVigorCon(con, {maquina, producto}, reg.ClaveCar, vb::Now());
        if (cxpEncontrada) {
            cxp.setValue(QStringLiteral("CXPLSUPN"), ahora.SupN);
            cxp.setValue(QStringLiteral("CXPMEDIA"), ahora.MedN);
            cxp.setValue(QStringLiteral("CXPLINFN"), ahora.InfN);
            cxp.setValue(QStringLiteral("CXPETAPA"), QStringLiteral("C"));
            cxp.Update();
        }
        t.commit();
    }
    if (cxpEncontrada) {
        reg.LimSupCtl = ahora.SupN;
        reg.LinCentral = ahora.MedN;
        reg.LimInfCtl = ahora.InfN;
        reg.Etapa = QStringLiteral("C");
        CalculaLimitesRango(reg);
    }

    MensajeTemporal(LangText(23, 12), ui::Icon::Information, 3);
    return true;
}

} // namespace vt
