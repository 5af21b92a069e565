// bench_renombre: a characteristic renamed over N sheets (Datos and Audit
// of each) against a bare loop that opens each sheet and runs the same
// ALTER TABLE statements; a machine renamed over N folders against a bare
// loop of the same folder renames. Each figure is the median of alternated
// pairs; N is the first argument (2,000 by default).

#include "catalogs/CascadaCambioClave.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"

#include "common/HojaBench.h"
#include "common/Pares.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace vt;

// Builds a throwaway installation in a temporary folder, runs two pairs of timed sides on it and
// prints the ratio of each pair. One side of a pair goes through CascadaCambioClave by way of
// corre, the other does the renames by hand. Both read the present and the next code from one
// shared Vaiven and swap it when done, so each side starts from the names the side before it left.
// Instalacion has to succeed before the catalog is opened, and the medians are read after the
// benchmarks have run.
const QString Clave = QStringLiteral("bench");

// Four digits is a minimum width, filled with zeros: Codigo("P", 7) gives P0007, and Codigo("P",
// 12345) gives P12345, uncut.
QString Codigo(const char* prefijo, qint64 i)
{
    return QLatin1String(prefijo) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); // Qt form: generated codes
}

// The installation: characteristic C1 on format F1, whose products P0001...
// each have machine M1 and a sheet; machine M2 with product PM on formats
// G0001..., each with the machine's folder.
bool Instalacion(const QString& r, qint64 n)
{
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    // r must end in a slash, which main appends, since the paths are made by plain joining.
    g.RutaApp = r;
    g.RutaConf = r + QStringLiteral("OMx/");
    g.CarpetaHojas = r + QStringLiteral("Hojas/");
    g.ClaveBD = Clave;
    g.CadenaConfig = CadenaModelo(r + QStringLiteral("Veltrano.MDB"), Clave);
    // An empty return counts as success; any text ends the setup before a connection is opened.
    if (!CreaCatalogoVacio(r + QStringLiteral("Veltrano.MDB"), Clave).isEmpty())
        return false;
    db::Conexion con;
    con.Open(g.CadenaConfig);
    // One transaction holds all the catalog rows, so they are not committed one by one: 6 + 5n + 1
    // inserts, or 10,007 for n = 2,000.
    con.BeginTrans();
    for (const char* s : {"INSERT INTO MAQ (MAQCLAVE) VALUES ('M1')", "INSERT INTO MAQ (MAQCLAVE) VALUES ('M2')",
                          "INSERT INTO CAR (CARCLAVE) VALUES ('C1')", "INSERT INTO FRM (FRMCLAVE) VALUES ('F1')",
                          "INSERT INTO PRO (PROCLAVE) VALUES ('PM')",
                          "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', 'C1', 1)"})
        con.Execute(QLatin1String(s));
    for (qint64 i = 1; i <= n; ++i) {
        const QString p = Codigo("P", i), f = Codigo("G", i);
        con.Execute(QStringLiteral("INSERT INTO PRO (PROCLAVE) VALUES (?)"), {p});
        con.Execute(QStringLiteral("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', ?)"), {p});
        con.Execute(QStringLiteral("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')"), {p});
        con.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE) VALUES (?)"), {f});
        con.Execute(QStringLiteral("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('PM', ?)"), {f});
    }
    con.Execute(QStringLiteral("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M2', 'PM')"));
    con.CommitTrans();
    // One sheet made, then copied for every product.
    const QString modelo = r + QStringLiteral("modelo.mdb");
    db::Conexion::CreateJetDatabase(modelo, Clave);
    {
        // The inner block ends the life of h before QFile::copy reads the model file.
        db::Conexion h;
        h.Open(CadenaModelo(modelo, Clave));
        // C1 stands in Datos and in Audit, the two tables the bare loop alters; Log has no such
        // column.
        h.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, FECHA DATETIME, C1 DOUBLE, OTRA DOUBLE)"));
        h.Execute(QStringLiteral("CREATE TABLE Log (N COUNTER, TEXTO TEXT(50))"));
        h.Execute(QStringLiteral("CREATE TABLE Audit (N COUNTER, FECHA DATETIME, C1 DOUBLE)"));
        for (int i = 0; i < 20; ++i) {
            h.Execute(QStringLiteral("INSERT INTO Datos (C1, OTRA) VALUES (?, 1)"), {25.0 + i});
            h.Execute(QStringLiteral("INSERT INTO Audit (C1) VALUES (?)"), {25.0 + i});
        }
    }
    // QFile::copy makes no folders, so the target folder has to be there before the first sheet is
    // copied.
    QDir().mkpath(g.CarpetaHojas + QStringLiteral("F1/M1"));
    for (qint64 i = 1; i <= n; ++i) {
        if (!QFile::copy(modelo, g.CarpetaHojas + QStringLiteral("F1/M1/") + Codigo("P", i) + QStringLiteral(".mdb")))
            return false;
        // For i = 1 this gives Hojas/G0001/M2 with an empty PM.mdb in it; the bare side renames
        // the folder and never opens the file.
        const QString carpeta = g.CarpetaHojas + Codigo("G", i) + QStringLiteral("/M2");
        QDir().mkpath(carpeta);
        QFile(carpeta + QStringLiteral("/PM.mdb")).open(QIODevice::WriteOnly);
    }
    return true;
}

// A code that the sides move back and forth between two values.
struct Vaiven {
    // actual is the code in force on disk, otro the one the next rename will give.
    QString actual, otro;
    // Due once after each rename: from C1/C2 it makes C2/C1, and without it the next side would
    // look for a name that is gone.
    void Cambia() { std::swap(actual, otro); }
};

} // namespace

int main(int argc, char** argv)
{
    const qint64 n = bench::TotalDeArgumentos(argc, argv, 2000);
    QCoreApplication app(argc, argv);
    // Declared before catalogo, so that the connection is destroyed first and the folder is
    // removed after it.
    QTemporaryDir dir;
    const QString r = dir.path() + u'/';
    if (!Instalacion(r, n)) {
        std::fprintf(stderr, "cannot build the installation\n");
        return 1;
    }
    EstadoGlobal& g = Globales();
    db::Conexion catalogo;
    catalogo.Open(g.CadenaConfig);
    bool fallo = false;
    // Reports a failed cascade on stderr and in fallo and lets the run go on; main then returns 1
    // in place of printing the figures.
    auto corre = [&](ClaseCambio c, Vaiven& v) {
        PeticionCambio p;
        p.clase = c;
        p.viejo = v.actual;
        p.nuevo = v.otro;
        const ResultadoCambio res = CascadaCambioClave(catalogo, p);
        if (res.estado != EstadoCambio::Hecho) {
            std::fprintf(stderr, "%s\n", qPrintable(res.mensaje));
            fallo = true;
        }
        v.Cambia();
    };

    // The sheets hold the characteristic's current code; the catalog is
    // given it again before each cascade, untimed, since the bare loop
    // moves the sheets alone.
    Vaiven car{QStringLiteral("C1"), QStringLiteral("C2")};
    // No WHERE is needed, as CAR and CXF hold one row each. After a cascade from C1 to C2 and a
    // bare pass back, the catalog still says C2 while the sheets say C1; this sets it to C1.
    auto catalogoCar = [&] {
        catalogo.Execute(QStringLiteral("UPDATE CAR SET CARCLAVE = ?"), {car.actual});
        catalogo.Execute(QStringLiteral("UPDATE CXF SET CXFCARAC = ?"), {car.actual});
    };
    bench::RegistraPar(
        "caracteristica",
        [&] {
            return bench::Lados{catalogoCar, [&] { corre(ClaseCambio::Caracteristica, car); }, {},
                                [&] {
                                    for (qint64 i = 1; i <= n; ++i) {
                                        db::Conexion h;
                                        h.Open(ConnStr(g.CarpetaHojas + QStringLiteral("F1/M1/") + Codigo("P", i)
                                                       + QStringLiteral(".mdb")));
                                        for (const char* t : {"Datos", "Audit"})
                                            h.Execute(RenombraColumnaJet(QLatin1String(t), car.actual, car.otro));
                                    }
                                    // Swapped after the last sheet: a swap inside the loop would
                                    // ask every second sheet for a column it does not have.
                                    car.Cambia();
                                }};
        },
        3, false);

    Vaiven maq{QStringLiteral("M2"), QStringLiteral("M3")};
    auto catalogoMaq = [&] {
        // The moving machine may be M2 or M3 at this point, so its row is found as the one that is
        // not M1, and its PXM row by the product.
        catalogo.Execute(QStringLiteral("UPDATE MAQ SET MAQCLAVE = ? WHERE MAQCLAVE <> 'M1'"), {maq.actual});
        catalogo.Execute(QStringLiteral("UPDATE PXM SET PXMMAQUI = ? WHERE PXMPRODU = 'PM'"), {maq.actual});
    };
    bench::RegistraPar(
        "maquina",
        [&] {
            return bench::Lados{catalogoMaq, [&] { corre(ClaseCambio::Maquina, maq); }, {},
                                [&] {
                                    for (qint64 i = 1; i <= n; ++i) {
                                        const QString f = g.CarpetaHojas + Codigo("G", i) + u'/';
                                        // f ends in a slash, so the first pass of a folder goes
                                        // from G0001/M2 to G0001/M3 and the next one back.
                                        QDir().rename(f + maq.actual, f + maq.otro);
                                    }
                                    maq.Cambia();
                                }};
        },
        9, false);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fallo)
        return 1;
    std::printf("a characteristic renamed over %lld sheets (Datos and Audit) / a bare loop opening each sheet and running "
                "the same ALTER TABLE statements, median of 3 alternated pairs: %.2f (target <= 2)\n",
                static_cast<long long>(n), bench::MedianaPar("caracteristica"));
    std::printf("a machine renamed over %lld folders / a bare loop of the same folder renames, median of 9 alternated "
                "pairs: %.2f (target <= 2)\n",
                static_cast<long long>(n), bench::MedianaPar("maquina"));
    return 0;
}
