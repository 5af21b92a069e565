#include "mainwin/MonitorTotal.h"

#include "core/ConexionBD.h"
#include "core/Especificaciones.h"
#include "core/Globales.h"
#include "core/ListasSeleccion.h"
#include "core/TextoBitacora.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"
#include "sheet/BanderasFila.h"

#include <QSet>

#include <cmath>

namespace vt {

namespace {

bool Presente(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString)
        return !vb::Trim(v.toString()).isEmpty();  // Qt form: only its emptiness
    return true;
}

double Numero(const QVariant& v)
{
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a numeric variant, no text is read
    return vb::Val(v.toString());  // Qt form: the runtime reads the stored text
}

double FechaDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (db::isNumberVariant(v))
        return v.toDouble();  // Qt form: a date kept as its number
    const QString s = v.toString();  // Qt form: a date stored as its text
    return vb::IsDate(s) ? vb::CDate(s) : 0;
}

QChar Letra(const QString& s)
{
    return s.isEmpty() ? QChar() : s.at(0).toUpper();
}

// Judges one value or subgroup mean against the control limits in force
// at `fecha` (strictly outside).
bool FueraDeControl(const HistEspecificacionesT& hist, int indice, double fecha, double v)
{
    return v < LInfCtlEnFecha(hist, indice, fecha) || v > LSupCtlEnFecha(hist, indice, fecha);
}

bool FueraDeEspec(QChar lado, const RegCaracteristica& car, double v)
{
    if (lado == u'B')
        return v < car.EspInf || v > car.EspSup;
    if (lado == u'I')
        return v < car.EspInf;
    if (lado == u'S')
        return v > car.EspSup;
    return false;
}

constexpr int kRevision = estadomapa::MascaraRevision;

void Revisa(int flags, int& mascara)
{
    if (flags & bandera::Alarmas)
        mascara &= flags;
}

int EscaneaValores(const RegCaracteristica& car, int indice, const FilasMonitor& f, const HistEspecificacionesT& hist,
                   int& mascara)
{
    const std::vector<QVariant>& val = f.valores[size_t(indice)];
    const bool control = Letra(car.Etapa) == u'C';
    const bool variables = Letra(car.TipoAnalisis) == u'V';
    const QChar lado = Letra(car.LadosLimite);
    const int n = std::max<int>(1, car.TamSubgrupo);
    bool X = false, S = false, G = false;
    double suma = 0, maximo = -1e38, minimo = 1e38, previo = 0;
    qint64 j = 0;
    for (qsizetype r = 0; r < f.size(); ++r) {
        const QVariant& celda = val[size_t(r)];
        const bool presente = Presente(celda);
        const double v = presente ? Numero(celda) : 0;
        if (control && !(X && G)) {
            // A log-book entry for this column starts its judgement again.
            if (TieneMarcaEtapa(f.bitacora[size_t(r)], car.ClaveCar))
                X = G = false;
            if (presente) {
                ++j;
                if (n == 1) {
                    if (FueraDeControl(hist, indice, f.fecha[size_t(r)], v))
                        X = true;
                    if (variables && j > 1) {
                        const double mr = std::abs(previo - v);
                        if (mr < car.LimInfRango || mr > car.LimSupRango)
                            G = true;
                    }
                    previo = v;
                } else {
                    suma += v;
                    maximo = std::max(maximo, v);
                    minimo = std::min(minimo, v);
                    if (j % n == 0) {
                        const double media = suma == 0 ? 0 : suma / n;
                        if (FueraDeControl(hist, indice, f.fecha[size_t(r)], media))
                            X = true;
                        const double rango = maximo - minimo;
                        if (rango < car.LimInfRango || rango > car.LimSupRango)
                            G = true;
                        suma = 0, maximo = -1e38, minimo = 1e38;
                    }
                }
            }
        }
        if (!S && presente && FueraDeEspec(lado, car, v))
            S = true;
        Revisa(f.flags[size_t(r)], mascara);
        if ((mascara & kRevision) == 0 && (control ? (X && G && S) : S))
            break;
    }
    return (X ? estadomapa::FueraControl : 0) + (S ? estadomapa::FueraEspec : 0) + (G ? estadomapa::FueraRango : 0);
}

int EscaneaRechazos(int indice, const FilasMonitor& f, int& mascara)
{
    const std::vector<QVariant>& val = f.valores[size_t(indice)];
    bool S = false;
    for (qsizetype r = 0; r < f.size(); ++r) {
        const QVariant& celda = val[size_t(r)];
        // A reject is judged without regard to case, as rows imported or
        // written by other programs may hold a lower-case "r".
        if (!S && Presente(celda) && Letra(celda.toString()) == u'R')  // Qt form: a defect cell is text
            S = true;
        Revisa(f.flags[size_t(r)], mascara);
        if ((mascara & kRevision) == 0 && S)
            break;
    }
    return S ? estadomapa::FueraEspec : 0;
}

QString Campo(const QString& tabla, const char* sufijo)
{
    // "CxPDispo", "PxMDispo", "MxEDispo": the system's own spelling.
    return tabla.left(1) + tabla.mid(1, 1).toLower() + tabla.mid(2, 1) + QLatin1String(sufijo);
}

} // namespace

double SinCambioEstado()
{
    return vb::DateSerial(2999, 12, 31);
}

QString ConsultaFilasMonitor(const QString& columnasSelect, const QString& tabla, const QString& tipoBD, double desde)
{
    return QStringLiteral("Select ") + columnasSelect + QStringLiteral(" from ") + tabla + QStringLiteral(" where Fecha >=")
         + FechaSQL(tipoBD, std::floor(desde), desde - std::floor(desde)) + QStringLiteral(" order by Fecha,N");
}

FilasMonitor LeeFilasMonitor(db::Conexion& con, const QString& sql, int num)
{
    FilasMonitor f;
    f.valores.resize(size_t(std::max(0, num)) + 1);
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    const auto indice = [&rs](const char* nombre) -> int {
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.field(i).Name().compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
                return i;
        db::raise(db::err::FieldNotFound, QStringLiteral("Veltrano"), QLatin1String(nombre));
    };
    const int fecha = indice("FECHA"), bitacora = indice("BITACORA"), flags = indice("FLAGS");
    // Characteristic c is the column after the six reserved ones.
    const int primera = 6;
    const int ultima = std::min(num, rs.FieldCount() - primera);
    while (!rs.Eof()) {
        f.fecha.push_back(FechaDe(rs.value(fecha)));
        const QVariant b = rs.value(bitacora);
        f.bitacora.push_back(b.isNull() ? QString() : b.toString());  // Qt form: the log-book text as stored
        const QVariant w = rs.value(flags);
        f.flags.push_back(Presente(w) ? int(Numero(w)) : 0);
        for (int c = 1; c <= ultima; ++c)
            f.valores[size_t(c)].push_back(rs.value(primera + c - 1));
        for (int c = ultima + 1; c <= num; ++c)
            f.valores[size_t(c)].push_back(QVariant());
        rs.MoveNext();
    }
    return f;
}

int EstadoCaracteristica(const RegCaracteristica& car, int indice, const FilasMonitor& filas,
                         const HistEspecificacionesT& hist, int& mascara)
{
    if (filas.size() == 0 || indice < 1 || size_t(indice) >= filas.valores.size())
        return 0;
    const QChar tipo = Letra(car.TipoAnalisis);
    if (tipo == u'V' || tipo == u'A')
        return EscaneaValores(car, indice, filas, hist, mascara);
    if (tipo == u'D')
        return EscaneaRechazos(indice, filas, mascara);
    return 0;
}

QString ConteoEstados(const QString& tipoBD, const QString& tabla)
{
    const QString d = Campo(tabla, "Dispo");
    QString s;
    if (tipoBD == tipobd::Jet)
        s = QStringLiteral("Select SUM(%1 mod 2) AS FCX, SUM((%1\\2) mod 2) AS FE, SUM((%1\\4) mod 2) AS FCR FROM ");
    else if (tipoBD == tipobd::Sybase)
        s = QStringLiteral("Select SUM(mod(%1, 2)) AS FCX, SUM(mod(%1/2, 2)) AS FE, SUM(mod(%1/4, 2)) AS FCR FROM ");
    else
        s = QStringLiteral("Select SUM(%1 % 2) AS FCX, SUM((%1/2) % 2) AS FE, SUM((%1/4) % 2) AS FCR FROM ");
    s = s.arg(d) + tabla;
    if (tabla == QLatin1String("CXP"))
        return s + QStringLiteral(" where CXPMAQUI=? and CXPPRODU=?");
    if (tabla == QLatin1String("PXM"))
        return s + QStringLiteral(" Where PXMMAQUI=?");
    return s + QStringLiteral(" Where MXEESTAC=?");
}

int EstadoDeConteos(double fcx, double fe, double fcr)
{
    return (fcx > 0 ? estadomapa::FueraControl : 0) + (fe > 0 ? estadomapa::FueraEspec : 0)
         + (fcr > 0 ? estadomapa::FueraRango : 0);
}

ResultadoMonitor CorreMonitorTotal(db::Conexion& catalogo, const std::function<void(const QString&)>& alAvanzar)
{
    EstadoGlobal& g = Globales();
    EstadoPrincipal& p = Principal();
    ResultadoMonitor res;
    if (g.CadenaDatos.isEmpty() || p.FechaCambioEstado >= SinCambioEstado())
        return res;
    res.corrido = true;
    const QString maquina = vb::Trim(g.MaquinaActual), producto = vb::Trim(g.ProductoActual),
                  estacion = vb::Trim(g.EstacionActual);
    const auto cuenta = [&](const QString& tabla, const QVariantList& claves) {
        res.sql = ConteoEstados(g.TipoBD, tabla);
        ++res.sentenciasCatalogo;
        db::Recordset rs = catalogo.OpenRecordset(res.sql, db::CursorType::Static, db::LockType::ReadOnly, claves);
        const auto valor = [&rs](int i) { return rs.Eof() || rs.value(i).isNull() ? 0.0 : Numero(rs.value(i)); };
        return EstadoDeConteos(valor(0), valor(1), valor(2));
    };
    try {
        db::Conexion hoja;
        // The layer raises what OpenDBOK would have shown; the pass reports
        // it with the statement, as every other error.
        hoja.Open(g.CadenaDatos);
        res.sql = ConsultaFilasMonitor(g.Caracteristicas.isEmpty() ? QString() : g.Caracteristicas[0].ColumnasSelect,
                                       g.TablaDatos, g.TipoBD, p.FechaCambioEstado);
        ++res.sentenciasHoja;
        const int num = std::min<int>(g.NumCaracteristicas, int(g.Caracteristicas.size()) - 1);
        const FilasMonitor filas = LeeFilasMonitor(hoja, res.sql, num);
        hoja.Close();

        // The set-up rows of the exact machine and product, read at once.
        res.sql = QStringLiteral("Select CXPCARAC from CXP where CXPPRODU=? and CXPMAQUI=?");
        ++res.sentenciasCatalogo;
        QSet<QString> conFila;
        {
            db::Recordset rs = catalogo.OpenRecordset(res.sql, db::CursorType::Static, db::LockType::ReadOnly,
                                                      {producto, maquina});
            for (; !rs.Eof(); rs.MoveNext())
                conFila.insert(vb::UCase(vb::Trim(rs.value(0).toString())));  // Qt form: the key column's text
        }
        for (int i = 1; i <= num; ++i) {
            const RegCaracteristica& car = g.Caracteristicas[i];
            // Rows for every machine or product belong to other sheets too.
            if (car.Alcance != QLatin1String("MP"))
                continue;
            if (alAvanzar)
                alAvanzar(car.ClaveCar);
            if (!conFila.contains(vb::UCase(vb::Trim(car.ClaveCar))))
                continue;
            const int estado = EstadoCaracteristica(car, i, filas, g.HistEspecificaciones, res.mascara);
            res.sql = QStringLiteral("Update CXP set CXPDISPO=? where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?");
            ++res.sentenciasCatalogo;
            catalogo.Execute(res.sql, {estado, producto, maquina, vb::Trim(car.ClaveCar)});
        }
        if (alAvanzar)
            alAvanzar(QString());

        const int producto_ = cuenta(QStringLiteral("CXP"), {maquina, producto});
        res.sql = QStringLiteral("Update PXM set PXMDISPO=?, PXMREVI1=?, PXMREVI2=?, PXMREVI3=?, PXMREVI4=? "
                                 "where PXMMAQUI=? and PXMPRODU=?");
        ++res.sentenciasCatalogo;
        const auto revisado = [&res](int bit) { return (res.mascara & bit) ? -1 : 0; };
        catalogo.Execute(res.sql, {producto_, revisado(16), revisado(32), revisado(64), revisado(128), maquina, producto});

        const int maquina_ = cuenta(QStringLiteral("PXM"), {maquina});
        res.sql = QStringLiteral("Update MxE Set MxEDispo = ? Where MxEMaqui=?");
        ++res.sentenciasCatalogo;
        catalogo.Execute(res.sql, {maquina_, maquina});

        const int estacion_ = cuenta(QStringLiteral("MXE"), {estacion});
        res.sql = QStringLiteral("Update ExU Set ExUDispo = ? Where ExUEstac=?");
        ++res.sentenciasCatalogo;
        catalogo.Execute(res.sql, {estacion_, estacion});
    } catch (const LayerError& e) {
        res.ok = false;
        res.error = ToErrorInfo(e);
        return res;
    }
    p.FechaCambioEstado = SinCambioEstado();
    return res;
}

} // namespace vt
