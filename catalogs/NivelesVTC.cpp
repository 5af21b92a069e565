#include "catalogs/NivelesVTC.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

namespace {

// clang-format off
const std::array<DatosNivelVTC, NumNivelesVTC> kNiveles{{
    {NivelVTC::USU, "USU", "OPER:", "USU", "USUCLAVE", "",    "",         "",         "",         1, "",      "VTUsu", "",      0,  2, 0},
    {NivelVTC::EXU, "EXU", "ESTA:", "EST", "ESTCLAVE", "EXU", "EXUESTAC", "EXUUSUAR", "ESTMAPA",  2, "VTExU", "VTEst", "",      8,  3, 0},
    {NivelVTC::MXE, "MXE", "MAQI:", "MAQ", "MAQCLAVE", "MXE", "MXEMAQUI", "MXEESTAC", "MAQMAPA",  3, "VTMxE", "VTMaq", "",      9,  4, 0},
    {NivelVTC::PXM, "PXM", "PART:", "PRO", "PROCLAVE", "PXM", "PXMPRODU", "PXMMAQUI", "PROMAPA",  4, "VTPxM", "VTPro", "",      10, 5, 0},
    {NivelVTC::FXP, "FXP", "FORM:", "FRM", "FRMCLAVE", "FXP", "FXPFORMA", "FXPPRODU", "FRMTIPO",  5, "VTFxP", "VTFrm", "",      11, 6, 0},
    {NivelVTC::CXF, "CXF", "CARA:", "CAR", "CARCLAVE", "CXF", "CXFCARAC", "CXFFORMA", "CARUNIDM", 6, "VTCxP", "VTCar", "VTCxF", 12, 7, 13},
}};
// clang-format on

// The left grid's layout of a lower level: code, description and third
// column widths (twips), the description's caption text, and the third
// column's caption text and input length.
struct DisenoIzquierda {
    int anchoCodigo, anchoDesc, anchoTercera, textoDesc, textoTercera, largoTercera;
};
constexpr DisenoIzquierda kIzquierda[NumNivelesVTC] = {
    {0, 0, 0, 0, 0, 0},
    {1200, 3000, 2400, 2, 68, 30},
    {1200, 3000, 2400, 3, 68, 30},
    {1800, 3450, 2400, 4, 68, 30},
    {1200, 3000, 750, 5, 13, 1},
    {1200, 3450, 1050, 19, 20, 8},
};
// The right grid's code and description widths and description caption.
struct DisenoDerecha {
    int anchoCodigo, anchoDesc, textoDesc;
};
constexpr DisenoDerecha kDerecha[NumNivelesVTC] = {
    {0, 0, 0}, {1320, 3600, 2}, {1320, 3600, 3}, {1950, 4000, 4}, {1320, 3600, 5}, {1320, 4000, 19},
};

QString L1(const char* s)
{
    return QString::fromLatin1(s);
}

int Indice(NivelVTC n)
{
    return int(n);
}

// A caption with its input length: the text, " (", the number, ")".
QString ConLargo(const QString& texto, int largo)
{
    return texto + QStringLiteral(" (") + vb::CStr(int(largo)) + u')';
}

// The language of position k (0-based) of the display order; the current
// language when the order was never loaded.
int IdiomaOrden(int k)
{
    const EstadoGlobal& g = Globales();
    const int l = g.OrdenIdiomas[size_t(k)];
    return l >= 1 && l <= 7 ? l : (k == 0 ? std::max(1, g.IdiomaActual) : k + 1);
}

QString TextoIdioma(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

// A text for a LIKE literal: every quote doubled.
QString Comillas(const QString& t)
{
    QString out = t;
    out.replace(u'\'', QLatin1String("''"));
    return out;
}

} // namespace

const DatosNivelVTC& DatosNivel(NivelVTC n)
{
    return kNiveles[size_t(Indice(n))];
}

std::optional<NivelVTC> NivelDeTag(const QString& tag)
{
    for (const DatosNivelVTC& d : kNiveles)
        if (tag == QLatin1String(d.tag))
            return d.nivel;
    return std::nullopt;
}

std::optional<NivelVTC> NivelPadre(NivelVTC n)
{
    if (n == NivelVTC::USU)
        return std::nullopt;
    return NivelVTC(Indice(n) - 1);
}

int AnchoClaveNivel(NivelVTC n)
{
    const EstadoGlobal& g = Globales();
    const qint16 anchos[NumNivelesVTC] = {g.AnchoClaveUsu, g.AnchoClaveEst, g.AnchoClaveMaq,
                                          g.AnchoClavePro, g.AnchoClaveFrm, g.AnchoClaveCar};
    return anchos[Indice(n)];
}

int AnchoDescNivel(NivelVTC n)
{
    const EstadoGlobal& g = Globales();
    const qint16 anchos[NumNivelesVTC] = {g.AnchoDescUsu, g.AnchoDescEst, g.AnchoDescMaq,
                                          g.AnchoDescPro, g.AnchoDescFrm, g.AnchoDescCar};
    return anchos[Indice(n)];
}

QString CodigoCaja(NivelVTC n, const QString& codigo)
{
    return vb::FixedLength(codigo, AnchoClaveNivel(n));
}

QString CodigoDeCaja(NivelVTC n, const QString& caja)
{
    return vb::Left(caja, AnchoClaveNivel(n));
}

std::array<std::optional<QString>, NumNivelesVTC> LeeComando(const QString& comando)
{
    std::array<std::optional<QString>, NumNivelesVTC> out;
    for (const DatosNivelVTC& d : kNiveles) {
        const qsizetype p = comando.indexOf(QLatin1String(d.tagComando));
        if (p < 0)
            continue;
        out[size_t(Indice(d.nivel))] = CodigoCaja(d.nivel, vb::Mid(comando, p + 6, AnchoClaveNivel(d.nivel)));
    }
    return out;
}

QString ArmaComando(const std::array<std::optional<QString>, NumNivelesVTC>& codigos)
{
    QString out;
    for (const DatosNivelVTC& d : kNiveles)
        if (const auto& c = codigos[size_t(Indice(d.nivel))])
            out += L1(d.tagComando) + CodigoCaja(d.nivel, *c);
    return out;
}

QString DescripcionDeLinea(const QString& linea)
{
    const qsizetype p = linea.indexOf(QLatin1String("  "));
    return p < 0 ? QString() : linea.mid(p + 2);
}

QString TituloVTC(const QString& version)
{
    const EstadoGlobal& g = Globales();
    QString base;
    if (g.TipoBD == tipobd::Jet)
        base = g.CarpetaJet + g.NombreSistema + QStringLiteral(".MDB");
    else if (g.TipoBD == tipobd::SqlServer || g.TipoBD == tipobd::MsOleDbSql)
        base = g.ServidorBD + u'/' + g.CatalogoBD;
    else if (g.TipoBD == tipobd::Informix)
        base = g.CatalogoBD + u'@' + g.ServidorBD;
    else if (g.TipoBD == tipobd::Sybase)
        base = g.ServidorBD + u'.' + g.CatalogoBD;
    return LangText(15, 0) + u' ' + version + QStringLiteral(". ") + LangText(0, 44) + QStringLiteral(". ") + base;
}

// ---------------------------------------------------------------- sorting

QString OrdenInicial(GridVTC g, NivelVTC n)
{
    const DatosNivelVTC& d = DatosNivel(n);
    if (g == GridVTC::Izquierda)
        return QStringLiteral(" order by ") + L1(d.clave) + QStringLiteral(" ASC");
    if (n == NivelVTC::USU)
        return QString();
    return QStringLiteral(" order by ") + L1(d.hijo) + QStringLiteral(" ASC");
}

QString CambiaOrden(const QString& actual, const QString& campo)
{
    QString sentido = QStringLiteral(" ASC");
    if (actual.contains(campo, Qt::CaseSensitive))
        sentido = actual.endsWith(QLatin1String("ASC")) ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    return QStringLiteral(" order by ") + campo + sentido;
}

OrdenesVTC::OrdenesVTC()
{
    for (const DatosNivelVTC& d : kNiveles) {
        izq_[size_t(Indice(d.nivel))] = OrdenInicial(GridVTC::Izquierda, d.nivel);
        der_[size_t(Indice(d.nivel))] = OrdenInicial(GridVTC::Derecha, d.nivel);
    }
}

QString OrdenesVTC::clausula(GridVTC g, NivelVTC n) const
{
    return (g == GridVTC::Izquierda ? izq_ : der_)[size_t(Indice(n))];
}

void OrdenesVTC::ordena(GridVTC g, NivelVTC n, const QString& campo)
{
    QString& c = (g == GridVTC::Izquierda ? izq_ : der_)[size_t(Indice(n))];
    c = CambiaOrden(c, campo);
}

// ---------------------------------------------------------------- queries

ConsultaVTC ConsultaIzquierda(NivelVTC n, const QString& orden)
{
    if (n == NivelVTC::USU)
        return {QStringLiteral("Select * from USU") + orden, {}};
    const DatosNivelVTC& d = DatosNivel(n);
    const QString desc = L1(d.tabla) + QStringLiteral("DESC");
    QString sql = QStringLiteral("Select ") + L1(d.clave) + u',' + desc + vb::CStr(int(IdiomaOrden(0))) + u','
        + L1(d.tercera);
    for (int k = 1; k < 7; ++k)
        sql += u',' + desc + vb::CStr(int(IdiomaOrden(k)));
    return {sql + QStringLiteral(" from ") + L1(d.tabla) + orden, {}};
}

ConsultaVTC ConsultaDerecha(NivelVTC n, const QString& padre, const QString& orden)
{
    if (n == NivelVTC::USU)
        return {};
    const DatosNivelVTC& d = DatosNivel(n);
    const QString rel = L1(d.relacion), cat = L1(d.tabla);
    const QString desc = cat + QStringLiteral("DESC") + vb::CStr(int(IdiomaOrden(0)));
    const QString campos = n == NivelVTC::CXF
        ? QStringLiteral("CXFCARAC,CXFPOSIC,CXFANCHO,CXFUFORM,CXFUMAQU,CXFUPROD,CXFUCARA,") + desc
        : L1(d.hijo) + QStringLiteral(", ") + desc;
    // The parent's code is a value bound to the query, never part of its text.
    const QString sql = QStringLiteral("Select ") + campos + QStringLiteral(" from ") + rel + QStringLiteral(" inner join ")
        + cat + QStringLiteral(" on ") + rel + u'.' + L1(d.hijo) + QStringLiteral(" = ") + cat + u'.' + L1(d.clave)
        + QStringLiteral(" where ") + L1(d.padre) + QStringLiteral("=?") + orden;
    return {sql, {padre}};
}

// ---------------------------------------------------------------- columns

QColor AmarilloVTC()
{
    // &H00C0FFFF: blue C0, green FF, red FF.
    return QColor(0xFF, 0xFF, 0xC0);
}

QList<ColumnaVTC> ColumnasIzquierda(NivelVTC n, const QStringList& campos)
{
    QList<ColumnaVTC> out;
    const EstadoGlobal& g = Globales();
    if (n == NivelVTC::USU) {
        static const QStringList ocultas = {
            QStringLiteral("UsuContr"), QStringLiteral("UsuGrafi"), QStringLiteral("UsuRepor"), QStringLiteral("UsuPoder"),
            QStringLiteral("UsuRColI"), QStringLiteral("UsuRColF"), QStringLiteral("UsuEstac"), QStringLiteral("UsuEMail"),
            QStringLiteral("UsuTWMod"), QStringLiteral("UsuCreDa"), QStringLiteral("UsuCreBy"), QStringLiteral("UsuLstOn"),
            QStringLiteral("UsuLstOf"), QStringLiteral("UsuBegin")};
        for (const QString& f : campos) {
            ColumnaVTC c;
            c.campo = f;
            c.caption = f;
            auto es = [&f](const char* nombre) { return f.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0; };
            if (es("UsuClave")) {
                c.anchoTwips = 1080;
                c.caption = ConLargo(LangText(8, 44), g.AnchoClaveUsu);
                c.largo = g.AnchoClaveUsu;
            } else if (es("UsuDescr")) {
                c.anchoTwips = 2940;
                c.caption = ConLargo(LangText(9, 44), g.AnchoDescUsu);
                c.largo = g.AnchoDescUsu;
                if (g.PoliticaSeguridad.INoCaNo == 1) {
                    c.soloLectura = true;
                    c.fondo = AmarilloVTC();
                }
            } else if (es("UsuSStat")) {
                c.anchoTwips = 990;
                c.caption = LangText(21, 42);
                c.soloLectura = true;
                c.fondo = AmarilloVTC();
                c.centrada = true;
                c.valores = {{QStringLiteral("0"), LangText(22, 42)},
                             {QStringLiteral("1"), LangText(23, 42)},
                             {QStringLiteral("2"), LangText(24, 42)}};
            } else if (es("UsuProfi")) {
                c.anchoTwips = 1080;
                c.caption = ConLargo(LangText(85, 44), g.AnchoClaveUsu);
                c.soloLectura = true;
                c.fondo = AmarilloVTC();
                c.centrada = true;
            } else {
                for (const QString& o : ocultas)
                    if (f.compare(o, Qt::CaseInsensitive) == 0)
                        c.visible = false;
            }
            out << c;
        }
        return out;
    }
    const DisenoIzquierda& dz = kIzquierda[Indice(n)];
    const int anchoClave = AnchoClaveNivel(n), anchoDesc = AnchoDescNivel(n);
    auto descripcion = [&](int k) {
        ColumnaVTC c;
        c.anchoTwips = dz.anchoDesc;
        c.caption = ConLargo(TextoIdioma(IdiomaOrden(k), dz.textoDesc, 44), anchoDesc);
        c.largo = anchoDesc;
        return c;
    };
    for (int i = 0; i < campos.size(); ++i) {
        ColumnaVTC c;
        if (i == 0) {
            c.anchoTwips = dz.anchoCodigo;
            c.caption = ConLargo(LangText(8, 44), anchoClave);
            c.largo = anchoClave;
        } else if (i == 1) {
            c = descripcion(0);
        } else if (i == 2) {
            c.anchoTwips = dz.anchoTercera;
            c.caption = ConLargo(LangText(dz.textoTercera, 44), dz.largoTercera);
            c.largo = dz.largoTercera;
        } else if (i < 9) {
            c = descripcion(i - 2);
        } else {
            c.caption = campos[i];
        }
        c.campo = campos[i];
        out << c;
    }
    return out;
}

QList<ColumnaVTC> ColumnasDerecha(NivelVTC n)
{
    QList<ColumnaVTC> out;
    if (n == NivelVTC::USU)
        return out;
    const DisenoDerecha& dd = kDerecha[Indice(n)];
    const DatosNivelVTC& d = DatosNivel(n);
    const QString desc = L1(d.tabla) + QStringLiteral("DESC") + vb::CStr(int(IdiomaOrden(0)));
    auto col = [](const QString& campo, int ancho, const QString& caption, bool visible = true) {
        ColumnaVTC c;
        c.campo = campo;
        c.anchoTwips = ancho;
        c.caption = caption;
        c.visible = visible;
        c.soloLectura = true;
        return c;
    };
    out << col(L1(d.hijo), dd.anchoCodigo, LangText(8, 44));
    if (n == NivelVTC::CXF) {
        out << col(QStringLiteral("CXFPOSIC"), 690, LangText(21, 44)) << col(QStringLiteral("CXFANCHO"), 600, LangText(65, 44));
        for (const char* f : {"CXFUFORM", "CXFUMAQU", "CXFUPROD", "CXFUCARA"})
            out << col(L1(f), 0, L1(f), false);
    }
    out << col(desc, dd.anchoDesc, LangText(dd.textoDesc, 44));
    return out;
}

// ---------------------------------------------------------------- search and filter

QString CampoCodigo(GridVTC g, NivelVTC n)
{
    const DatosNivelVTC& d = DatosNivel(n);
    return L1(g == GridVTC::Izquierda ? d.clave : d.hijo);
}

QString CriterioBusqueda(GridVTC g, NivelVTC n, const QString& texto)
{
    const QString t = vb::Trim(vb::Left(texto, AnchoClaveNivel(n)));
    if (t.isEmpty())
        return QString();
    return CampoCodigo(g, n) + QStringLiteral(" like '") + Comillas(t) + QStringLiteral("%'");
}

QString TextoFiltro(QList<CeldaFiltro>& celdas)
{
    QStringList terminos;
    for (CeldaFiltro& c : celdas) {
        const QString t = vb::Trim(c.texto);
        if (t.isEmpty() || t == QLatin1String("%"))
            continue;
        switch (c.tipo) {
        case db::adtype::SmallInt:
        case db::adtype::Integer:
        case db::adtype::Double:
            terminos << c.campo + QStringLiteral(" = ") + c.texto;
            break;
        case db::adtype::Date:
            break;
        default:
            if (c.texto.size() == 1)
                c.texto += u'%';
            terminos << c.campo + QStringLiteral(" LIKE '") + Comillas(c.texto) + QStringLiteral("%'");
        }
    }
    return terminos.join(QStringLiteral(" AND "));
}

// ---------------------------------------------------------------- ExisteCampo

QString ExisteCampo(db::Conexion& con, const QString& tabla, const QString& columna)
{
    const QString tipo = Globales().TipoBD;
    db::Recordset rs;
    rs.Open(QStringLiteral("Select top 1 * from ") + NombreSQL(tipo, tabla), con, db::CursorType::Dynamic,
            db::LockType::Optimistic);
    const QString buscada = vb::Trim(columna).toUpper();
    int t = -1;
    qint64 tamano = 0;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const db::Field f = rs.field(i);
        if (f.Name().toUpper() == buscada) {
            t = f.Type();
            tamano = f.DefinedSize();
            break;
        }
    }
    rs.Close();
    if (t < 0 || tipo == tipobd::Sybase)
        return QStringLiteral("No");
    const bool jet = tipo == tipobd::Jet;
    switch (t) {
    case db::adtype::SmallInt: return jet ? QStringLiteral("Si|INT") : QStringLiteral("Si|SMALLINT");
    case db::adtype::Integer: return jet ? QStringLiteral("Si|Autonumerico") : QStringLiteral("Si|INT NOT NULL IDENTITY");
    case db::adtype::Double: return jet ? QStringLiteral("Si|DOUBLE") : QStringLiteral("Si|FLOAT");
    case db::adtype::Date: return QStringLiteral("Si|DATETIME");
    case db::adtype::VarChar:
    case db::adtype::VarWChar:
        return (jet ? QStringLiteral("Si|TEXT (") : QStringLiteral("Si|NVARCHAR (")) + vb::CStr(qint64(tamano)) + u')';
    default: return QStringLiteral("Si|") + vb::CStr(int(t));
    }
}

// ---------------------------------------------------------------- resize

QSize TamanoMinimoVTC(QSize twips)
{
    return QSize(std::max(twips.width(), AnchoDisenoVTC), std::max(twips.height(), AltoDisenoVTC));
}

QRectF EscalaDiseno(const QRectF& diseno, QSizeF ventana)
{
    const double fx = ventana.width() / AnchoDisenoVTC, fy = ventana.height() / AltoDisenoVTC;
    return QRectF(diseno.left() * fx, diseno.top() * fy, diseno.width() * fx, diseno.height() * fy);
}

} // namespace vt
