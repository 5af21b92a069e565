// Speed of the three-way and collective X-R charts:
// - the three-way chart's computation over 1,000,000 values (200,000
//   subgroups of 5, run rule 1 on) against the variables chart's plain
//   single pass (VarPasadaXR; the figure times both in turn and is the
//   median of the pairs), also on one thread (no target), and its redraw (a repaint of the chart drawn
//   before, as a resize or a focus asks) into a 1280 x 960 picture on
//   1,000,000 values against one on 10,000; the first drawing after a
//   computation is printed beside it;
// - the redraw of 25 collective panels ("XRCOL") over 1,000,000 rows
//   against one over 10,000 rows (every panel charts the same computed
//   column: the drawing does not depend on which column it is);
// - the whole drawing of the stratified chart ("XREST", 25 operators,
//   rows read from a sheet file) over 250,000 rows against 25,000 rows.

#include "ChartsBench.h"

#include "charts/CartaColectiva.h"
#include "charts/CartaTresVias.h"
#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "charts/forms/GrVarCol.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/Paralelo.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Conexion.h"
#include "platform/draw/Target.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

const FilasCarta& Filas(int valores)
{
    return bench::FilasNormales(valores, 17);
}

ParamGraficaT Ajustes()
{
    ParamGraficaT p;
    p.CCpk = QStringLiteral("CP");
    p.Alrm = QStringLiteral("S");
    p.Bita = QStringLiteral("N");
    p.Limi = QStringLiteral("N");
    p.AlarmaReinicia = 0;
    for (int g = 1; g <= 4; ++g)
        for (int regla = 1; regla <= 12; ++regla)
            p.ReglasActivas[GrupoReglas::Indice(g, regla)] = regla == 1 ? 1 : 0;
    return p;
}

ParametrosTresVias TresVias(const FilasCarta& f)
{
    ParametrosTresVias pt;
    pt.n = 5;
    pt.columna = kCol;
    pt.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    pt.ultimoRenglon = f.N.back();
    pt.param = Ajustes();
    pt.lsl = 6;
    pt.usl = 14;
    pt.puntos.especEn = [](double) { return std::array<double, 2>{14, 6}; };
    // As the window gives its history's dates: these limits never change.
    pt.puntos.cambiosEspec = std::vector<double>();
    pt.puntos.etiqueta = [](qsizetype, qint32 j) { return QString::number(j); };
    return pt;
}

struct Lienzo {
    draw::ImageTarget img{1280, 960};
    Lienzo()
    {
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        Graficas().DestinoGrafico = &img;
    }
    ~Lienzo() { Graficas().DestinoGrafico = nullptr; }
};

// One three-way computation; as the window does, each reading computes
// into the previous drawing's result.
bench::Pasada PasadaTresVias()
{
    const FilasCarta& f = Filas(1000000);
    auto r = std::make_shared<ResultadoTresVias>();
    return [&f, pt = TresVias(f), r] {
        CalculaTresVias(f, pt, *r);
        benchmark::DoNotOptimize(r->capacidad.Cpk);
    };
}

// hilos 1: the same computation on one thread, printed beside the figure.
void BM_TresViasCalculo(benchmark::State& state, int hilos)
{
    const bench::Pasada p = PasadaTresVias();
    FijaHilosCalculo(hilos);
    bench::Corre(state, p);
    FijaHilosCalculo(0);
}

// A redraw repaints a chart drawn before (its lines kept); `primero`: the
// first drawing after each computation instead.
void BM_TresViasRedibujo(benchmark::State& state, int valores, bool primero)
{
    const FilasCarta& f = Filas(valores);
    const ParametrosTresVias pt = TresVias(f);
    ResultadoTresVias r = CalculaTresVias(f, pt);
    Lienzo lz;
    OpcionesTresVias od;
    od.param = pt.param;
    od.texto = [](int item) { return QString::number(item); };
    od.etiqueta = pt.puntos.etiqueta;
    qint16 tics = 1;
    od.tics = &tics;
    PreparePicture(lz.img);
    DibujaTresVias(r, od);
    for (auto _ : state) {
        if (primero)
            r.trazos.clear();
        PreparePicture(lz.img);
        DibujaTresVias(r, od);
    }
}

void BM_ColectivaRedibujo(benchmark::State& state, int filas, bool primero)
{
    const FilasCarta& f = Filas(filas);
    RegCaracteristica c;
    c.ClaveCar = kCol;
    c.TipoAnalisis = QStringLiteral("V");
    c.TamSubgrupo = 5;
    c.Etapa = QStringLiteral("H");
    HistEspecificacionesT h;
    h.reset(1);
    ParametrosCarta pc = ParametrosPanel(c, 1, h, Ajustes(), f.N.back(), 0);
    pc.puntos.etiqueta = [](qsizetype, qint32 j) { return QString::number(j); };
    ResultadoCarta r = CalculaCarta(f, pc);
    Lienzo lz;
    const Grilla g = CalcDivis(25, {});
    OpcionesPanel op;
    op.filas = g.filas;
    op.titulo = kCol;
    op.param = pc.param;
    op.etiqueta = pc.puntos.etiqueta;
    // Each panel keeps its own lines, as the window's panels do.
    std::vector<TrazosSerie> trazos(25);
    const auto dibuja = [&] {
        PreparePicture(lz.img);
        for (int k = 1; k <= 25; ++k) {
            op.rect = PanelCaracteristica(k, g, 77, false);
            op.trazos = &trazos[size_t(k - 1)];
            if (primero)
                op.trazos->clear();
            DibujaPanel(r, op);
        }
    };
    dibuja();
    for (auto _ : state)
        dibuja();
}

// The stratified window over a sheet of `filas` rows and 25 operators.
struct Estratos {
    QTemporaryDir dir;
    std::unique_ptr<ui::ScriptedUi> respuestas = std::make_unique<ui::ScriptedUi>();
    GrVarCol* v = nullptr;
    explicit Estratos(int filas)
    {
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        const QString trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        CreaVltrWork(trabajo);
        g.CadenaTrabajo = ConnStr(trabajo);
        const QString hoja = dir.filePath(QStringLiteral("hoja.mdb"));
        db::Conexion::CreateJetDatabase(hoja);
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                                   "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DIAM DOUBLE)"));
        // The index every data sheet is made with (sheet/HojaDatos).
        con.Execute(QStringLiteral("CREATE INDEX FECHA_N ON Datos (FECHA, N)"));
        con.BeginTrans();
        const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 1; i <= filas; ++i)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM) VALUES (?, 1, ?, ?)"),
                        {inicio.addSecs(i * 10), QStringLiteral("OP%1").arg((i / 5) % 25, 2, 10, QLatin1Char('0')),
                         10 + (i * 37 % 11) / 10.0});
        con.CommitTrans();
        con.Close();
        g.CadenaDatos = ConnStr(hoja);
        g.TablaDatos = QStringLiteral("Datos");
        g.Caracteristicas = ArregloCaracteristicas(2);
        RegCaracteristica& c = g.Caracteristicas[1];
        c.ClaveCar = kCol;
        c.TipoAnalisis = QStringLiteral("V");
        c.TamSubgrupo = 5;
        c.Etapa = QStringLiteral("H");
        c.LadosLimite = QStringLiteral("B");
        g.HistEspecificaciones.reset(1);
        Seleccion().CaractSelec = CamposSeleccion(g.Caracteristicas, QString());
        ParamGraficaT& p = Parametros().ParamGrafica;
        p = Ajustes();
        p.FechaDesde = vb::ToDate(QDate(2025, 12, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.CStrat = QStringLiteral("OPERADOR");
        p.PxGr = 0;
        p.AlarmaUltimoPunto = 0;
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        v = new GrVarCol();
        v->TipGra = QStringLiteral("XREST");
        v->ColAbs = 1;
        v->resize(800, 600);
        v->Form_Load();
    }
    ~Estratos() { delete v; }
};

void BM_Estratos(benchmark::State& state, int filas)
{
    Estratos e(filas);
    for (auto _ : state) {
        e.v->Dibuja(Motivo::Opciones);
        if (e.v->Paneles.size() != 25)
            state.SkipWithError("not 25 strata");
    }
}

} // namespace

void vt::bench::RegistraColectiva()
{
    benchmark::RegisterBenchmark("TresViasCalculo", BM_TresViasCalculo, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TresViasCalculoUnHilo", BM_TresViasCalculo, 1)->Unit(benchmark::kMillisecond);
    // The figure against the single pass, both sides in turn.
    bench::RegistraPar("TresVias", [] { return std::pair{PasadaTresVias(), bench::PasadaVariables(5)}; });
    for (int v : {1000000, 10000}) {
        benchmark::RegisterBenchmark(("TresViasRedibujo/" + std::to_string(v)).c_str(), BM_TresViasRedibujo, v,
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TresViasPrimerDibujo/" + std::to_string(v)).c_str(), BM_TresViasRedibujo, v,
                                     true)
            ->Unit(benchmark::kMillisecond);
    }
    for (int v : {1000000, 10000}) {
        benchmark::RegisterBenchmark(("ColectivaRedibujo/" + std::to_string(v)).c_str(), BM_ColectivaRedibujo, v,
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ColectivaPrimerDibujo/" + std::to_string(v)).c_str(), BM_ColectivaRedibujo,
                                     v, true)
            ->Unit(benchmark::kMillisecond);
    }
    for (int v : {250000, 25000})
        benchmark::RegisterBenchmark(("Estratos/" + std::to_string(v)).c_str(), BM_Estratos, v)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
}

void vt::bench::InformaColectiva(const Recorder& rec)
{
    const auto cociente = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double calc = rec.at("TresViasCalculo"), pasada = rec.at("VarPasadaXR");
    std::printf("three-way computation of 1,000,000 values: %.1f ms\n", calc * 1e3);
    std::printf("three-way computation / single pass: %.2f (target <= 3)\n", bench::MedianaPar("TresVias"));
    const double unHilo = rec.at("TresViasCalculoUnHilo");
    std::printf("three-way computation on one thread: %.1f ms\n", unHilo * 1e3);
    std::printf("three-way computation on one thread / single pass: %.2f\n", cociente(unHilo, pasada));
    std::printf("three-way redraw on 1,000,000 values / on 10,000 values: %.2f (target <= 2)\n",
                cociente(rec.at("TresViasRedibujo/1000000"), rec.at("TresViasRedibujo/10000")));
    std::printf("three-way first drawing after computing, 1,000,000 values: %.1f ms (10,000: %.1f ms)\n",
                rec.at("TresViasPrimerDibujo/1000000") * 1e3, rec.at("TresViasPrimerDibujo/10000") * 1e3);
    std::printf("XRCOL 25 panels redraw on 1,000,000 rows / on 10,000 rows: %.2f (target <= 2)\n",
                cociente(rec.at("ColectivaRedibujo/1000000"), rec.at("ColectivaRedibujo/10000")));
    std::printf("XRCOL 25 panels first drawing after computing, 1,000,000 rows: %.1f ms (10,000: %.1f ms)\n",
                rec.at("ColectivaPrimerDibujo/1000000") * 1e3, rec.at("ColectivaPrimerDibujo/10000") * 1e3);
    std::printf("XREST 25 strata drawing over 250,000 rows: %.1f ms\n", rec.at("Estratos/250000/iterations:3") * 1e3);
    std::printf("XREST 25 strata time on 250,000 rows / on 25,000 rows: %.2f (target <= 12)\n",
                cociente(rec.at("Estratos/250000/iterations:3"), rec.at("Estratos/25000/iterations:3")));
}
