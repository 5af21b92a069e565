// The customer's weekly compliance-indices report (tonnage step included)
// over 10 quality sheets of 100,000 rows (format CALIDAD, lines L1 to L5,
// breads PAN-A and PAN-B of the Morvel sample), week 20 of 2025, against a
// plain C++ program that runs the same period queries through the SQLite C
// API and reads the same columns. The two are timed alternately and the
// median of the pairs printed.
//
//   bench_clientes [rows per sheet]   (default 100000)

#include "bench/common/HojaBench.h"
#include "bench/common/Pares.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "core/selection/EstadoSeleccion.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "reports/Calendario.h"
#include "reports/Indices.h"
#include "tools/mksample/SampleInstallation.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kLineas[] = {"L1", "L2", "L3", "L4", "L5"};
const char* const kPanes[] = {"PAN-A", "PAN-B"};
QStringList gHojas;   // the quality sheets' files
QString gTonelaje;    // the tonnage sheet's file
vt::ContextoCliente gContexto;

void Sql(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
    sqlite3_free(err);
}

QString Fecha(double d) { return vt::vb::FormatDate(d, QStringLiteral("yyyy-mm-dd hh:nn:ss")); }

// The rows of `tabla` whose `clave` is `de` (and `filtro`), copied with `a`
// as key.
void Copia(vt::db::Conexion& con, const QString& tabla, const QString& clave, const QString& de, const QString& a,
           const QString& filtro = QString())
{
    vt::db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") + clave
                                                 + QStringLiteral(" = ?") + filtro,
                                             vt::db::CursorType::Static, vt::db::LockType::ReadOnly, {de});
    std::vector<QVariantList> filas;
    QStringList columnas, marcas;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        columnas << rs.field(i).Name();
        marcas << QStringLiteral("?");
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList v;
        for (int i = 0; i < rs.FieldCount(); ++i)
            v << (columnas[i].compare(clave, Qt::CaseInsensitive) == 0 ? QVariant(a) : rs.value(i));
        filas.push_back(v);
    }
    rs.Close();
    for (const QVariantList& v : filas)
        con.Execute(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(u',')
                        + QStringLiteral(") VALUES (") + marcas.join(u',') + u')',
                    v);
}

// Lines L3 to L5 copied from L1, each making both breads, and L2 making
// PAN-B too: ten sheets.
void Catalogo(const QString& ruta)
{
    vt::db::Conexion con;
    con.Open(vt::CadenaModelo(ruta));
    for (const char* l : {"L3", "L4", "L5"}) {
        Copia(con, QStringLiteral("MAQ"), QStringLiteral("MAQCLAVE"), QStringLiteral("L1"), QLatin1String(l));
        Copia(con, QStringLiteral("PXM"), QStringLiteral("PXMMAQUI"), QStringLiteral("L1"), QLatin1String(l));
    }
    Copia(con, QStringLiteral("PXM"), QStringLiteral("PXMMAQUI"), QStringLiteral("L1"), QStringLiteral("L2"),
          QStringLiteral(" AND PXMPRODU = 'PAN-B'"));
    con.Close();
}

// `filas` rows from 1 January 2025 to the end of week 20 (16 May): values
// around the nominal, a tenth of the seals torn, every 40th row a note and
// every 500th a "<ME>" mark on its weight.
void Llena(const QString& ruta, qint64 filas)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    Sql(db, "DELETE FROM Datos");
    Sql(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, PESO, HUMED, SELLO, PIEZAS, NOTAS, "
                       "CODIGO, CADUCI) VALUES (?, 1, 'OPER1', ?, 0, ?, ?, ?, ?, ?, 'L001', '250601')",
                       -1, &st, nullptr);
    const double desde = vt::vb::DateSerial(2025, 1, 1), hasta = vt::vb::DateSerial(2025, 5, 17);
    for (qint64 i = 0; i < filas; ++i) {
        const QByteArray f = Fecha(desde + (hasta - desde) * double(i) / double(filas)).toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        if (i % 500 == 0)
            sqlite3_bind_text(st, 2, "@PESO <ME> repetido", -1, SQLITE_STATIC);
        else if (i % 40 == 0)
            sqlite3_bind_text(st, 2, "Cambio de turno", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 2);
        sqlite3_bind_double(st, 3, 100 + double(i % 13) - 6);
        sqlite3_bind_double(st, 4, 12 + double(i % 7) * 0.4 - 1.2);
        sqlite3_bind_text(st, 5, i % 10 == 0 ? "R1" : "OK", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 6, double(i % 9));
        sqlite3_bind_double(st, 7, 20);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Sql(db, "COMMIT");
    sqlite3_close(db);
}

// A tonnage row a day over the same days.
void LlenaTonelaje(const QString& ruta)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    Sql(db, "DELETE FROM Datos");
    Sql(db, "BEGIN");
    for (int d = 0; d < 137; ++d)
        Sql(db, QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, TFAMA, TFAMB) VALUES ('%1', 1, 'OPER1', 0, 12, 5)")
                    .arg(Fecha(vt::vb::DateSerial(2025, 1, 1) + d + 0.5))
                    .toUtf8());
    Sql(db, "COMMIT");
    sqlite3_close(db);
}

bool Prepara(const QTemporaryDir& dir, qint64 filas)
{
    using namespace vt;
    if (!sample::WriteInstallation(dir.path(), QStringLiteral(VT_BINARY_DIR "/OMx"), QStringLiteral("~~")).isEmpty()
        || !sample::WriteMorvel(dir.path()).isEmpty())
        return false;
    const QString tutorial = dir.path() + QStringLiteral("/Tutorial/");
    Catalogo(tutorial + QStringLiteral("Veltrano.MDB"));
    const QString modelo = files::resolve(tutorial + QStringLiteral("CALIDAD/L1/PAN-A.MDB"));
    for (const char* l : kLineas)
        for (const char* p : kPanes) {
            const QString ruta = tutorial + QStringLiteral("CALIDAD/%1/%2.MDB").arg(QLatin1String(l), QLatin1String(p));
            const QString hallada = files::resolve(ruta);
            if (!QFile::exists(hallada)) {
                QDir().mkpath(QFileInfo(ruta).absolutePath());
                QFile::copy(modelo, ruta);
            }
            gHojas << files::resolve(ruta);
        }
    for (const QString& h : gHojas)
        Llena(h, filas);
    gTonelaje = files::resolve(tutorial + QStringLiteral("TONELAJE/TONELAJE/TONELAJE.MDB"));
    LlenaTonelaje(gTonelaje);
    qputenv("VELTRANO_HOME", dir.path().toUtf8());
    InitProgramFolders();
    if (!InitIdioma().ok() || !GPConfLee())
        return false;
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.CadenaConfig = ConnStr(tutorial + QStringLiteral("Veltrano.MDB"));
    g.CarpetaJet = g.CarpetaHojas = tutorial;
    g.IdiomaActual = 1;
    g.MensaBox = [](const QString&, ui::Icon, double) {};
    if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
        return false;
    AnchosCampos();
    Parametros().ParamGrafica.NIdi = 1;
    const ResultadoRol r = RolSemanas(QStringLiteral("2025"), QStringLiteral("20"));
    if (!r.encontrado)
        return false;
    gContexto = ContextoClientePrograma(QStringLiteral("RIndices"), QStringLiteral("Indices de Cumplimiento"), true, r.previo);
    gContexto.semana = QStringLiteral("20");
    EstadoSeleccion& s = Seleccion();
    s.SelFormatos.asigna({QStringLiteral("CALIDAD")});
    s.SelMaquinas.asigna({"L1", "L2", "L3", "L4", "L5"});
    s.SelProductos.asigna({"PAN-A", "PAN-B"});
    return true;
}

void Informe()
{
    // Any box the run raises is recorded and closed, never waited for.
    vt::ui::ScriptedUi ui;
    const vt::TonelajeIndices t = vt::TonelajeIndicesProc(gContexto);
    const vt::ResultadoCliente r = vt::HabiliProc(gContexto, t);
    if (!r.escrito || !ui.shown().isEmpty()) {
        std::fprintf(stderr, "the report was not written cleanly (%d boxes)\n", int(ui.shown().size()));
        std::exit(1);
    }
}

// The plain program: each sheet's period queries, every column read.
void Plano()
{
    double control = 0;
    const auto periodos = [&](const QString& ruta, const char* columnas, int leidas) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QByteArray("SELECT ") + columnas
                               + " FROM Datos WHERE (Fecha >= ?) AND (Fecha <= ?) ORDER BY Fecha,N";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        for (int p = 1; p <= 5; ++p) {
            const QByteArray a = Fecha(gContexto.desde[std::size_t(p)]).toUtf8();
            const QByteArray b = Fecha(gContexto.hasta[std::size_t(p)]).toUtf8();
            sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < leidas; ++c)
                    control += sqlite3_column_type(st, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(st, c))
                                                                         : sqlite3_column_double(st, c);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    periodos(gTonelaje, "*", 8);
    for (const QString& h : gHojas)
        periodos(h, "N,Fecha,Turno,Operador,Bitacora,Flags,PESO,HUMED,SELLO,PIEZAS,NOTAS,CODIGO,CADUCI", 13);
    benchmark::DoNotOptimize(control);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const qint64 filas = vt::bench::TotalDeArgumentos(argc, argv, 100000);
    QTemporaryDir dir;
    if (!Prepara(dir, filas)) {
        std::fprintf(stderr, "the Morvel installation could not be made\n");
        return 1;
    }
    vt::bench::RegistraPar(
        "indices", [] { return vt::bench::Lados{{}, Informe, {}, Plano}; }, 5, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("weekly compliance-indices report over %d sheets of %lld rows vs plain SQLite period queries: %.2f "
                "(target <= 2)\n",
                int(gHojas.size()), static_cast<long long>(filas), vt::bench::MedianaPar("indices"));
    return 0;
}
