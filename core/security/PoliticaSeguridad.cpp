#include "core/security/PoliticaSeguridad.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vt {

namespace {

struct ItemRef {
    const char* key;
    qint16 PoliticaSeguridadT::*member;
};

constexpr std::array<ItemRef, 20> kItems = {{
    {"ALoMiCo", &PoliticaSeguridadT::ALoMiCo}, {"ACaObCo", &PoliticaSeguridadT::ACaObCo},
    {"AMeCoAn", &PoliticaSeguridadT::AMeCoAn}, {"ACoCoMa", &PoliticaSeguridadT::ACoCoMa},
    {"ACoCoMi", &PoliticaSeguridadT::ACoCoMi}, {"ACoCoNu", &PoliticaSeguridadT::ACoCoNu},
    {"ACoCoSi", &PoliticaSeguridadT::ACoCoSi}, {"ABlAcIn", &PoliticaSeguridadT::ABlAcIn},
    {"ANoBlAd", &PoliticaSeguridadT::ANoBlAd}, {"ADeAuMi", &PoliticaSeguridadT::ADeAuMi},
    {"AInFaCe", &PoliticaSeguridadT::AInFaCe}, {"AAlEnCo", &PoliticaSeguridadT::AAlEnCo},
    {"INoElUs", &PoliticaSeguridadT::INoElUs}, {"INoCaNo", &PoliticaSeguridadT::INoCaNo},
    {"ISuUsDe", &PoliticaSeguridadT::ISuUsDe}, {"ICiAuTu", &PoliticaSeguridadT::ICiAuTu},
    {"RMaBiCa", &PoliticaSeguridadT::RMaBiCa}, {"RMaCoEl", &PoliticaSeguridadT::RMaCoEl},
    {"RSoMoCa", &PoliticaSeguridadT::RSoMoCa}, {"RDeReRe", &PoliticaSeguridadT::RDeReRe},
}};

const ItemRef* findItem(const QString& key)
{
    const QString k = vb::Trim(key);
    for (const ItemRef& r : kItems)
        if (k.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// VALOR as the integer written in it; out-of-range values are kept as they
// are, only what cannot be a 16-bit integer reads as 0.
qint16 valorDeTexto(const QVariant& v)
{
    const double d = vb::Val(v.toString());
    if (d < -32768.0 || d > 32767.0)
        return 0;
    return vb::CInt(d);
}

} // namespace

PoliticaSeguridadT PoliticaSeguridadT::Estricta()
{
    PoliticaSeguridadT p;
    p.ACaObCo = 91;
    p.AMeCoAn = 4;
    p.ABlAcIn = 3;
    p.ANoBlAd = 1;
    p.INoElUs = 1;
    p.INoCaNo = 1;
    p.ISuUsDe = 1;
    p.RSoMoCa = 1;
    p.RDeReRe = 1;
    return p;
}

const std::array<const char*, 20>& PoliticaSeguridadT::Items()
{
    static const std::array<const char*, 20> keys = [] {
        std::array<const char*, 20> k{};
        for (std::size_t i = 0; i < kItems.size(); ++i)
            k[i] = kItems[i].key;
        return k;
    }();
    return keys;
}

qint16* PoliticaSeguridadT::item(const QString& key)
{
    const ItemRef* r = findItem(key);
    return r ? &(this->*(r->member)) : nullptr;
}

qint16 PoliticaSeguridadT::valor(const QString& key) const
{
    const ItemRef* r = findItem(key);
    return r ? this->*(r->member) : 0;
}

void PoliticaSeguridadT::AplicaReglaBitacora()
{
    if (RMaCoEl == 1 || RSoMoCa == 1)
        RMaBiCa = 1;
}

const std::array<const char*, 20>& OrdenGuardadoSEC()
{
    static const std::array<const char*, 20> order = {
        "ALoMiCo", "ACaObCo", "AMeCoAn", "ABlAcIn", "ADeAuMi", "AInFaCe", "ACoCoMa",
        "ACoCoMi", "ACoCoNu", "ACoCoSi", "ANoBlAd", "AAlEnCo", "INoElUs", "INoCaNo",
        "ISuUsDe", "ICiAuTu", "RMaBiCa", "RMaCoEl", "RSoMoCa", "RDeReRe"};
    return order;
}

PoliticaSeguridadT CargaPoliticaSeguridad(const db::Conexion& conexion, bool estricta)
{
    PoliticaSeguridadT p = estricta ? PoliticaSeguridadT::Estricta() : PoliticaSeguridadT::Estandar();
    try {
        db::Conexion c = conexion;
        if (TablaExisteSQL(c, QStringLiteral("SEC")) == QLatin1String("YESTABLE")) {
            db::Recordset rs;
            rs.Open(QStringLiteral("Select * from SEC"), conexion, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            while (!rs.Eof()) {
                const QString key = rs.value(QStringLiteral("ITEM")).toString();
                if (qint16* v = p.item(key))
                    *v = valorDeTexto(rs.value(QStringLiteral("VALOR")));
                else
                    ui::MsgBox(QStringLiteral("Strange Item '") + key + QStringLiteral("' in table SEC"));
                rs.MoveNext();
            }
            rs.Close();
        }
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("VLTRMain. Form_Load"), ToErrorInfo(e), QString(),
                    ui::Icon::Critical);
    }
    p.AplicaReglaBitacora();
    Globales().PoliticaSeguridad = p;
    return p;
}

QString SentenciaCreaSEC(const QString& tipoBD)
{
    const QString t = vb::UCase(vb::Trim(tipoBD));
    if (t == QLatin1String("[SYBASE9]"))
        return QStringLiteral("CREATE TABLE SEC( ITEM VARCHAR(10) NOT NULL, VALOR VARCHAR(10))");
    if (t == QLatin1String("[SQLSERVER]") || t == QLatin1String("[MSOLEDBSQL]") || t == QLatin1String("[INFORMIX10]"))
        return QStringLiteral("CREATE TABLE SEC( ITEM NVARCHAR(10) NOT NULL, VALOR NVARCHAR(10))");
    return QStringLiteral("CREATE TABLE SEC( ITEM TEXT(10), VALOR TEXT(10))");
}

void Actualiza(const db::Conexion& conexion, const QString& item, qint16 valor)
{
    db::Conexion c = conexion;
    const QString texto = vb::CStr(static_cast<int>(valor));
    // SEC has no key: the row is found by its item, as a keyed update would.
    if (c.Execute(QStringLiteral("UPDATE SEC SET VALOR = ? WHERE ITEM = ?"), {texto, item}) == 0)
        c.Execute(QStringLiteral("INSERT INTO SEC (ITEM, VALOR) VALUES (?, ?)"), {item, texto});
}

bool GuardaPoliticaSeguridad(const db::Conexion& conexion, const QString& tipoBD, PoliticaSeguridadT politica)
{
    politica.AplicaReglaBitacora();
    // The record is shared: the new values hold from now on, written or not.
    Globales().PoliticaSeguridad = politica;
    try {
        db::Conexion c = conexion;
        const QString kind = TablaExisteSQL(c, QStringLiteral("SEC"));
        if (kind == QLatin1String("YESVIEW")) {
            ui::MsgBox(QStringLiteral("A query/view named SEC is not allowed. Please Remove.\n\nChanges were not commited."),
                       ui::Buttons::Ok, ui::Icon::Critical);
            return false;
        }
        if (kind == QLatin1String("NO"))
            c.Execute(SentenciaCreaSEC(tipoBD));
        for (const char* key : OrdenGuardadoSEC())
            Actualiza(conexion, QLatin1String(key), politica.valor(QLatin1String(key)));
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("SecurityPanel. bAceptar_Click."), ToErrorInfo(e), QString(),
                    ui::Icon::Critical);
        return false;
    }
    return true;
}

RangoItem RangoDeItem(const QString& item)
{
    static const QList<QPair<QString, RangoItem>> ranges = {
        {QStringLiteral("ALoMiCo"), {4, 12}}, {QStringLiteral("ACaObCo"), {0, 365}}, {QStringLiteral("AMeCoAn"), {1, 4}},
        {QStringLiteral("ABlAcIn"), {0, 9}},  {QStringLiteral("ADeAuMi"), {0, 60}},  {QStringLiteral("AInFaCe"), {0, 60}},
        {QStringLiteral("AAlEnCo"), {1, 1}},
    };
    for (const auto& r : ranges)
        if (r.first.compare(item, Qt::CaseInsensitive) == 0)
            return r.second;
    return {0, 1};
}

QString ValidaRangoNumerico(const QString& texto, int min, int max)
{
    double v = vb::Val(texto);
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return vb::CStr(v);
}

} // namespace vt
