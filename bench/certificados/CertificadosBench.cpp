// bench_certificados: a text certificate over 1,000,000 rows of 10
// characteristics (the statistics of every characteristic, then the body
// with one line repeated for every row, written to a file) against the
// capability routine alone over the same recordset for the same
// characteristics; and a workbook certificate, a template of 50 names of
// which one VR_ over 100,000 rows, filled, protected and saved, against the
// workbook layer writing the same cells and saving alone. Each ratio is the
// median of pairs timed in turn, so that a loaded machine moves both sides
// alike; and the quality letter's counts over 1,000,000 rows of 10
// characteristics (each value judged by the limits in force at its row's
// date) against a bare loop reading the same columns. The text
// certificate's row count may be given as the first argument;
// --benchmark_filter=Par/libro (Par/carta, Par/certificado) runs one.

#include "bench/common/HojaBench.h"
#include "bench/common/HojaSintetica.h"
#include "bench/common/Pares.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Dates.h"
#include "reports/Certificado.h"
#include "reports/CertificadoLibro.h"
#include "reports/CartaCalidad.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/xlsx/Workbook.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vt;

constexpr int kCar = 10;
qint64 gFilas = 1000000;

// The benches' synthetic sheet of `filas` rows and kCar characteristics.
void HojaDeCaracteristicas(bench::HojaSintetica& h, qint64 filas)
{
    bench::FormaHojaSintetica forma;
    forma.caracteristicas = kCar;
    forma.filas = filas;
    bench::LlenaHojaSintetica(h, forma);
}

struct Datos : bench::HojaSintetica {
    QStringList plantilla;
    CabeceraCertificado cabecera;
};

Datos& D()
{
    static Datos* d = [] {
        auto* x = new Datos;
        // The normal table of the fractions, as the build writes it.
        Globales().RutaConf = QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx/");
        HojaDeCaracteristicas(*x, gFilas);
        for (int c = 1; c <= kCar; ++c)
            x->car[c].AnchoColumna = 9;
        x->plantilla = QStringList{QStringLiteral("1"), QStringLiteral("Cliente"), QStringLiteral("Cliente: &01"),
                                   QStringLiteral("Producto @CP  Usuario @CU")};
        for (int c = 1; c <= kCar; ++c)
            x->plantilla << QStringLiteral("@CC%1 @AV%1    @SD%1    @CK%1    @ND%1    ").arg(c, 2, 10, QLatin1Char('0'));
        x->plantilla << QStringLiteral("[REPEAT") << (qEnvironmentVariableIsSet("CERT_LINEA") ? qEnvironmentVariable("CERT_LINEA") : QStringLiteral("@-4 @-3       @-2      @01      @02      @03      "));
        x->cabecera = LeeCabeceraCertificado(x->plantilla);
        return x;
    }();
    return *d;
}

void Certificado()
{
    Datos& d = D();
    ContextoCertificado ctx;
    ctx.car = &d.car;
    ctx.num = kCar;
    ctx.stats = EstadisticasCertificado(d.rs, d.car, kCar, d.hist, vb::DateSerial(2026, 1, 1));
    ctx.esSup.assign(kCar + 1, 25.2);
    ctx.esInf.assign(kCar + 1, 24.9);
    ctx.cabecera = {{QStringLiteral("CP"), QStringLiteral("EJE-100")}, {QStringLiteral("CU"), QStringLiteral("ADMIN")}};
    ctx.valores = {QStringLiteral("Morvel")};
    ctx.rows = &d.rs;
    QFile f(d.dir.filePath(QStringLiteral("certificado.htm")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray bloque;
    d.rs.MoveFirst();
    const ResultadoCertificado r = ProcesaCuerpo(d.plantilla, d.cabecera.inicioCuerpo, ctx, [&](const QString& l) {
        bloque += cp1252::encode(l);
        bloque += "\r\n";
        if (bloque.size() > (1 << 16)) {
            f.write(bloque);
            bloque.clear();
        }
    });
    f.write(bloque);
    f.close();
    if (r.error || r.lineas != gFilas + 2 + kCar)
        std::abort();
}

void Capacidad()
{
    Datos& d = D();
    for (int c = 1; c <= kCar; ++c) {
        IndicesCap e;
        IndicesCapacidad(d.rs, d.car[c].ClaveCar, QStringLiteral("B"), 25.2, 25.05, 24.9, 5, e);
        benchmark::DoNotOptimize(e.Cpk);
    }
}



// The workbook certificate ------------------------------------------------

constexpr qint64 kFilasLibro = 100000;

struct DatosLibro : bench::HojaSintetica {
    DatosCertificadoLibro d;
    QString plantilla, salida;
    std::vector<double> valores;   // the VR_ column, for the layer alone
    // Every name's cell and number but the VR_ column's.
    std::vector<std::pair<xlsx::Area, double>> celdas;
};

bench::Lados Libro()
{
    auto x = std::make_shared<DatosLibro>();
    HojaDeCaracteristicas(*x, kFilasLibro);
    DatosCertificadoLibro& d = x->d;
    d.car = &x->car;
    d.num = kCar;
    d.stats.resize(kCar + 1);
    for (int c = 1; c <= kCar; ++c) {
        IndicesCap& e = d.stats[std::size_t(c)];
        e.count = double(kFilasLibro), e.mean = 25.05 + c / 1000.0, e.sdN = e.sdN1 = 0.029, e.Cpk = 1.3 + c / 10.0;
        e.min = 25, e.max = 25.1;
    }
    d.sup.assign(kCar + 1, 25.2);
    d.nom.assign(kCar + 1, 25.05);
    d.inf.assign(kCar + 1, 24.9);
    d.rows = &x->rs;
    d.ccpk = QStringLiteral("PP");
    // 50 names: the VR_ column, then five statistics of every
    // characteristic (49 of them), each in a cell of its own.
    xlsx::Workbook t = xlsx::Workbook::create({QStringLiteral("Cert"), QStringLiteral("Valores")});
    t.addName({QStringLiteral("VR_C1"), -1, QStringLiteral("Valores!$A$1"), false});
    const char* const prefijos[] = {"AV_", "SD_", "CK_", "MI_", "MA_"};
    int k = 0;
    for (int c = 1; c <= kCar && k < 49; ++c)
        for (const char* p : prefijos) {
            if (k == 49)
                break;
            const xlsx::Area a{QStringLiteral("Cert"), k + 1, 2, k + 1, 2};
            t.addName({QLatin1String(p) + x->car[c].ClaveCar, -1, QStringLiteral("Cert!$B$%1").arg(k + 1), false});
            x->celdas.push_back({a, *ValorEstadistico(QLatin1String(p), d.stats[std::size_t(c)], 25.2, 25.05, 24.9, d.ccpk)});
            ++k;
        }
    x->plantilla = x->dir.filePath(QStringLiteral("plantilla.xlsx"));
    x->salida = x->dir.filePath(QStringLiteral("lleno.xlsx"));
    t.save(x->plantilla);
    const int c1 = 4;   // the field of C1
    for (x->rs.MoveFirst(); !x->rs.Eof(); x->rs.MoveNext()) {
        double v = 0;
        x->rs.number(c1, &v);
        x->valores.push_back(v);
    }
    bench::Lados l;
    l.a = [x] {
        ui::ScriptedUi ui;
        LlenadoLibro f(QStringLiteral("Certifi!CertiProcExcel."));
        if (!f.Abre(x->plantilla))
            std::abort();
        LlenaCertificadoLibro(f, x->d);
        f.ProtegeHojas(QStringLiteral("clave"));
        if (f.termina || !f.Guarda(x->salida) || !ui.shown().isEmpty())
            std::abort();
    };
    l.b = [x] {
        xlsx::Workbook w = xlsx::Workbook::open(x->plantilla);
        for (std::size_t i = 0; i < x->valores.size(); ++i)
            w.setNumber(1, int(i) + 1, 1, x->valores[i]);
        for (const auto& [a, v] : x->celdas)
            w.setNumber(0, a.row1, a.col1, v);
        for (int h = 0; h < 2; ++h)
            w.protectSheet(h, QStringLiteral("clave"), {true, 100000});
        w.save(x->salida);
    };
    return l;
}

// The quality letter's counts ---------------------------------------------

constexpr qint64 kFilasCarta = 1000000;

struct DatosCarta : bench::HojaSintetica {
    std::vector<int> elegidas;
};

db::Recordset FilasCarta(DatosCarta& x)
{
    return x.con.OpenRecordset(QStringLiteral("Select * from Datos order by N"), db::CursorType::ForwardOnly,
                               db::LockType::ReadOnly);
}

bench::Lados Carta()
{
    auto x = std::make_shared<DatosCarta>();
    HojaDeCaracteristicas(*x, kFilasCarta);
    // Each pass opens its rows forward only.
    x->rs.Close();
    x->hist.reset(kCar);
    for (int c = 1; c <= kCar; ++c) {
        x->elegidas.push_back(c);
        // Three history rows; the limits change once within the rows' dates.
        for (const int dia : {20, 5, -400}) {
            RegEspecificacion e;
            e.FechaVigor = vb::DateSerial(2025, 1, 1) + dia;
            e.InfE = 25.0 + dia / 10000.0, e.SupE = 25.09;
            x->hist.agrega(c, e);
        }
    }
    bench::Lados l;
    l.a = [x] {
        db::Recordset rs = FilasCarta(*x);
        std::vector<CuentaCarta> n;
        CuentaHojaCarta(rs, x->car, x->elegidas, x->hist, true, n);
        if (n[1].medidas != double(kFilasCarta))
            std::abort();
        benchmark::DoNotOptimize(n[kCar].rechazos);
    };
    l.b = [x] {
        db::Recordset rs = FilasCarta(*x);
        double suma = 0, cuando = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            rs.dateSerial(1, &cuando);
            for (int c = 1; c <= kCar; ++c) {
                double v = 0;
                if (rs.number(3 + c, &v))
                    suma += v;
            }
        }
        benchmark::DoNotOptimize(suma + cuando);
    };
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gFilas = bench::TotalDeArgumentos(argc, argv, gFilas);
    // The sheet is made when the pair starts, outside its timed passes.
    bench::RegistraPar("certificado", [] { D(); return bench::Lados{{}, Certificado, {}, Capacidad}; }, 7, false);
    bench::RegistraPar("libro", Libro, 7, true);
    bench::RegistraPar("carta", Carta, 7, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double carga[3] = {0, 0, 0};
    if (getloadavg(carga, 3) < 1)
        carga[0] = -1;
    if (const double r = bench::MedianaPar("certificado"); r > 0)
        std::printf("\ntext certificate over %lld rows of %d characteristics with one repeated line / "
                    "IndicesCapacidad alone: %.2f (target <= 2) (load average %.1f)\n",
                    static_cast<long long>(gFilas), kCar, r, carga[0]);
    if (const double r = bench::MedianaPar("libro"); r > 0)
        std::printf("\nworkbook certificate of 50 names with a VR_ of %lld rows, filled, protected and saved / "
                    "the workbook layer writing the same cells and saving alone: %.2f (target <= 1.5) "
                    "(load average %.1f)\n",
                    static_cast<long long>(kFilasLibro), r, carga[0]);
    if (const double r = bench::MedianaPar("carta"); r > 0)
        std::printf("\nquality letter counts over %lld rows of %d characteristics / a bare recordset loop reading "
                    "the same columns: %.2f (target <= 1.5) (load average %.1f)\n",
                    static_cast<long long>(kFilasCarta), kCar, r, carga[0]);
    return 0;
}
