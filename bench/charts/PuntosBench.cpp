// Speed of the point tools and the alarm message of the variables chart:
// - composing the alarm message of the last point of a chart of 1,000,000
//   values against one of 10,000 values (subgroups of 5, from the cached
//   rows and their index of values);
// - a filter-tool drop on a window of 200,000 individuals over a real
//   sheet, to the redrawn chart, against a double-click redraw.
// Part of bench_charts.
#include "charts/AlarmaGrafica.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/GrVar.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

using namespace vt;

namespace {

struct Datos {
    FilasCarta filas;
    std::vector<qsizetype> conValor;
};
std::map<int, Datos> gDatos;

const Datos& DatosDe(int valores)
{
    auto it = gDatos.find(valores);
    if (it != gDatos.end())
        return it->second;
    Globales().IdiomaActual = 2;  // the record lines' dates
    Datos d;
    std::mt19937 gen(17);
    std::normal_distribution<double> normal(10, 1);
    for (int i = 1; i <= valores; ++i)
        d.filas.agrega(i, 46023 + i / 1440.0, i % 97 == 0 ? std::nullopt : std::optional<double>(normal(gen)),
                       i % 50 == 0 ? QStringLiteral("@DIAM (checked) *DIAM") : QString(), 1, QStringLiteral("ana"));
    d.conValor = PosicionesConValor(d.filas);
    return gDatos.emplace(valores, std::move(d)).first->second;
}

void BM_MensajeUltimo(benchmark::State& state)
{
    const Datos& d = DatosDe(int(state.range(0)));
    EntradaAlarma e;
    e.ventana = VentanaAlarma::GrVar;
    e.filas = &d.filas;
    e.conValor = &d.conValor;
    e.n = 5;
    e.punto = qint32(d.conValor.size() / 5);
    e.columna = QStringLiteral("DIAM");
    e.descripcion = QStringLiteral("Diameter");
    e.palabras = {BanderasAlarma::SobreLimite | BanderasAlarma::TendenciaSube, BanderasAlarma::ZonaExterior, 0};
    e.texto = [](int, int) { return QStringLiteral("text"); };
    for (auto _ : state) {
        const MensajeAlarma m = ComponeAlarma(e);
        benchmark::DoNotOptimize(m.Mensaje.size());
    }
}

std::unique_ptr<QTemporaryDir> gDir;
GrVar* gVentana = nullptr;
qint32 gSiguiente = 100;

GrVar& Ventana()
{
    if (gVentana)
        return *gVentana;
    gDir = std::make_unique<QTemporaryDir>();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    const QString conf = gDir->filePath(QStringLiteral("OMx/"));
    QDir().mkpath(conf);
    g.RutaConf = conf;
    g.IdiomaActual = 2;
    CreaVltrWork(gDir->filePath(QStringLiteral("VLTRWORK.MDB")));
    g.CadenaTrabajo = ConnStr(gDir->filePath(QStringLiteral("VLTRWORK.MDB")));
    const QString hoja = gDir->filePath(QStringLiteral("hoja.mdb"));
    g.CadenaDatos = ConnStr(hoja);
    g.TablaDatos = QStringLiteral("Datos");
    QFile colores(conf + QStringLiteral("ColoresV.OMX"));
    if (colores.open(QIODevice::WriteOnly)) {
        for (int r = 1; r <= 20; ++r)
            colores.write(RegistroColorBytes(-30, ColoresGraficaIniciales()));
        colores.close();
    }
    QFile plantilla(conf + QStringLiteral("VLTRHEAD.RTF"));
    if (plantilla.open(QIODevice::WriteOnly)) {
        plantilla.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\plain\\f0\\fs22 @TITUL\\par\r\n}\r\n");
        plantilla.close();
    }
    for (int i = 1; i <= 14; ++i)
        g.DerechosUsuario.derecho[size_t(i)] = i != 9;
    db::Conexion::CreateJetDatabase(hoja);
    db::Conexion con;
    con.Open(ConnStr(hoja));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                               "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DIAM DOUBLE)"));
    con.BeginTrans();
    const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 1; i <= 200000; ++i)
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, DIAM) VALUES (?, 1, 'ana', ?)"),
                    {inicio.addSecs(qint64(i) * 60), 10 + (i * 37 % 11) / 10.0});
    con.CommitTrans();
    con.Close();
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.FechaDesde = vb::ToDate(QDate(2025, 12, 1));
    p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
    p.CCpk = QStringLiteral("CP");
    p.PxGr = 0;
    p.IndiceGrafica = 1;
    g.Caracteristicas = ArregloCaracteristicas(2);
    RegCaracteristica& c = g.Caracteristicas[1];
    c.ClaveCar = QStringLiteral("DIAM");
    c.Indice = 1;
    c.TipoAnalisis = QStringLiteral("V");
    c.TamSubgrupo = 1;
    c.Etapa = QStringLiteral("H");
    c.Decimales = 2;
    c.LadosLimite = QStringLiteral("B");
    g.HistEspecificaciones.reset(1);
    RegEspecificacion r;
    r.FechaVigor = 1;
    r.InfE = 5, r.MedE = 10, r.SupE = 15;
    r.InfN = 8, r.MedN = 10, r.SupN = 12;
    g.HistEspecificaciones.agrega(1, r);
    RegistraGrVar();
    gVentana = static_cast<GrVar*>(CreaVentana(1));
    gVentana->ColAbs = 1;
    gVentana->resize(1000, 700);
    gVentana->show();
    gVentana->Dibuja(Motivo::DobleClic);
    return *gVentana;
}

// The page x of point k's centre in a chart of one stage.
double XDe(const GrVar& v, qint32 k)
{
    const TablaEtapas& t = v.Etapas();
    const double w = double(t.XFinEtapa[1] - t.XIniEtapa[1]) / (t.PuntoFinEtapa[1] + t.HolguraEtapa[1] - t.PuntoIniEtapa[1] + 1);
    return t.XIniEtapa[1] + (k - t.PuntoIniEtapa[1] + 0.5) * w;
}

void BM_SueltaFiltro(benchmark::State& state)
{
    GrVar& v = Ventana();
    for (auto _ : state) {
        v.G1_DragDrop(Herramienta::Filtrar, XDe(v, gSiguiente), 300);
        gSiguiente += 997;
    }
}

void BM_DobleClic(benchmark::State& state)
{
    GrVar& v = Ventana();
    for (auto _ : state)
        v.G1_DblClick();
}

} // namespace

void vt::bench::RegistraPuntos()
{
    benchmark::RegisterBenchmark("Puntos/message/1000000", BM_MensajeUltimo)->Arg(1000000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Puntos/message/10000", BM_MensajeUltimo)->Arg(10000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Puntos/filterdrop", BM_SueltaFiltro)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("Puntos/doubleclick", BM_DobleClic)->Unit(benchmark::kMillisecond)->MinTime(2);
}

void vt::bench::InformaPuntos(const Recorder& rec)
{
    const double grande = rec.at("Puntos/message/1000000/1000000");
    const double chica = rec.at("Puntos/message/10000/10000");
    std::printf("alarm message of the last point: 1000000-value chart / 10000-value chart: %.3f (target <= 2)\n",
                chica > 0 ? grande / chica : 0);
    const double suelta = rec.at("Puntos/filterdrop/min_time:2.000");
    const double dobleClic = rec.at("Puntos/doubleclick/min_time:2.000");
    std::printf("filter drop on 200000 points: redrawn chart / double-click redraw: %.3f (target <= 1.5)\n",
                dobleClic > 0 ? suelta / dobleClic : 0);
    delete gVentana;
    gVentana = nullptr;
    gDir.reset();
}
