#include "catalogs/ConfiguracionCxP.h"

#include "catalogs/ClaveCatalogo.h"
#include "catalogs/RelacionesCatalogo.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace vt {

namespace {

const QString kGenerico = QStringLiteral("***");

QString L1(const char* s) { return QLatin1String(s); }

// A value shown as text: Null empty, numbers in their plain form.
QString Texto(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? TextoValor(v) : QString();
}

// A number's text as the window shows it.
QString TextoNumero(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);  // Qt form: the stored double itself, no text read
    return ok ? vb::CStr(d) : Texto(v);
}

// The leading number of a text, as the lists and whole-number boxes are read.
int Entero(const QString& texto)
{
    return int(vb::Fix(vb::Val(texto)));
}

struct Juego {
    const char* sup;
    const char* med;
    const char* inf;
};
constexpr Juego kJuegos[3] = {{"txtLSupE", "txtLMedE", "txtLInfE"},
                              {"txtLSuEB", "txtLMeEB", "txtLInEB"},
                              {"txtLSuEC", "txtLMeEC", "txtLInEC"}};

QVariantList Claves3(const ClavesCxP& k) { return {k.maquina, k.producto, k.caracteristica}; }

const QString kDondeCxP = QStringLiteral(" where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?");
const QString kDondeEsp = QStringLiteral(" where ESPMAQUI=? and ESPPRODU=? and ESPCARAC=?");

} // namespace

const QList<ColumnaCxP>& ColumnasCxP()
{
    using M = VistaCxP;
    static const QList<ColumnaCxP> t = {
        {"CXPANALI", "optAnali", M::Opcion, "VADL"},
        {"CXPLIMIT", nullptr, M::Lados, nullptr},
        {"CXPDECIM", "cboDecim", M::Numero, nullptr},
        {"CXPLSUPE", "txtLSupE", M::Numero, nullptr},
        {"CXPLMEDE", "txtLMedE", M::Numero, nullptr},
        {"CXPLINFE", "txtLInfE", M::Numero, nullptr},
        {"CXPLSUEB", "txtLSuEB", M::Numero, nullptr},
        {"CXPLMEEB", "txtLMeEB", M::Numero, nullptr},
        {"CXPLINEB", "txtLInEB", M::Numero, nullptr},
        {"CXPLSUEC", "txtLSuEC", M::Numero, nullptr},
        {"CXPLMEEC", "txtLMeEC", M::Numero, nullptr},
        {"CXPLINEC", "txtLInEC", M::Numero, nullptr},
        {"CXPLSUPN", "txtLSupN", M::Numero, nullptr},
        {"CXPMEDIA", "txtMedia", M::Numero, nullptr},
        {"CXPLINFN", "txtLInfN", M::Numero, nullptr},
        {"CXPLSUPC", "txtLSupC", M::Numero, nullptr},
        {"CXPLINFC", "txtLInfC", M::Numero, nullptr},
        {"CXPTSUBG", "txtTSubG", M::Numero, nullptr},
        {"CXPETAPA", "optEtapa", M::Opcion, "HC"},
        {"CXPCPMIN", "txtCpMin", M::Numero, nullptr},
        {"CXPNMUES", "txtMuest", M::Numero, nullptr},
        {"CXPCAPTU", "optCaptu", M::Opcion, "MAC"},
        {"CXPPUERT", "cboPuert", M::Puerto, nullptr},
        {"CXPEQOP4", "cboMover", M::Mover, nullptr},
        {"CXPEQOP3", "cboRetyp", M::Replica, nullptr},
        {"CXPEQOP2", "chkBusca", M::Marca, "1"},
        {"CXPCRITI", "optCriti", M::Opcion, "321"},
        {"CXPCOSTO", "txtCosto", M::Numero, nullptr},
        {"CXPCOORX", nullptr, M::Ninguno, nullptr},
        {"CXPCOORY", nullptr, M::Ninguno, nullptr},
        {"CXPDISPO", nullptr, M::Ninguno, nullptr},
        {"CXPANCHO", nullptr, M::Ninguno, nullptr},
        {"CXPREQUE", "chkReque", M::Marca, "R"},
        {"CXPCATAL", "txtCatal", M::Texto, nullptr},
        {"CXPEQUIP", "txtConex", M::Texto, nullptr},
        {"CXPCANAL", "txtCanal", M::Texto, nullptr},
        {"CXPFORMU", "txtFormu", M::Texto, nullptr},
        {"CXPINFOP", "txtInfo(0)", M::Texto, nullptr},
        {"CXPAVI01", "txtInfo(1)", M::Texto, nullptr},
        {"CXPAVI02", "txtInfo(2)", M::Texto, nullptr},
        {"CXPAVI03", "txtInfo(3)", M::Texto, nullptr},
    };
    return t;
}

const std::array<LimiteCxP, 12>& LimitesCxP()
{
    static const std::array<LimiteCxP, 12> t = {{{"txtLSupE", "ESPLSUPE"},
                                                 {"txtLMedE", "ESPLMEDE"},
                                                 {"txtLInfE", "ESPLINFE"},
                                                 {"txtLSuEB", "ESPLSUEB"},
                                                 {"txtLMeEB", "ESPLMEEB"},
                                                 {"txtLInEB", "ESPLINEB"},
                                                 {"txtLSuEC", "ESPLSUEC"},
                                                 {"txtLMeEC", "ESPLMEEC"},
                                                 {"txtLInEC", "ESPLINEC"},
                                                 {"txtLSupN", "ESPLSUPN"},
                                                 {"txtMedia", "ESPLMEDN"},
                                                 {"txtLInfN", "ESPLINFN"}}};
    return t;
}

int RegistroCxP::opcion(const QString& control) const
{
    return std::max(0, Entero(valor.value(control)));
}

const QList<int>& ItemsMover()
{
    static const QList<int> t = {1, 2, 3, 6, 8};
    return t;
}

const QList<int>& ItemsReplica()
{
    static const QList<int> t = {0, 1, 2, 3, 4, 5, 6};
    return t;
}

namespace {

// The letters the key lists store, by item of section 39.
struct TeclaLista {
    int item;
    const char* letras;   // the letters that select it when shown; the first is stored
};
constexpr TeclaLista kMover[] = {{1, "D1"}, {2, "U"}, {3, "R0"}, {6, "T"}, {8, "N"}};
constexpr TeclaLista kReplica[] = {{0, "N"}, {1, "D"}, {2, "U"}, {3, "R"}, {4, "L"}, {5, "E"}, {6, "T"}};

template <std::size_t N>
int ItemDeLetra(const TeclaLista (&t)[N], const QString& valor, int otro)
{
    const QString v = vb::Trim(valor);
    for (const TeclaLista& e : t)
        if (v.size() == 1 && QLatin1String(e.letras).contains(v.at(0)))
            return e.item;
    return otro;
}

template <std::size_t N>
QString LetraDeTexto(const TeclaLista (&t)[N], const QString& texto, const char* otra)
{
    for (const TeclaLista& e : t)
        if (texto == LangText(e.item, 39))
            return QString(QLatin1Char(e.letras[0]));
    return QLatin1String(otra);
}

} // namespace

RegistroCxP MuestraCxP(const QHash<QString, QVariant>& fila)
{
    RegistroCxP r;
    for (const ColumnaCxP& c : ColumnasCxP()) {
        const QVariant v = fila.value(L1(c.columna));
        const QString control = c.control ? L1(c.control) : QString();
        switch (c.muestra) {
        case VistaCxP::Opcion: {
            const qsizetype i = QString(L1(c.letras)).indexOf(vb::Trim(Texto(v)));
            r.pon(control, vb::CStr(int(vb::Trim(Texto(v)).size() == 1 && i >= 0 ? i : 0)));
            break;
        }
        case VistaCxP::Lados: {
            const QString l = vb::Trim(Texto(v));
            r.marca(QStringLiteral("chkLSup"), l == QLatin1String("B") || l == QLatin1String("S"));
            r.marca(QStringLiteral("chkLInf"), l == QLatin1String("B") || l == QLatin1String("I"));
            break;
        }
        case VistaCxP::Numero:
            r.pon(control, TextoNumero(v));
            break;
        case VistaCxP::Puerto:
            r.pon(control, vb::CStr(Entero(Texto(v))));
            break;
        case VistaCxP::Mover:
            r.pon(control, LangText(ItemDeLetra(kMover, Texto(v), 3), 39));
            break;
        case VistaCxP::Replica:
            r.pon(control, LangText(ItemDeLetra(kReplica, Texto(v), 0), 39));
            break;
        case VistaCxP::Marca:
            r.marca(control, vb::Trim(Texto(v)) == L1(c.letras));
            break;
        case VistaCxP::Texto:
            r.pon(control, Texto(v));
            break;
        case VistaCxP::Ninguno:
            break;
        }
    }
    return r;
}

QHash<QString, QVariant> FilaNuevaCxP()
{
    QHash<QString, QVariant> f;
    for (const auto& [c, v] : ValoresNuevoCXP())
        f.insert(c, v);
    return f;
}

QList<CajaNumerica> CajasNumericasCxP()
{
    const QString sets[3] = {QStringLiteral(" A"), QStringLiteral(" B"), QStringLiteral(" C")};
    const int filas[3] = {32, 33, 34};
    QList<CajaNumerica> out;
    for (int j = 0; j < 3; ++j) {
        const char* cajas[3] = {kJuegos[j].sup, kJuegos[j].med, kJuegos[j].inf};
        for (int f = 0; f < 3; ++f)
            out << CajaNumerica{L1(cajas[f]), LangText(29, 44) + sets[j] + QStringLiteral(", ") + LangText(filas[f], 44)};
    }
    const char* control[3] = {"txtLSupN", "txtMedia", "txtLInfN"};
    for (int f = 0; f < 3; ++f)
        out << CajaNumerica{L1(control[f]), LangText(30, 44) + QStringLiteral(", ") + LangText(filas[f], 44)};
    out << CajaNumerica{QStringLiteral("txtLSupC"), LangText(31, 44) + QStringLiteral(", ") + LangText(32, 44)};
    out << CajaNumerica{QStringLiteral("txtLInfC"), LangText(31, 44) + QStringLiteral(", ") + LangText(34, 44)};
    out << CajaNumerica{QStringLiteral("txtTSubG"), LangText(39, 44)};
    out << CajaNumerica{QStringLiteral("txtCpMin"), LangText(76, 44)};
    out << CajaNumerica{QStringLiteral("txtMuest"), LangText(83, 44)};
    out << CajaNumerica{QStringLiteral("txtCosto"), LangText(49, 44)};
    out << CajaNumerica{QStringLiteral("txtPosic"), LangText(21, 44)};
    return out;
}

std::optional<CajaNumerica> CajaNoNumerica(const RegistroCxP& r)
{
    // TextoANumero would store "abc" as 0 and "12abc" as 12 and count the
    // change as new limits: only an empty box or a whole number is taken.
    for (const CajaNumerica& c : CajasNumericasCxP()) {
        const QString t = r.texto(c.control);
        if (!vb::Trim(t).isEmpty() && !NumeroCapturado(t))
            return c;
    }
    return std::nullopt;
}

void OrdenaMayorMenor(RegistroCxP& r, const QString& primera, const QString& segunda)
{
    const QString a = r.texto(primera);
    const QString b = r.texto(segunda);
    if (TextoANumero(b) > TextoANumero(a)) {
        r.pon(primera, b);
        r.pon(segunda, a);
    }
}

LimitesT LimitesDeRegistro(const RegistroCxP& r)
{
    LimitesT out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = TextoANumero(r.texto(L1(LimitesCxP()[i].control)));
    return out;
}

namespace {

// A list or box bounded to [lo, hi] by its leading number.
void Acota(RegistroCxP& r, const QString& control, int lo, int hi)
{
    const int v = Entero(r.texto(control));
    if (v < lo)
        r.pon(control, vb::CStr(lo));
    else if (v > hi)
        r.pon(control, vb::CStr(hi));
}

// Trimmed; a single blank when empty, in the box too.
QString Blanco(RegistroCxP& r, const QString& control)
{
    QString t = vb::Trim(r.texto(control));
    if (t.isEmpty())
        t = QStringLiteral(" ");
    r.pon(control, t);
    return t;
}

} // namespace

QList<QPair<QString, QVariant>> AceptaCxP(RegistroCxP& r)
{
    QList<QPair<QString, QVariant>> c;
    const auto pon = [&c](const char* col, const QVariant& v) { c << qMakePair(L1(col), v); };
    const auto num = [&r](const char* control) { return TextoANumero(r.texto(L1(control))); };
    const auto letra = [&r](const char* control, const char* letras) {
        const int i = r.opcion(L1(control));
        return QString(QLatin1Char(i < int(qstrlen(letras)) ? letras[i] : letras[0]));
    };

    Acota(r, QStringLiteral("cboAncho"), 1, 3);
    Acota(r, QStringLiteral("txtTSubG"), 1, std::numeric_limits<int>::max());
    Acota(r, QStringLiteral("cboDecim"), 0, 6);
    Acota(r, QStringLiteral("cboPuert"), 1, 8);

    pon("CXPANALI", letra("optAnali", "VADL"));

    const bool sup = r.marcado(QStringLiteral("chkLSup"));
    const bool inf = r.marcado(QStringLiteral("chkLInf"));
    pon("CXPLIMIT", QString(QLatin1Char(sup && inf ? 'B' : sup ? 'S' : inf ? 'I' : 'N')));
    for (const Juego& j : kJuegos) {
        const QString s = L1(j.sup), m = L1(j.med), i = L1(j.inf);
        if (sup && inf) {
            OrdenaMayorMenor(r, s, m);
            OrdenaMayorMenor(r, s, i);
            OrdenaMayorMenor(r, m, i);
        } else if (sup) {
            OrdenaMayorMenor(r, s, m);
            r.pon(i, r.texto(m));
        } else if (inf) {
            OrdenaMayorMenor(r, m, i);
            r.pon(s, r.texto(m));
        } else {
            for (const QString& x : {s, m, i})
                r.pon(x, QStringLiteral("0"));
        }
    }
    for (const char* col : {"CXPLSUPE", "CXPLMEDE", "CXPLINFE", "CXPLSUEB", "CXPLMEEB", "CXPLINEB", "CXPLSUEC",
                            "CXPLMEEC", "CXPLINEC"})
        for (const ColumnaCxP& k : ColumnasCxP())
            if (qstrcmp(k.columna, col) == 0)
                pon(col, num(k.control));

    OrdenaMayorMenor(r, QStringLiteral("txtLSupN"), QStringLiteral("txtMedia"));
    OrdenaMayorMenor(r, QStringLiteral("txtLSupN"), QStringLiteral("txtLInfN"));
    OrdenaMayorMenor(r, QStringLiteral("txtMedia"), QStringLiteral("txtLInfN"));
    pon("CXPLSUPN", num("txtLSupN"));
    pon("CXPMEDIA", num("txtMedia"));
    pon("CXPLINFN", num("txtLInfN"));

    if (num("txtLSupE") > num("txtLSupC"))
        r.pon(QStringLiteral("txtLSupC"), r.texto(QStringLiteral("txtLSupE")));
    if (num("txtLInfE") < num("txtLInfC"))
        r.pon(QStringLiteral("txtLInfC"), r.texto(QStringLiteral("txtLInfE")));
    OrdenaMayorMenor(r, QStringLiteral("txtLSupC"), QStringLiteral("txtLInfC"));
    pon("CXPLSUPC", num("txtLSupC"));
    pon("CXPLINFC", num("txtLInfC"));

    pon("CXPCPMIN", num("txtCpMin"));
    pon("CXPETAPA", letra("optEtapa", "HC"));
    pon("CXPCAPTU", letra("optCaptu", "MAC"));
    pon("CXPREQUE", r.marcado(QStringLiteral("chkReque")) ? QStringLiteral("R") : QStringLiteral("N"));
    pon("CXPTSUBG", Entero(r.texto(QStringLiteral("txtTSubG"))));
    pon("CXPNMUES", Entero(r.texto(QStringLiteral("txtMuest"))));
    pon("CXPDECIM", Entero(r.texto(QStringLiteral("cboDecim"))));
    pon("CXPCATAL", Blanco(r, QStringLiteral("txtCatal")));
    pon("CXPEQUIP", Blanco(r, QStringLiteral("txtConex")));
    pon("CXPCANAL", Blanco(r, QStringLiteral("txtCanal")));
    pon("CXPPUERT", Entero(r.texto(QStringLiteral("cboPuert"))));
    pon("CXPEQOP4", LetraDeTexto(kMover, r.texto(QStringLiteral("cboMover")), "R"));
    pon("CXPEQOP3", LetraDeTexto(kReplica, r.texto(QStringLiteral("cboRetyp")), "N"));
    pon("CXPEQOP2", r.marcado(QStringLiteral("chkBusca")) ? QStringLiteral("1") : QStringLiteral("0"));
    pon("CXPFORMU", Blanco(r, QStringLiteral("txtFormu")));
    pon("CXPCRITI", letra("optCriti", "321").toInt());
    pon("CXPCOSTO", num("txtCosto"));
    const char* info[4] = {"CXPINFOP", "CXPAVI01", "CXPAVI02", "CXPAVI03"};
    for (int i = 0; i < 4; ++i) {
        const QString control = QStringLiteral("txtInfo(%1)").arg(i);
        r.pon(control, vb::Trim(r.texto(control)));
        pon(info[i], r.texto(control));
    }
    return c;
}

QString ClaveCortada(const QString& clave, int ancho)
{
    return vb::Trim(vb::Left(clave, std::max(0, ancho)));
}

std::optional<QHash<QString, QVariant>> LeeCxP(db::Conexion& con, const ClavesCxP& k)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from CXP") + kDondeCxP, db::CursorType::Static,
                                         db::LockType::ReadOnly, Claves3(k));
    if (rs.Eof())
        return std::nullopt;
    QHash<QString, QVariant> f;
    for (int i = 0; i < rs.FieldCount(); ++i)
        f.insert(rs.field(i).Name().toUpper(), rs.value(i));
    return f;
}

std::optional<GenericaCxP> BuscaGenericaCxP(db::Conexion& con, const ClavesCxP& k)
{
    const GenericaCxP intentos[3] = {{QStringLiteral(" (*P)"), kGenerico, k.producto},
                                     {QStringLiteral(" (M*)"), k.maquina, kGenerico},
                                     {QStringLiteral(" (**)"), kGenerico, kGenerico}};
    for (const GenericaCxP& g : intentos) {
        ClavesCxP c = k;
        c.maquina = g.maquina;
        c.producto = g.producto;
        db::Recordset rs = con.OpenRecordset(QStringLiteral("Select CXPCARAC from CXP") + kDondeCxP,
                                             db::CursorType::Static, db::LockType::ReadOnly, Claves3(c));
        if (!rs.Eof())
            return g;
    }
    return std::nullopt;
}

std::optional<std::array<QVariant, 12>> LimitesRecientes(db::Conexion& con, const ClavesCxP& k)
{
    QStringList cols;
    for (const LimiteCxP& l : LimitesCxP())
        cols << L1(l.esp);
    // The date is part of the key: its largest one names one row, and the
    // key's index finds both at once however long the history is.
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select ") + cols.join(u',') + QStringLiteral(" from ESP") + kDondeEsp
                                             + QStringLiteral(" and ESPFECHA = (Select Max(ESPFECHA) from ESP") + kDondeEsp
                                             + u')',
                                         db::CursorType::Static, db::LockType::ReadOnly, Claves3(k) + Claves3(k));
    if (rs.Eof())
        return std::nullopt;
    std::array<QVariant, 12> out;
    for (int i = 0; i < 12; ++i)
        out[std::size_t(i)] = rs.value(i).isNull() ? QVariant() : rs.value(i);
    return out;
}

RegistroCxP MuestraLimites(const std::array<QVariant, 12>& limites)
{
    RegistroCxP r;
    for (std::size_t i = 0; i < limites.size(); ++i)
        r.pon(L1(LimitesCxP()[i].control), TextoNumero(limites[i]));
    return r;
}

namespace {

// The four texts of the first row of a query; four empty texts without one.
std::array<QString, 4> CuatroTextos(db::Conexion& con, const QString& sql, const QVariantList& params)
{
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, params);
    std::array<QString, 4> out;
    if (!rs.Eof())
        for (int i = 0; i < 4; ++i)
            out[std::size_t(i)] = Texto(rs.value(i));
    return out;
}

} // namespace

std::array<QString, 4> UnionCxF(db::Conexion& con, const ClavesCxP& k)
{
    std::array<QString, 4> out = CuatroTextos(
        con, QStringLiteral("Select CXFUMAQU, CXFUPROD, CXFUFORM, CXFUCARA from CXF where CXFFORMA=? and CXFCARAC=?"),
        {k.formato, k.caracteristica});
    for (QString& t : out)
        t = vb::UCase(t);
    return out;
}

std::array<QString, 4> SupervisoresPxM(db::Conexion& con, const ClavesCxP& k)
{
    return CuatroTextos(
        con, QStringLiteral("Select PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMSUPV4 from PXM where PXMPRODU=? and PXMMAQUI=?"),
        {k.producto, k.maquina});
}

QString TipoDeFormato(db::Conexion& con, const QString& formato)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select FRMTIPO from FRM where FRMCLAVE=?"),
                                         db::CursorType::Static, db::LockType::ReadOnly, {formato});
    return rs.Eof() ? QString() : vb::UCase(vb::Trim(Texto(rs.value(0))));
}

namespace {

void GrabaFilaCxP(db::Conexion& con, const ClavesCxP& k, const QList<QPair<QString, QVariant>>& columnas)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from CXP") + kDondeCxP, db::CursorType::Keyset,
                                         db::LockType::Optimistic, Claves3(k));
    const bool nueva = rs.Eof();
    if (nueva) {
        // A set-up of its own starts from the creation values, which the
        // window showed; the map position and the roll-up are not edited.
        rs.AddNew();
        rs.setValue(QStringLiteral("CXPMAQUI"), k.maquina);
        rs.setValue(QStringLiteral("CXPPRODU"), k.producto);
        rs.setValue(QStringLiteral("CXPCARAC"), k.caracteristica);
        for (const auto& [c, v] : ValoresNuevoCXP())
            rs.setValue(c, v);
        rs.setValue(QStringLiteral("CXPCOORX"), 10.0);
    } else if (rs.value(QStringLiteral("CXPCOORX")).isNull()) {
        rs.setValue(QStringLiteral("CXPCOORX"), 10.0);
    }
    if (nueva || rs.value(QStringLiteral("CXPCOORY")).isNull())
        rs.setValue(QStringLiteral("CXPCOORY"), double(CoordenadaY(QRandomGenerator::global()->generateDouble())));
    for (const auto& [c, v] : columnas)
        rs.setValue(c, v);
    rs.Update();
}

bool HayHistoria(db::Conexion& con, const ClavesCxP& k)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select TOP 1 ESPFECHA from ESP") + kDondeEsp,
                                         db::CursorType::Static, db::LockType::ReadOnly, Claves3(k));
    return !rs.Eof();
}

void AgregaHistoria(db::Conexion& con, const ClavesCxP& k, const LimitesT& limites, const QDateTime& ahora)
{
    QStringList cols{QStringLiteral("ESPMAQUI"), QStringLiteral("ESPPRODU"), QStringLiteral("ESPCARAC"),
                     QStringLiteral("ESPFECHA")};
    QVariantList v = Claves3(k);
    v << ahora;
    for (std::size_t i = 0; i < limites.size(); ++i) {
        cols << L1(LimitesCxP()[i].esp);
        v << limites[i];
    }
    con.Execute(QStringLiteral("INSERT INTO ESP (") + cols.join(u',') + QStringLiteral(") VALUES (")
                    + QStringList(cols.size(), QStringLiteral("?")).join(u',') + u')',
                v);
}

bool Existe(db::Conexion& con, const char* tabla, const char* clave, const QString& valor)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select ") + L1(clave) + QStringLiteral(" from ") + L1(tabla)
                                             + QStringLiteral(" where ") + L1(clave) + QStringLiteral("=?"),
                                         db::CursorType::Static, db::LockType::ReadOnly, {valor});
    return !rs.Eof();
}

} // namespace

ResultadoGrabaCxP GrabaCxP(db::Conexion& con, const ClavesCxP& k, RegistroCxP& r,
                           const QList<QPair<QString, QVariant>>& columnas, const LimitesT& cargados, bool union_,
                           const QDateTime& ahora)
{
    ResultadoGrabaCxP res;
    GrabaFilaCxP(con, k, columnas);

    const LimitesT limites = LimitesDeRegistro(r);
    if (!HayHistoria(con, k) || limites != cargados) {
        AgregaHistoria(con, k, limites, ahora);
        res.historia = true;
    }

    const QString uc[4] = {vb::Trim(r.texto(QStringLiteral("txtUMaqu"))), vb::Trim(r.texto(QStringLiteral("txtUProd"))),
                           vb::Trim(r.texto(QStringLiteral("txtUForm"))), vb::Trim(r.texto(QStringLiteral("txtUCara")))};
    const qint64 cxf = con.Execute(
        QStringLiteral("UPDATE CXF SET CXFPOSIC=?, CXFANCHO=?, CXFUMAQU=?, CXFUPROD=?, CXFUFORM=?, CXFUCARA=? "
                       "where CXFFORMA=? and CXFCARAC=?"),
        {Entero(r.texto(QStringLiteral("txtPosic"))), Entero(r.texto(QStringLiteral("cboAncho"))),
         union_ ? uc[0] : QString(), union_ ? uc[1] : QString(), union_ ? uc[2] : QString(), union_ ? uc[3] : QString(),
         k.formato, k.caracteristica});
    res.sinCxf = cxf == 0;

    if (union_) {
        const struct {
            const char* tabla;
            const char* clave;
            const char* etiqueta;
        } fuentes[4] = {{"MAQ", "MAQCLAVE", "Máquina: "},
                        {"PRO", "PROCLAVE", "Proceso: "},
                        {"FRM", "FRMCLAVE", "Formato: "},
                        {"CAR", "CARCLAVE", "Característica: "}};
        for (int i = 0; i < 4; ++i)
            if (!Existe(con, fuentes[i].tabla, fuentes[i].clave, uc[i]))
                res.faltanUnion += QString::fromUtf8(fuentes[i].etiqueta) + uc[i] + QStringLiteral(" no existe.\n");
    }

    QString sup[4];
    for (int i = 1; i <= 4; ++i) {
        const QString control = QStringLiteral("txtSuperv(%1)").arg(i);
        QString clave = vb::UCase(vb::Trim(r.texto(control)));
        r.pon(control, clave);
        if (!clave.isEmpty()) {
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select USUSSTAT from USU where USUCLAVE=?"),
                                                 db::CursorType::Static, db::LockType::ReadOnly, {clave});
            int motivo = 0;
            if (rs.Eof())
                motivo = 94;
            else if (vb::Trim(Texto(rs.value(0))) == QLatin1String("2"))
                motivo = 95;
            if (motivo) {
                res.rechazados << RechazoSupervisor{i, clave, LangText(motivo, 44)};
                clave.clear();
                r.pon(control, clave);
            }
        }
        sup[i - 1] = clave;
    }
    con.Execute(QStringLiteral("UPDATE PXM SET PXMSUPV1=?, PXMSUPV2=?, PXMSUPV3=?, PXMSUPV4=?, PXMMONID=0 "
                               "where PXMPRODU=? and PXMMAQUI=?"),
                {sup[0], sup[1], sup[2], sup[3], k.producto, k.maquina});
    return res;
}

void EliminaCxP(db::Conexion& con, const ClavesCxP& k)
{
    con.Execute(QStringLiteral("DELETE FROM CXP") + kDondeCxP, Claves3(k));
    con.Execute(QStringLiteral("DELETE FROM ESP") + kDondeEsp, Claves3(k));
}

// ------------------------------------------------------------ history

QString CaracteresValidos(bool caracteristica)
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_") + QLatin1Char(caracteristica ? ':' : '-');
}

QString Validar(QString& clave, const QString& validos)
{
    // The catalog's code check reports each removed character the same way.
    clave = LimpiaClave(clave, validos, true);
    return clave;
}

QList<QPair<QString, QVariant>> FilaNuevaESP(const QString& maquina, const QString& producto,
                                             const QString& caracteristica)
{
    return {{QStringLiteral("ESPMAQUI"), maquina},
            {QStringLiteral("ESPPRODU"), producto},
            {QStringLiteral("ESPCARAC"), caracteristica},
            {QStringLiteral("ESPLINFE"), QStringLiteral("-3.0")},
            {QStringLiteral("ESPLMEDE"), QStringLiteral("0.0")},
            {QStringLiteral("ESPLSUPE"), QStringLiteral("3.0")},
            {QStringLiteral("ESPLINEB"), QStringLiteral("-4.0")},
            {QStringLiteral("ESPLMEEB"), QStringLiteral("0.0")},
            {QStringLiteral("ESPLSUEB"), QStringLiteral("4.0")},
            {QStringLiteral("ESPLINEC"), QStringLiteral("-5.0")},
            {QStringLiteral("ESPLMEEC"), QStringLiteral("0.0")},
            {QStringLiteral("ESPLSUEC"), QStringLiteral("5.0")},
            {QStringLiteral("ESPLINFN"), QStringLiteral("-2.0")},
            {QStringLiteral("ESPLMEDN"), QStringLiteral("0.0")},
            {QStringLiteral("ESPLSUPN"), QStringLiteral("2.0")}};
}

std::optional<QString> RevisaFilaESP(const std::function<QVariant(const QString&)>& valor)
{
    const QVariant fecha = valor(QStringLiteral("ESPFECHA"));
    if (!fecha.isValid() || fecha.isNull() || vb::Trim(fecha.toString()).isEmpty())
        return LangText(150, 44);
    // Each set, then the control limits: the lower limit may not lie above the upper.
    const struct {
        const char* inf;
        const char* sup;
        const char* nombre;
    } juegos[4] = {{"ESPLINFE", "ESPLSUPE", " A"}, {"ESPLINEB", "ESPLSUEB", " B"}, {"ESPLINEC", "ESPLSUEC", " C"},
                   {"ESPLINFN", "ESPLSUPN", ""}};
    for (const auto& j : juegos) {
        const QVariant a = valor(L1(j.inf));
        const QVariant b = valor(L1(j.sup));
        if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
            continue;
        if (TextoANumero(TextoValor(a)) > TextoANumero(TextoValor(b)))
            return LangText(151, 44) + u' ' + (j.nombre[0] ? LangText(29, 44) + L1(j.nombre) : LangText(30, 44));
    }
    return std::nullopt;
}

} // namespace vt
