#include "reports/Certificado.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/formulas/Formulas.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/ListasSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Conexion.h"
#include "platform/db/Transaccion.h"
#include "platform/files/Files.h"
#include "platform/script/Script.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "platform/xlsx/Workbook.h"
#include "reports/ReporteHTML.h"
#include "reports/SalidaTexto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <cmath>

namespace vt {

int IndiceCampo(const db::Recordset& rs, const QString& nombre)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

bool EsComentario(const QString& linea)
{
    return linea.left(3).compare(QLatin1String("REM"), Qt::CaseInsensitive) == 0;
}

// Two characters read as a number, as the templates' references are; a
// text that holds none reads 0.
int NumeroDe(const QString& dos)
{
    try {
        const double v = vb::Val(dos);
        return std::fabs(v) < 32768 ? int(vb::Round(v)) : 0;
    } catch (const vb::VbError&) {
        return 0;
    }
}

// The two characters of `linea` at `p` read as NumeroDe reads them; two
// digits, or a sign and a digit, without making a text of them.
int NumeroEn(const QString& linea, qsizetype p)
{
    const auto digito = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (p >= 0 && p + 1 < linea.size() && digito(linea[p + 1])) {
        if (digito(linea[p]))
            return (linea[p].unicode() - u'0') * 10 + (linea[p + 1].unicode() - u'0');
        if (linea[p] == u'-')
            return -(linea[p + 1].unicode() - u'0');
    }
    return NumeroDe(linea.mid(p, 2));
}

// Overwrites `linea` from `p` with `valor`, padding the line when it is
// shorter.
void Sobrescribe(QString& linea, qsizetype p, const QString& valor)
{
    if (linea.size() < p + valor.size())
        linea += QString(p + valor.size() - linea.size(), u' ');
    linea.replace(p, valor.size(), valor);
}

// The text right-aligned in exactly `ancho` characters, as AjustaDerecha
// gives it for a text.
QString Derecha(const QString& texto, int ancho)
{
    if (ancho <= 0)
        return QString();
    if (texto.size() >= ancho)
        return texto.right(ancho);
    return QString(ancho - texto.size(), u' ') + texto;
}

const RegCaracteristica& Registro(const ContextoCertificado& ctx, int nn)
{
    static const RegCaracteristica vacio;
    return nn >= 1 && nn < ctx.car->size() ? (*ctx.car)[nn] : vacio;
}

const IndicesCap& Estadistica(const ContextoCertificado& ctx, int nn)
{
    static const IndicesCap ceros;
    return nn >= 0 && std::size_t(nn) < ctx.stats.size() ? ctx.stats[std::size_t(nn)] : ceros;
}

double Limite(const std::vector<double>& v, int nn)
{
    return nn >= 0 && std::size_t(nn) < v.size() ? v[std::size_t(nn)] : 0;
}

bool Medible(const RegCaracteristica& r)
{
    const QString k = vb::UCase(vb::Trim(r.TipoAnalisis));
    return k == QLatin1String("V") || k == QLatin1String("A");
}

// A code's two letters as an index of a table of 26 x 26 (-1: not two
// letters).
int IndiceCodigo(QChar a, QChar b)
{
    const auto mayuscula = [](QChar ch) {
        const char16_t u = ch.unicode();
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    };
    const char16_t x = mayuscula(a), y = mayuscula(b);
    if (x < u'A' || x > u'Z' || y < u'A' || y > u'Z')
        return -1;
    return (x - u'A') * 26 + (y - u'A');
}

int IndiceCodigo(const char* c)
{
    return IndiceCodigo(QLatin1Char(c[0]), QLatin1Char(c[1]));
}

// The fields the data codes read: N, FECHA, TURNO, OPERADOR, then the
// characteristics 1..num (-1 where the rows lack one); and what each pair
// of letters after an "@" is, found once for every row of a repeated line.
struct Campos {
    int n = -1, fecha = -1, turno = -1, operador = -1;
    std::vector<int> car;
    std::vector<char> medible;           // kind "V" or "A"
    // Each characteristic's values as written, by the value: readings
    // repeat at the instrument's resolution, and formatting is the costly
    // part of a repeated line.
    mutable std::vector<QHash<double, QString>> escritos;
    // Whether the rows stand on a row, asked once per line (-1: not yet).
    mutable int fila = -1;
    std::array<qint8, 26 * 26> tipo{};   // 0 data, 1 header, 2 characteristic
    std::array<QString, 26 * 26> cabecera;
};

Campos UbicaCampos(const ContextoCertificado& ctx)
{
    Campos c;
    for (auto it = ctx.cabecera.cbegin(); it != ctx.cabecera.cend(); ++it) {
        const int k = it.key().size() == 2 ? IndiceCodigo(it.key()[0], it.key()[1]) : -1;
        if (k >= 0) {
            c.tipo[std::size_t(k)] = 1;
            c.cabecera[std::size_t(k)] = it.value();
        }
    }
    for (const char* cc : {"CC", "NC", "CN", "UC", "ES", "EI", "ND", "AV", "MI", "MA", "SD", "SS", "SR", "PP", "PK", "CK"})
        c.tipo[std::size_t(IndiceCodigo(cc))] = 2;
    c.car.assign(std::size_t(std::max(ctx.num, 0)) + 1, -1);
    c.medible.assign(c.car.size(), 0);
    c.escritos.resize(c.car.size());
    for (int i = 1; i <= ctx.num && i < ctx.car->size(); ++i)
        c.medible[std::size_t(i)] = Medible((*ctx.car)[i]);
    if (!ctx.rows || !ctx.rows->isOpen())
        return c;
    const db::Recordset& rs = *ctx.rows;
    c.n = IndiceCampo(rs, QStringLiteral("N"));
    c.fecha = IndiceCampo(rs, QStringLiteral("FECHA"));
    c.turno = IndiceCampo(rs, QStringLiteral("TURNO"));
    c.operador = IndiceCampo(rs, QStringLiteral("OPERADOR"));
    for (int i = 1; i <= ctx.num && i < ctx.car->size(); ++i)
        c.car[std::size_t(i)] = IndiceCampo(rs, vb::Trim((*ctx.car)[i].ClaveCar));
    return c;
}

[[noreturn]] void SinRenglon()
{
    // As reading a field past the last row did.
    vb::Raise(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                   "Requested operation requires a current record."),
              QStringLiteral("ADODB.Field"));
}

bool HayFila(const ContextoCertificado& ctx, const Campos& c)
{
    if (c.fila < 0)
        c.fila = ctx.rows && ctx.rows->isOpen() && !ctx.rows->Eof() && !ctx.rows->Bof();
    return c.fila;
}

QVariant ValorCampo(const ContextoCertificado& ctx, const Campos& c, int indice)
{
    if (!HayFila(ctx, c))
        SinRenglon();
    return indice < 0 ? QVariant() : ctx.rows->value(indice);
}

// The value of a data code nn of the current row.
QString ValorDato(const ContextoCertificado& ctx, const Campos& c, int nn)
{
    switch (nn) {
    case -4: {
        // The row number is read as the number it is stored as, without
        // making a value of it; anything else is written as it stands.
        const QVariant v = ValorCampo(ctx, c, -1);
        double d = 0;
        if (c.n >= 0 && ctx.rows->number(c.n, &d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return vb::CStr(qint64(d));
        return TextoValor(ValorCampo(ctx, c, c.n));
    }
    case -3:
    case -2: {
        ValorCampo(ctx, c, -1);
        double serial = 0;
        if (c.fecha >= 0 && ctx.rows->dateSerial(c.fecha, &serial))
            return vb::FormatDate(serial, nn == -3 ? QStringLiteral("yyyy-mm-d") : QStringLiteral("hh:nn:ss"));
        return TextoValor(ValorCampo(ctx, c, c.fecha));
    }
    case -1: return TextoValor(ValorCampo(ctx, c, c.turno));
    case 0: return TextoValor(ValorCampo(ctx, c, c.operador));
    default: break;
    }
    if (nn < 1 || nn > ctx.num)
        return QString();
    const RegCaracteristica& r = Registro(ctx, nn);
    const bool medible = c.medible[std::size_t(nn)];
    double d = 0;
    if (medible && HayFila(ctx, c) && c.car[std::size_t(nn)] >= 0 && ctx.rows->number(c.car[std::size_t(nn)], &d)) {
        QHash<double, QString>& hechos = c.escritos[std::size_t(nn)];
        const auto it = hechos.constFind(d);
        if (it != hechos.cend())
            return *it;
        QString v = Derecha(vb::Format(d, r.FormatoValor), r.AnchoColumna);
        if (hechos.size() >= 65536)
            hechos.clear();
        hechos.insert(d, v);
        return v;
    }
    const QVariant v = ValorCampo(ctx, c, c.car[std::size_t(nn)]);
    if (!medible)
        return TextoValor(v);
    return Derecha(TextoValor(v), r.AnchoColumna);
}

// The value of a characteristic code (CC ... CK) of characteristic nn.
QString ValorCaracteristica(const ContextoCertificado& ctx, const QString& codigo, int nn)
{
    const RegCaracteristica& r = Registro(ctx, nn);
    const IndicesCap& e = Estadistica(ctx, nn);
    const int w = r.AnchoColumna;
    const auto numero = [&](double v) { return AjustaDerecha(vb::Format(v, r.FormatoValor), w); };
    const QString lados = vb::UCase(vb::Trim(r.LadosLimite));
    if (codigo == QLatin1String("CC")) return r.ClaveCar;
    if (codigo == QLatin1String("NC")) return vb::Trim(r.Descripciones[1]);
    if (codigo == QLatin1String("CN")) return vb::Trim(r.Descripciones[2]);
    if (codigo == QLatin1String("UC")) return r.Unidad;
    // A limit the characteristic does not use prints as blanks; one in use
    // prints as a number, zero included.
    if (codigo == QLatin1String("ES"))
        return lados == QLatin1String("I") || lados == QLatin1String("N") ? QString(w, u' ')
                                                                            : numero(Limite(ctx.esSup, nn));
    if (codigo == QLatin1String("EI"))
        return lados == QLatin1String("S") || lados == QLatin1String("N") ? QString(w, u' ')
                                                                            : numero(Limite(ctx.esInf, nn));
    if (codigo == QLatin1String("ND")) return AjustaDerecha(vb::Format(e.count, QStringLiteral("0")), w);
    if (codigo == QLatin1String("AV")) return numero(e.mean);
    if (codigo == QLatin1String("MI")) return numero(e.min);
    if (codigo == QLatin1String("MA")) return numero(e.max);
    if (codigo == QLatin1String("SD")) return numero(e.sdN);
    if (codigo == QLatin1String("SS")) return numero(e.sdN1);
    if (codigo == QLatin1String("SR")) return numero(e.sdR);
    const auto indice = [&](double v) { return AjustaDerecha(vb::Format(v, QStringLiteral("0.00")), w); };
    if (codigo == QLatin1String("PP")) return indice(e.Pp);
    if (codigo == QLatin1String("PK")) return indice(e.Ppk);
    return indice(e.Cpk);   // CK
}

// A statistic or limit of an alarm as the plain number it is.
std::optional<double> EstadisticaAlarma(const ContextoCertificado& ctx, const QString& codigo, int nn)
{
    const IndicesCap& e = Estadistica(ctx, nn);
    if (codigo == QLatin1String("AV")) return e.mean;
    if (codigo == QLatin1String("MI")) return e.min;
    if (codigo == QLatin1String("MA")) return e.max;
    if (codigo == QLatin1String("SD")) return e.sdN;
    if (codigo == QLatin1String("SS")) return e.sdN1;
    if (codigo == QLatin1String("PP")) return e.Pp;
    if (codigo == QLatin1String("PK")) return e.Ppk;
    if (codigo == QLatin1String("SR")) return e.sdR;
    if (codigo == QLatin1String("CP")) return e.Cp;
    if (codigo == QLatin1String("CK")) return e.Cpk;
    if (codigo == QLatin1String("ES")) return Limite(ctx.esSup, nn);
    if (codigo == QLatin1String("EI")) return Limite(ctx.esInf, nn);
    return std::nullopt;
}

[[noreturn]] void FueraDeRango()
{
    vb::Raise(9);   // subscript out of range, as the statistics' list gave
}

// The alarm's expression with its codes replaced by values: numbers in the
// evaluator's own form, texts quoted, so that a stored text is only ever
// a value of the expression.
QString ExpresionAlarma(const QString& expr, const ContextoCertificado& ctx, const Campos& c)
{
    QString out;
    c.fila = -1;
    for (qsizetype i = 0; i < expr.size();) {
        if (expr[i] != u'@') {
            out += expr[i++];
            continue;
        }
        const QString codigo = vb::UCase(expr.mid(i + 1, 2));
        if (EstadisticaAlarma(ctx, codigo, 0).has_value()) {
            const int nn = NumeroEn(expr, i + 3);
            if (nn < 1 || nn > ctx.num)
                FueraDeRango();
            out += script::NumeroLiteral(*EstadisticaAlarma(ctx, codigo, nn));
            i += 5;
            continue;
        }
        const int nn = NumeroEn(expr, i + 1);
        if (nn < 1 || nn > ctx.num)
            FueraDeRango();
        const QVariant v = ValorCampo(ctx, c, c.car[std::size_t(nn)]);
        double d = 0;
        if (v.isNull())
            out += QStringLiteral("Null");
        else if (c.medible[std::size_t(nn)] && ctx.rows->number(c.car[std::size_t(nn)], &d))
            out += script::NumeroLiteral(d);
        else
            out += script::TextoLiteral(TextoValor(v));
        i += 3;
    }
    return out;
}

bool Verdadero(const script::Value& v)
{
    if (v.isNumeric())
        return v.number() != 0;
    if (v.isString() && vb::IsNumeric(v.string()))
        return vb::CDbl(v.string()) != 0;
    return false;
}

QString GencccCara(const QString& linea, const ContextoCertificado& ctx, const Campos& c)
{
    QString out = linea;
    c.fila = -1;
    qsizetype p = out.indexOf(u'@');
    while (p >= 0) {
        const int k = p + 2 < out.size() ? IndiceCodigo(out[p + 1], out[p + 2]) : -1;
        const int tipo = k >= 0 ? c.tipo[std::size_t(k)] : 0;
        QString valor;
        int ancho = 3;
        if (tipo == 1) {
            valor = c.cabecera[std::size_t(k)];
        } else if (tipo == 2) {
            const QString codigo = vb::UCase(out.mid(p + 1, 2));
            int nn = NumeroEn(out, p + 3);
            AvisaColumna(nn, linea, ctx.num);
            if (nn < 0)
                FueraDeRango();
            valor = ValorCaracteristica(ctx, codigo, nn);
            ancho = 5;
        } else {
            int nn = NumeroEn(out, p + 1);
            AvisaColumna(nn, linea, ctx.num);
            valor = ValorDato(ctx, c, nn);
        }
        if (valor.size() < ancho)
            valor += QString(ancho - valor.size(), u' ');
        Sobrescribe(out, p, valor);
        // The search goes on after the value written: an "@" a value holds
        // (an operator's or a description's text) is no code, and reading
        // it as one would write the value into itself without end.
        p = out.indexOf(u'@', p + std::max<qsizetype>(3, valor.size()));
    }
    return out;
}

// Step 4 of a body line: the concept references "&nn" from the left.
QString PoneConceptos(const QString& linea, const QStringList& valores)
{
    QString out = linea;
    qsizetype p = out.indexOf(u'&');
    while (p >= 0) {
        const int i = NumeroEn(out, p + 1);
        qsizetype escrito = 0;
        if (i >= 1 && i <= valores.size()) {
            const QString v = vb::RTrim(valores[i - 1]);
            Sobrescribe(out, p, v);
            escrito = v.size();
        }
        // After the value: a value holding "&01" is text, not a reference
        // to itself.
        p = out.indexOf(u'&', p + std::max<qsizetype>(3, escrito));
    }
    return out;
}

} // namespace

CabeceraCertificado LeeCabeceraCertificado(const QStringList& lineas)
{
    CabeceraCertificado h;
    qsizetype i = 0;
    while (i < lineas.size() && EsComentario(lineas[i]))
        ++i;
    if (i >= lineas.size()) {
        h.inicioCuerpo = i;
        return h;
    }
    double n = 0;
    try {
        n = vb::Val(lineas[i]);
    } catch (const vb::VbError&) {
        n = 0;   // a number beyond any count: none
    }
    ++i;
    const qint64 cuenta = n > 0 ? qint64(std::min(vb::Round(n), 1e9)) : 0;
    for (qint64 k = 0; k < cuenta && i < lineas.size(); ++i) {
        if (EsComentario(lineas[i]))
            continue;
        if (h.conceptos.size() < MaxConceptos)
            h.conceptos << lineas[i];
        ++k;
    }
    h.inicioCuerpo = i;
    return h;
}

QStringList LeePlantillaCertificado(const QString& ruta)
{
    QStringList lineas;
    const files::TextResult r = files::readLines1252(ruta, &lineas);
    if (!r.ok)
        vb::Raise(53, r.error);
    return lineas;
}

bool EsPlantillaLibro(const QString& nombre)
{
    const QString u = vb::UCase(vb::Trim(nombre));
    return u.endsWith(QLatin1String(".XLS")) || u.endsWith(QLatin1String(".XLSX"));
}

QStringList ConceptosPlantilla(const QString& ruta)
{
    if (!EsPlantillaLibro(ruta))
        return LeeCabeceraCertificado(LeePlantillaCertificado(ruta)).conceptos;
    QStringList out;
    const xlsx::Workbook libro = xlsx::Workbook::open(files::resolve(ruta));
    for (const xlsx::DefinedName& n : libro.names())
        if (n.name.startsWith(QLatin1String("VU_")) && out.size() < MaxConceptos)
            out << n.name.mid(3);
    return out;
}

QStringList PlantillasCertificado(const QString& carpeta)
{
    return vb::DirList(carpeta + QStringLiteral("*.txt")) + vb::DirList(carpeta + QStringLiteral("*.xls"));
}

bool EsPlantillaListada(const QString& nombre, const QStringList& listadas)
{
    const QString n = vb::Trim(nombre);
    if (n.isEmpty() || n.contains(u'/') || n.contains(u'\\') || n.contains(QLatin1String("..")))
        return false;
    return listadas.contains(n);
}

void AgregaConceptos(db::Conexion& trabajo, const QString& arch, const QStringList& conceptos)
{
    db::Transaccion t(trabajo);
    for (const QString& c : conceptos) {
        db::Recordset rs = trabajo.OpenRecordset(QStringLiteral("Select Conc from CERTIFI where ARCH=? and CONC=?"),
                                                 db::CursorType::ForwardOnly, db::LockType::ReadOnly, {arch, c});
        const bool hay = !rs.Eof();
        rs.Close();
        if (!hay)
            trabajo.Execute(QStringLiteral("Insert into CERTIFI (Arch, Conc, [Text]) values (?, ?, ?)"), {arch, c, c});
    }
    t.commit();
}

std::optional<QString> ValorConcepto(db::Conexion& trabajo, const QString& arch, const QString& concepto)
{
    db::Recordset rs = trabajo.OpenRecordset(QStringLiteral("Select [Text] from CERTIFI where ARCH=? and CONC=?"),
                                             db::CursorType::ForwardOnly, db::LockType::ReadOnly, {arch, concepto});
    if (rs.Eof())
        return std::nullopt;
    return TextoValor(rs.value(0));
}

QStringList ValoresConceptos(db::Conexion& trabajo, const QString& arch, const QStringList& conceptos)
{
    QStringList out;
    for (const QString& c : conceptos)
        out << ValorConcepto(trabajo, arch, c).value_or(c);
    return out;
}

QString ConsultaCertifi()
{
    return QStringLiteral("Select * from CERTIFI where ARCH=? order by CONC");
}

qint16 UbicaColumna(const QString& nombre, const ArregloCaracteristicas& car, int num)
{
    const QString n = vb::UCase(vb::Trim(nombre));
    static const QStringList reservados{"N", "FECHA", "HORA", "TURNO", "OPERADOR", "BITACORA"};
    const qsizetype r = reservados.indexOf(n);
    if (r >= 0)
        return qint16(r - 5);
    for (int i = 1; i <= num && i < car.size(); ++i)
        if (LimpiaNombreExcel(vb::Trim(car[i].ClaveCar)) == n)
            return qint16(i);
    return -99;
}

QString LimpiaNombreExcel(const QString& texto)
{
    static const QString validos = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._?\\");
    QString out;
    for (const QChar ch : vb::UCase(texto))
        if (validos.contains(ch))
            out += ch;
    return out;
}

QString SpacexTab(const QString& texto)
{
    return QString(texto).replace(u'\t', QString(7, u' '));
}

void AvisaColumna(int& columna, const QString& linea, int num)
{
    if (columna <= num)
        return;
    ui::MsgBox(LangText(3, 6) + u' ' + vb::CStr(columna) + u'\n' + linea, ui::Buttons::Ok, ui::Icon::Exclamation);
    columna = 1;
}

std::vector<IndicesCap> EstadisticasCertificado(db::Recordset& rows, const ArregloCaracteristicas& car, int num,
                                                const HistEspecificacionesT& hist, double fechaFin)
{
    std::vector<IndicesCap> out(std::size_t(std::max(num, 0)) + 1);
    // Every characteristic's statistics in one walk of the rows.
    std::vector<CampoCapacidad> campos;
    std::vector<int> de;
    for (int i = 1; i <= num && i < car.size(); ++i) {
        const RegCaracteristica& r = car[i];
        if (!Medible(r))
            continue;
        campos.push_back({vb::Trim(r.ClaveCar), vb::UCase(vb::Trim(r.LadosLimite)), LSupEspEnFecha(hist, i, fechaFin),
                          LMedEspEnFecha(hist, i, fechaFin), LInfEspEnFecha(hist, i, fechaFin),
                          std::max<int>(1, r.TamSubgrupo)});
        de.push_back(i);
    }
    std::vector<IndicesCap> hechos;
    IndicesCapacidad(rows, campos, hechos);
    for (std::size_t k = 0; k < de.size(); ++k)
        out[std::size_t(de[k])] = hechos[k];
    return out;
}

QHash<QString, QString> CodigosCabecera()
{
    const EstadoGlobal& g = Globales();
    const EstadoPrincipal& p = Principal();
    std::array<QString, 8> f;
    LeeFormato(g.FormatoActual, f);
    QHash<QString, QString> h;
    h.insert(QStringLiteral("CU"), g.UsuarioActual);
    h.insert(QStringLiteral("NU"), vb::Trim(g.DescUsuario));
    const auto tres = [&h](const char* clave, const QString& valor, const char* d1, const char* d2, const char* d3,
                           const std::array<QString, 8>& d) {
        h.insert(QLatin1String(clave), valor);
        h.insert(QLatin1String(d1), vb::Trim(d[1]));
        h.insert(QLatin1String(d2), vb::Trim(d[2]));
        h.insert(QLatin1String(d3), vb::Trim(d[3]));
    };
    tres("CE", g.EstacionActual, "NE", "SN", "BE", p.DescEstacion);
    tres("CM", g.MaquinaActual, "NM", "MN", "BM", p.DescMaquina);
    tres("CP", g.ProductoActual, "NP", "PN", "BP", p.DescProducto);
    tres("CF", g.FormatoActual, "NF", "FN", "BF", f);
    return h;
}

ContextoCertificado ContextoPrograma(db::Recordset& rows, double fechaFin, const QStringList& valores)
{
    const EstadoGlobal& g = Globales();
    ContextoCertificado c;
    c.car = &g.Caracteristicas;
    c.num = g.NumCaracteristicas;
    c.stats = EstadisticasCertificado(rows, g.Caracteristicas, g.NumCaracteristicas, g.HistEspecificaciones, fechaFin);
    c.esSup.assign(std::size_t(c.num) + 1, 0);
    c.esInf.assign(std::size_t(c.num) + 1, 0);
    for (int i = 1; i <= c.num; ++i) {
        c.esSup[std::size_t(i)] = LSupEspEnFecha(g.HistEspecificaciones, i, fechaFin);
        c.esInf[std::size_t(i)] = LInfEspEnFecha(g.HistEspecificaciones, i, fechaFin);
    }
    c.cabecera = CodigosCabecera();
    c.valores = valores;
    c.rows = &rows;
    return c;
}

QString GencccCara(const QString& linea, const ContextoCertificado& ctx)
{
    return GencccCara(linea, ctx, UbicaCampos(ctx));
}

ResultadoCertificado ProcesaCuerpo(const QStringList& cuerpo, qsizetype desde, const ContextoCertificado& ctx,
                                   const std::function<void(const QString&)>& escribe)
{
    ResultadoCertificado r;
    const auto sale = [&](const QString& l) {
        escribe(l);
        ++r.lineas;
    };
    try {
        const Campos campos = UbicaCampos(ctx);
        bool repite = false;
        for (qsizetype k = desde; k < cuerpo.size(); ++k) {
            const QString& leida = cuerpo[k];
            if (EsComentario(leida))
                continue;
            if (leida.left(7).compare(QLatin1String("[ALARM="), Qt::CaseInsensitive) == 0) {
                const QString t = vb::Trim(leida);
                const QString expr = t.mid(7, std::max<qsizetype>(0, t.size() - 8));
                const QString texto = ExpresionAlarma(expr, ctx, campos);
                if (Verdadero(Eval(texto))) {
                    sale(QString());
                    sale(QStringLiteral("ALARM: ") + expr);
                    sale(QString(7, u' ') + texto);
                    sale(QString());
                    ui::MsgBox(QStringLiteral("ALARM: ") + expr + QStringLiteral("\n\t") + texto, ui::Buttons::Ok,
                               ui::Icon::Exclamation);
                    r.alarma = true;
                }
            }
            const QString linea = PoneConceptos(leida, ctx.valores);
            const bool marca = vb::UCase(linea.left(7)) == QLatin1String("[REPEAT") || linea.startsWith(u'|');
            const bool codigos = linea.contains(u'@');
            if (marca)
                repite = true;
            if (codigos) {
                if (repite) {
                    if (ctx.rows && ctx.rows->isOpen() && ctx.rows->RecordCount() != 0) {
                        for (ctx.rows->MoveFirst(); !ctx.rows->Eof(); ctx.rows->MoveNext())
                            sale(GencccCara(linea, ctx, campos));
                    }
                    repite = false;
                } else {
                    sale(GencccCara(linea, ctx, campos));
                }
            } else if (!marca) {
                sale(linea);
            }
        }
    } catch (const LayerError& e) {
        r.error = ToErrorInfo(e);
    }
    return r;
}

bool PreparaDatosCertificado(const QString& filtro, int colActual)
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    UbicaRenglones(s.ClonHojaDatos, colActual, s.RenglonIni, s.RenglonFin);
    const QString columnas = g.Caracteristicas.isEmpty() ? QString() : g.Caracteristicas[0].ColumnasSelect;
    return IniDataProcOK(g.CadenaDatos, g.TablaDatos, filtro, s.RsAnalisis, columnas, QStringLiteral("*"), 0, 0);
}

bool CertiProc(const QString& ventana, const QString& plantilla, const QString& filtro, int colActual,
               const QString& titulo, QString& archivo)
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    const QString donde = ventana + QStringLiteral("_CertiProc.");
    archivo.clear();
    bool alarma = false;
    SalidaTexto salida;
    QString ruta;
    const auto cierra = [&] {
        if (!ruta.isEmpty() && salida.cierra())
            archivo = ruta;
        ruta.clear();
        if (s.RsAnalisis.isOpen())
            s.RsAnalisis.Close();
        if (s.ConAnalisis.isOpen())
            s.ConAnalisis.Close();
    };
    try {
        QStringList lineas = LeePlantillaCertificado(g.RutaCCC + vb::Trim(plantilla));
        for (QString& l : lineas)
            l = SpacexTab(l);
        const CabeceraCertificado h = LeeCabeceraCertificado(lineas);
        QStringList valores;
        {
            db::Conexion trabajo;
            if (!OpenDBOK(g.CadenaTrabajo, trabajo, true))
                return false;
            valores = ValoresConceptos(trabajo, vb::Trim(plantilla), h.conceptos);
        }
        if (!PreparaDatosCertificado(filtro, colActual)) {
            // No rows: no certificate, and no earlier one shown in its place.
            ui::MsgBox(LangText(27, 27), ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
        const QString destino = PreparaRutaReporte(titulo);
        if (destino.isEmpty()) {
            cierra();
            return false;
        }
        if (!salida.abre(destino))
            vb::Raise(vb::err::PathFileAccess, vb::ErrorDescription(vb::err::PathFileAccess) + QStringLiteral(": ") + destino);
        ruta = destino;
        const ContextoCertificado ctx = ContextoPrograma(s.RsAnalisis, Parametros().ParamGrafica.FechaHasta, valores);
        s.RsAnalisis.MoveFirst();
        const ResultadoCertificado r =
            ProcesaCuerpo(lineas, h.inicioCuerpo, ctx, [&salida](const QString& l) { salida.escribe(l); });
        alarma = r.alarma;
        cierra();
        if (r.error)
            ReportError(donde, *r.error);
    } catch (const LayerError& e) {
        cierra();
        ReportError(donde, ToErrorInfo(e));
    }
    return alarma;
}

} // namespace vt
