// The defects report and the compliance computation over a scope of 50
// products on 4 machines of the sample's format DIMEN: 200 sheets of 2,000
// rows of one day each. Each is timed against a plain C++ loop that opens
// the same sheets and reads their rows of the day through the SQLite C
// API; the two sides of a pair run alternately and the median of the
// pairs' ratios is printed.
//
//   bench_defectos [rows per sheet]   (default 2000)

#include "bench/common/InformeMuestra.h"
#include "bench/common/Pares.h"
#include "bench/common/HojaBench.h"
#include "platform/db/Recordset.h"
#include "reports/Cumplimiento.h"
#include "reports/Defectos.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int kProductos = 50;
constexpr int kMaquinas = 4;

QStringList gHojas;
QStringList gProductos, gMaquinas;

QString Clave(const char* prefijo, int i) { return QLatin1String(prefijo) + vt::vb::Format(i, QStringLiteral("00")); }

// Copies the rows of `tabla` that meet `donde` with the columns of
// `cambios` set to their values.
void CopiaFilas(vt::db::Conexion& con, const QString& tabla, const QString& donde,
                const QList<QPair<QString, QVariant>>& cambios)
{
    vt::db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from ") + tabla + QStringLiteral(" where ") + donde,
                                             vt::db::CursorType::Static, vt::db::LockType::ReadOnly);
    QStringList columnas, marcas;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        columnas << rs.field(i).Name();
        marcas << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("Insert into ") + tabla + QStringLiteral(" (") + columnas.join(u',')
                        + QStringLiteral(") values (") + marcas.join(u',') + u')';
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList v;
        for (int i = 0; i < rs.FieldCount(); ++i)
            v << rs.value(i);
        for (const auto& [c, valor] : cambios)
            v[int(columnas.indexOf(c))] = valor;
        con.Execute(sql, v);
    }
    rs.Close();
}

// The catalog of the scope: machines M01..M04 as TORNO1, products
// P01..P50 as EJE-100 (its set-ups and histories of every machine), each
// product of DIMEN on every machine; and the sheets, copies of the day's
// sheet of TORNO1 and EJE-100.
bool PreparaAmbito(const QString& hoja)
{
    vt::EstadoGlobal& g = vt::Globales();
    vt::db::Conexion& con = g.ConConfig;
    con.BeginTrans();
    for (int m = 1; m <= kMaquinas; ++m) {
        gMaquinas << Clave("M", m);
        CopiaFilas(con, QStringLiteral("MAQ"), QStringLiteral("MAQCLAVE='TORNO1'"), {{QStringLiteral("MAQCLAVE"), gMaquinas.back()}});
    }
    for (int p = 1; p <= kProductos; ++p) {
        const QString clave = Clave("P", p);
        gProductos << clave;
        CopiaFilas(con, QStringLiteral("PRO"), QStringLiteral("PROCLAVE='EJE-100'"), {{QStringLiteral("PROCLAVE"), clave}});
        CopiaFilas(con, QStringLiteral("FXP"), QStringLiteral("FXPPRODU='EJE-100' and FXPFORMA='DIMEN'"),
                   {{QStringLiteral("FXPPRODU"), clave}});
        CopiaFilas(con, QStringLiteral("CXP"), QStringLiteral("CXPPRODU='EJE-100' and CXPMAQUI='***'"),
                   {{QStringLiteral("CXPPRODU"), clave}});
        CopiaFilas(con, QStringLiteral("ESP"), QStringLiteral("ESPPRODU='EJE-100' and ESPMAQUI='***'"),
                   {{QStringLiteral("ESPPRODU"), clave}});
        for (const QString& m : gMaquinas) {
            CopiaFilas(con, QStringLiteral("PXM"), QStringLiteral("PXMPRODU='EJE-100' and PXMMAQUI='TORNO1'"),
                       {{QStringLiteral("PXMPRODU"), clave}, {QStringLiteral("PXMMAQUI"), m}});
            const QString carpeta = g.CarpetaHojas + QStringLiteral("DIMEN/") + m + u'/';
            QDir().mkpath(carpeta);
            const QString destino = carpeta + clave + QStringLiteral(".mdb");
            if (!QFile::copy(hoja, destino))
                return false;
            gHojas << destino;
        }
    }
    con.Execute(QStringLiteral("UPDATE CXP SET CXPNMUES = 30"));
    con.CommitTrans();
    return true;
}

vt::ContextoReporte Contexto()
{
    vt::ContextoReporte c = vt::bench::ContextoInforme(QStringLiteral("Defectos"));
    c.maquinas = gMaquinas;
    c.productos = gProductos;
    return c;
}

void Defectos()
{
    const vt::ResultadoReporte r = vt::DefectProc(Contexto());
    if (!r.escrito)
        std::fprintf(stderr, "the defects report was not written: %s\n", qPrintable(r.error));
    QFile::remove(r.ruta);
}

void Cumplimiento()
{
    const vt::ContextoReporte c = Contexto();
    vt::cumplimiento::PeticionCumplimiento p;
    p.ventana = QStringLiteral("Bench");
    p.desde = c.desde;
    p.hasta = c.hasta;
    p.formatos = c.formatos;
    p.maquinas = c.maquinas;
    p.productos = c.productos;
    const vt::cumplimiento::ResultadoCumplimiento r = vt::cumplimiento::HabiliProc(p);
    if (!r.ok || r.filas != kProductos * kMaquinas * 3)
        std::fprintf(stderr, "the compliance run wrote %d rows\n", r.filas);
}

// The plain program: every sheet opened, its rows of the day read with
// every column the reports read, the numbers summed.
void Plano()
{
    double suma = 0;
    for (const QString& h : gHojas) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = vt::bench::FilasDelDia(h, "N, Fecha, Turno, Operador, Bitacora, Flags, DIAM, LONG, RUGOS, ACABADO", &db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int k = 6; k < 9; ++k)
                suma += sqlite3_column_double(st, k);
            suma += double(sqlite3_column_bytes(st, 4) + sqlite3_column_bytes(st, 9));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    benchmark::DoNotOptimize(suma);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const qint64 filas = vt::bench::TotalDeArgumentos(argc, argv, 2000);
    QTemporaryDir dir;
    QString hoja;
    if (!vt::bench::PreparaInforme(dir, filas, &hoja) || !PreparaAmbito(hoja)) {
        std::fprintf(stderr, "the sample installation could not be made\n");
        return 1;
    }
    vt::Globales().CadenaTrabajo = vt::ConnStr(vt::Globales().RutaApp + QStringLiteral("VLTRWORK.MDB"));
    vt::bench::RegistraPar("defects", [] { return vt::bench::Lados{{}, Defectos, {}, Plano}; }, 5, true);
    vt::bench::RegistraPar("compliance", [] { return vt::bench::Lados{{}, Cumplimiento, {}, Plano}; }, 5, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\ndefects report over %d products x %d machines (%d sheets of %lld rows) / a plain SQLite loop "
                "reading the same sheets: %.2f (target <= 2)\n",
                kProductos, kMaquinas, kProductos * kMaquinas, static_cast<long long>(filas),
                vt::bench::MedianaPar("defects"));
    std::printf("compliance computation over the same sheets / the same plain loop: %.2f (target <= 2)\n",
                vt::bench::MedianaPar("compliance"));
    return 0;
}
