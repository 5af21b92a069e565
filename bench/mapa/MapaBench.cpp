// The status roll-up over a whole plant: every sheet closed in turn after a
// change at its first row. Each sheet is a copy of one generated file,
// made just before its close and removed after it (the copy is not timed).
//
//   bench_mapa [sheets]   (default: every sheet of the plant)

#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/kinds/ModelosMDB.h"
#include "mainwin/MonitorTotal.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Reloj = std::chrono::steady_clock;

constexpr int kFilas = 10000;
constexpr int kCaracteristicas = 4;
const char* const kTipos[kCaracteristicas] = {"V", "V", "A", "D"};

double Ms(Reloj::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

QString Clave(const char* base, int i)
{
    return QLatin1String(base) + vt::vb::CStr(i);
}

// The one sheet every copy starts from: samples a minute apart, values
// inside their limits, so that every scan reads every row.
void EscribeModelo(const QString& path)
{
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion c;
    c.Open(vt::CadenaModelo(path));
    c.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT(8), "
                             "BITACORA MEMO, FLAGS SMALLINT, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE, C4 TEXT(10))"));
    c.Execute(QStringLiteral("CREATE INDEX FECHA ON Datos (FECHA, N)"));
    c.BeginTrans();
    const QDateTime t0(QDate(2026, 1, 5), QTime(6, 0));
    for (int i = 0; i < kFilas; ++i)
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, C1, C2, C3, C4) "
                                 "VALUES (?, 1, 'OPER1', ?, 0, ?, ?, ?, 'A')"),
                  {t0.addSecs(60LL * i), i % 500 == 0 ? QVariant(QStringLiteral("turno")) : QVariant(), 10.0 + (i % 7) * 0.01,
                   20.0 - (i % 5) * 0.01, 5.0 + (i % 3) * 0.01});
    c.CommitTrans();
}

struct Planta {
    int maquinas, productos, formatos;
    int hojas() const { return maquinas * productos * formatos; }
};

// The plant's catalog in the catalog's own schema: 10 machines a station.
void EscribeCatalogo(const QString& path, const Planta& p)
{
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion c;
    c.Open(vt::CadenaModelo(path));
    QList<vt::TablaBD> tablas;
    for (const char* t : {"EXU", "MXE", "PXM", "CXP"})
        tablas << *vt::BuscaTabla(QLatin1String(t));
    vt::CreaTablas(c, vt::tipobd::Jet, tablas);
    c.BeginTrans();
    for (int m = 0; m < p.maquinas; ++m) {
        const QString maq = Clave("M", m), est = Clave("E", m / 10);
        if (m % 10 == 0)
            c.Execute(QStringLiteral("INSERT INTO EXU (EXUUSUAR, EXUESTAC, EXUDISPO) VALUES ('OPER1', ?, 0)"), {est});
        c.Execute(QStringLiteral("INSERT INTO MXE (MXEESTAC, MXEMAQUI, MXEDISPO) VALUES (?, ?, 0)"), {est, maq});
        for (int q = 0; q < p.productos; ++q) {
            const QString pro = Clave("P", q);
            c.Execute(QStringLiteral("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMDISPO) VALUES (?, ?, 0)"), {maq, pro});
            for (int f = 0; f < p.formatos; ++f)
                for (int k = 1; k <= kCaracteristicas; ++k)
                    c.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPDISPO) VALUES (?, ?, ?, 0)"),
                              {maq, pro, Clave("F", f) + Clave("C", k)});
        }
    }
    c.CommitTrans();
}

// The characteristic records of format f: C1..C4 of the sheet, named by the format.
void Caracteristicas(int f)
{
    vt::EstadoGlobal& g = vt::Globales();
    g.Caracteristicas.resize(kCaracteristicas + 1);
    g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,C1,C2,C3,C4");
    g.HistEspecificaciones.reset(kCaracteristicas);
    for (int k = 1; k <= kCaracteristicas; ++k) {
        vt::RegCaracteristica& r = g.Caracteristicas[k];
        r.ClaveCar = Clave("F", f) + Clave("C", k);
        r.Alcance = QStringLiteral("MP");
        r.TipoAnalisis = QLatin1String(kTipos[k - 1]);
        r.Etapa = QStringLiteral("C");
        r.LadosLimite = QStringLiteral("B");
        r.TamSubgrupo = k == 2 ? 5 : 1;
        r.EspInf = 0, r.EspSup = 100;
        r.LimInfRango = 0, r.LimSupRango = 50;
        vt::RegEspecificacion e;
        e.FechaVigor = vt::vb::DateSerial(2000, 1, 1);
        e.InfN = 0, e.SupN = 100;
        g.HistEspecificaciones.agrega(k, e);
    }
    g.NumCaracteristicas = kCaracteristicas;
}

// The same rows and columns read straight through SQLite, the file opened
// and every value fetched by its own type.
double LecturaDirecta(const QString& path)
{
    const auto t0 = Reloj::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS,C1,C2,C3,C4 FROM Datos WHERE FECHA >= '2026-01-05 06:00:00' "
                       "ORDER BY FECHA,N",
                       -1, &st, nullptr);
    double suma = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 10; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: suma += double(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: suma += sqlite3_column_double(st, i); break;
            case SQLITE_TEXT: suma += sqlite3_column_bytes(st, i) + double(*sqlite3_column_text(st, i)); break;
            default: break;
            }
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(suma);
    return Ms(Reloj::now() - t0);
}

struct Medida {
    double totalMs = 0;
    std::vector<double> porHoja;
    std::vector<double> directa;
    int hojaSentencias = 0, catalogoSentencias = 0;
    int hojas = 0;
    bool ok = true;
};

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Medida Corre(const QTemporaryDir& dir, const QString& modelo, const Planta& p, int limite)
{
    vt::EstadoGlobal& g = vt::Globales();
    const QString cat = dir.filePath(QStringLiteral("cat%1x%2x%3.mdb").arg(p.maquinas).arg(p.productos).arg(p.formatos));
    EscribeCatalogo(cat, p);
    g.ConConfig.Open(vt::CadenaModelo(cat));
    g.TipoBD = vt::tipobd::Jet;
    g.TablaDatos = QStringLiteral("Datos");
    const QString hoja = dir.filePath(QStringLiteral("hoja.mdb"));
    const double primera = vt::vb::DateSerial(2026, 1, 5) + vt::vb::TimeSerial(6, 0, 0);
    Medida m;
    for (int h = 0; h < p.hojas() && (limite <= 0 || h < limite); ++h) {
        const int f = h % p.formatos, q = (h / p.formatos) % p.productos, maq = h / (p.formatos * p.productos);
        QFile::remove(hoja);
        QFile::copy(modelo, hoja);
        {
            // The change at the first row, as the capture leaves it.
            vt::db::Conexion c;
            c.Open(vt::CadenaModelo(hoja));
            c.Execute(QStringLiteral("UPDATE Datos SET C1 = 10.5 WHERE N = 1"));
        }
        m.directa.push_back(LecturaDirecta(hoja));
        Caracteristicas(f);
        g.CadenaDatos = vt::CadenaModelo(hoja);
        g.MaquinaActual = Clave("M", maq);
        g.ProductoActual = Clave("P", q);
        g.EstacionActual = Clave("E", maq / 10);
        vt::Principal().FechaCambioEstado = primera;
        const auto t0 = Reloj::now();
        const vt::ResultadoMonitor r = vt::CorreMonitorTotal(g.ConConfig);
        const double ms = Ms(Reloj::now() - t0);
        if (!r.ok) {
            std::printf("error: %s / %s\n", qPrintable(r.error.description), qPrintable(r.sql));
            m.ok = false;
            break;
        }
        m.totalMs += ms;
        m.porHoja.push_back(ms);
        m.hojaSentencias = std::max(m.hojaSentencias, r.sentenciasHoja);
        m.catalogoSentencias = std::max(m.catalogoSentencias, r.sentenciasCatalogo);
        ++m.hojas;
    }
    QFile::remove(hoja);
    g.ConConfig.Close();
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int limite = argc > 1 ? std::atoi(argv[1]) : 0;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("H30KEEP")) dir.setAutoRemove(false), std::printf("%s\n", qPrintable(dir.path()));
    const QString modelo = dir.filePath(QStringLiteral("modelo.mdb"));
    EscribeModelo(modelo);

    const Planta chica{2, 2, 1}, grande{50, 20, 2};
    const Medida c = Corre(dir, modelo, chica, 0);
    const Medida m = Corre(dir, modelo, grande, limite);
    if (!c.ok || !m.ok || m.hojas == 0)
        return 1;
    const double porHoja = Mediana(m.porHoja), directa = Mediana(m.directa), porHojaChica = Mediana(c.porHoja);
    std::printf("plant: %d machines x %d products x %d formats, %d rows a sheet, %d sheets closed\n", grande.maquinas,
                grande.productos, grande.formatos, kFilas, m.hojas);
    std::printf("roll-up total time: %.1f s\n", m.totalMs / 1000);
    std::printf("roll-up time per sheet (median): %.2f ms\n", porHoja);
    std::printf("bare SQLite read of the same rows and columns (median): %.2f ms\n", directa);
    std::printf("time per sheet / bare read: %.2f (target <= 2)\n", porHoja / directa);
    std::printf("statements per sheet on the sheet: %d (target <= 1)\n", m.hojaSentencias);
    std::printf("statements per sheet on the catalog: %d, plant 2 x 2 x 1: %d (target <= %d)\n", m.catalogoSentencias,
                c.catalogoSentencias, c.catalogoSentencias);
    std::printf("time per sheet, this plant / plant 2 x 2 x 1: %.2f (target <= 1.5)\n", porHoja / porHojaChica);
    return 0;
}
