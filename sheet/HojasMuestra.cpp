#include "sheet/HojasMuestra.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbFiles.h"
#include "platform/vb/Convert.h"
#include "sheet/HojaDatos.h"

#include <QDateTime>
#include <QFile>

#include <cmath>
#include <random>

namespace vt {

namespace {

ColumnaMuestra medida(const char* nombre, double nominal, double sd, double inf, double sup, int dec)
{
    ColumnaMuestra c;
    c.nombre = QString::fromLatin1(nombre);
    c.tipo = QStringLiteral("V");
    c.nominal = nominal;
    c.desviacion = sd;
    c.inferior = inf;
    c.superior = sup;
    c.decimales = dec;
    return c;
}

ColumnaMuestra cuenta(const char* nombre, double media, double sup)
{
    ColumnaMuestra c;
    c.nombre = QString::fromLatin1(nombre);
    c.tipo = QStringLiteral("A");
    c.nominal = media;
    c.superior = sup;
    return c;
}

ColumnaMuestra texto(const char* nombre, const char* tipo, int ancho, const QStringList& valores)
{
    ColumnaMuestra c;
    c.nombre = QString::fromLatin1(nombre);
    c.tipo = QString::fromLatin1(tipo);
    c.ancho = ancho;
    c.valores = valores;
    return c;
}

// Uniform in (0, 1) and standard normal draws from one fixed generator, so
// that every run and every platform gives the same rows.
class Sorteo {
public:
    explicit Sorteo(unsigned semilla) : g_(semilla) {}
    double uniforme() { return (double(g_()) + 0.5) / 4294967296.0; }
    double normal()
    {
        const double u1 = uniforme(), u2 = uniforme();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    unsigned entero(unsigned n) { return unsigned(g_() % n); }
    int poisson(double media)
    {
        const double l = std::exp(-media);
        int k = 0;
        for (double p = uniforme(); p > l; p *= uniforme())
            ++k;
        return k;
    }

private:
    std::mt19937 g_;
};

} // namespace

QList<HojaMuestra> HojasPlantaMuestra()
{
    const ColumnaMuestra acabado = texto("ACABADO", "L", 14, {"BR", "BR", "BR", "MA", "SA"});
    const ColumnaMuestra rugos = medida("RUGOS", 0.8, 0.15, 0, 1.6, 2);
    const QList<ColumnaMuestra> eje100 = {medida("DIAM", 25.0, 0.012, 24.95, 25.05, 3),
                                          medida("LONG", 100.0, 0.05, 99.8, 100.2, 2), rugos, acabado};
    const QList<ColumnaMuestra> eje150 = {medida("DIAM", 30.0, 0.013, 29.95, 30.05, 3),
                                          medida("LONG", 150.0, 0.05, 149.8, 150.2, 2), rugos, acabado};
    const QList<ColumnaMuestra> buje20 = {medida("DIAM", 20.0, 0.006, 19.98, 20.02, 3),
                                          medida("LONG", 30.0, 0.025, 29.9, 30.1, 2), rugos, acabado};
    const QList<ColumnaMuestra> inspec = {
        cuenta("RAYAS", 0.8, 3), cuenta("GOLPES", 0.4, 2),
        texto("COLOR", "L", 14, {"OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "NOK"}),
        texto("DEFECTO", "D", 30, {"RAY", "RAY", "RGOL", "RMAN"})};
    return {
        {QStringLiteral("DIMEN"), QStringLiteral("TORNO1"), QStringLiteral("EJE-100"), eje100},
        {QStringLiteral("DIMEN"), QStringLiteral("TORNO1"), QStringLiteral("EJE-150"), eje150},
        {QStringLiteral("DIMEN"), QStringLiteral("TORNO2"), QStringLiteral("EJE-100"), eje100},
        {QStringLiteral("DIMEN"), QStringLiteral("TORNO2"), QStringLiteral("BUJE-20"), buje20},
        {QStringLiteral("INSPEC"), QStringLiteral("TORNO1"), QStringLiteral("EJE-100"), inspec},
        {QStringLiteral("INSPEC"), QStringLiteral("TORNO2"), QStringLiteral("EJE-100"), inspec},
        {QStringLiteral("INSPEC"), QStringLiteral("PRENSA1"), QStringLiteral("TAPA-A"), inspec},
    };
}

QString CreaHojasMuestra(const QString& carpetaInstalacion, const QString& carpetaHojas, const QString& clave, int filas,
                         const QList<HojaMuestra>& hojas)
{
    // The sheet routines work on the program state: it is set for the
    // sample installation and given back as it was.
    const EstadoGlobal antes = Globales();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.ClaveBD = clave;
    g.RutaApp = carpetaInstalacion.endsWith(u'/') ? carpetaInstalacion : carpetaInstalacion + u'/';
    g.CarpetaHojas = carpetaHojas.endsWith(u'/') ? carpetaHojas : carpetaHojas + u'/';
    QString error;
    unsigned semilla = 20250106;
    for (const HojaMuestra& h : hojas) {
        g.FormatoActual = h.formato;
        g.MaquinaActual = h.maquina;
        g.ProductoActual = h.producto;
        g.TablaDatos = g.TablaLog = g.TablaAudit = QString();
        if (!InitNombre()) {
            error = h.formato + u'/' + h.maquina + u'/' + h.producto + QStringLiteral(": not a sheet name");
            break;
        }
        const QString ruta = RutaHojaActual();
        if (QFile::exists(ruta))
            QFile::remove(ruta);
        QList<ColumnaHoja> cols;
        for (const ColumnaMuestra& c : h.columnas)
            cols << ColumnaHoja{c.nombre, c.tipo, c.ancho};
        if (!CreaHojaJet(ruta, cols)) {
            error = ruta + QStringLiteral(": the sheet could not be made");
            break;
        }
        QString sql = QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS");
        QString marcas = QStringLiteral("?, ?, ?, ?, ?");
        for (const ColumnaMuestra& c : h.columnas) {
            sql += QStringLiteral(", ") + NombreSQL(tipobd::Jet, c.nombre);
            marcas += QStringLiteral(", ?");
        }
        sql += QStringLiteral(") VALUES (") + marcas + u')';
        Sorteo s(semilla++);
        const QDateTime inicio(QDate(2025, 1, 6), QTime(6, 0));
        try {
            db::Conexion con;
            con.Open(g.CadenaDatos);
            con.BeginTrans();
            for (int i = 0; i < filas; ++i) {
                const QDateTime fecha = inicio.addSecs(qint64(i) * 1800);
                const int hora = fecha.time().hour();
                const int turno = hora >= 6 && hora < 14 ? 1 : hora >= 14 && hora < 22 ? 2 : 3;
                QVariantList p{fecha, turno, turno == 1 ? QStringLiteral("OPER1") : QStringLiteral("ADMIN")};
                p << (i > 0 && i % 50 == 0 ? QVariant(QStringLiteral("Cambio de herramienta")) : QVariant());
                int flags = 0;
                QVariantList valores;
                for (const ColumnaMuestra& c : h.columnas) {
                    if (c.tipo == QLatin1String("V")) {
                        // A slow drift, as tools wear between changes.
                        const double deriva = c.desviacion * 0.8 * std::sin(i / 40.0);
                        const double v = vb::Round(c.nominal + deriva + c.desviacion * s.normal(), c.decimales);
                        if (v < c.inferior || v > c.superior)
                            flags |= 2;
                        valores << v;
                    } else if (c.tipo == QLatin1String("A")) {
                        const int n = s.poisson(c.nominal);
                        if (n > c.superior)
                            flags |= 2;
                        valores << double(n);
                    } else {
                        valores << (c.valores.isEmpty() ? QVariant() : QVariant(c.valores[int(s.entero(unsigned(c.valores.size())))]));
                    }
                }
                p << flags << valores;
                con.Execute(sql, p);
            }
            con.CommitTrans();
            con.Close();
        } catch (const db::DbException& e) {
            error = ruta + QStringLiteral(": ") + NumberText(e.number()) + QStringLiteral(".- ") + e.description();
            break;
        }
    }
    g = antes;
    return error;
}

} // namespace vt
