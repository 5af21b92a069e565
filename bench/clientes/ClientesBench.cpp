// The customer's reports on the Morvel sample, each against the plain
// program a careful engineer would write for the same I/O, the two timed
// alternately and the median of the pairs printed:
// - the weekly compliance-indices report (tonnage step included) over 10
//   quality sheets of 100,000 rows (format CALIDAD, lines L1 to L5, breads
//   PAN-A and PAN-B), week 20 of 2025, against the same period queries run
//   through the SQLite C API reading the same columns;
// - the capability compliance over one sheet of 1,000,000 rows of 10
//   characteristics (format CAPAC on L1 and PAN-A) against a loop reading
//   the same values from the recordset into core's AcumuladorCapacidad;
// - writing 10,000 MR5 rows against a plain SQLite insert loop in one
//   transaction (a speed ratio: the plain loop's time over the writer's);
// - the pallet listing over the 10 quality sheets (1,000,000 rows in all)
//   against std::sort of the same lines with the same comparison.
//
//   bench_clientes [rows per quality sheet]   (default 100000; the
//   capability sheet holds ten times as many)

#include "bench/common/HojaBench.h"
#include "bench/common/InformeMuestra.h"
#include "bench/common/Pares.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "reports/Calendario.h"
#include "reports/CumplimientoCliente.h"
#include "reports/Indices.h"
#include "reports/Tarimas.h"
#include "core/stats/Estadistica.h"
#include "platform/db/DbTypes.h"
#include "sheet/HojasMuestra.h"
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
constexpr int kCaracteristicas = 10;
QStringList gHojas;   // the quality sheets' files
QString gTonelaje;    // the tonnage sheet's file
QString gCapac;       // the capability sheet's file
vt::ContextoCliente gContexto;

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
    // The capability format: C1 to C10, each set up as the weight is (kind
    // V, both sides, critical, its limits narrowed on 6 January 2016), on
    // the white bread.
    Copia(con, QStringLiteral("FRM"), QStringLiteral("FRMCLAVE"), QStringLiteral("CALIDAD"), QStringLiteral("CAPAC"));
    Copia(con, QStringLiteral("FXP"), QStringLiteral("FXPFORMA"), QStringLiteral("CALIDAD"), QStringLiteral("CAPAC"),
          QStringLiteral(" AND FXPPRODU = 'PAN-A'"));
    for (int c = 1; c <= kCaracteristicas; ++c) {
        const QString clave = QStringLiteral("C%1").arg(c);
        for (const char* t : {"CAR", "CXP", "ESP"}) {
            const QString tabla = QLatin1String(t);
            Copia(con, tabla, tabla == QLatin1String("CAR") ? QStringLiteral("CARCLAVE") : tabla + QStringLiteral("CARAC"),
                  QStringLiteral("PESO"), clave);
        }
        con.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO, CXFUFORM, CXFUMAQU, "
                                   "CXFUPROD, CXFUCARA) VALUES ('CAPAC', ?, ?, 1, '', '', '', '')"),
                    {clave, c});
    }
    con.Close();
}

// The capability sheet's `filas` rows over the same days as the quality
// sheets: values around the weight's nominal, each column its own pattern,
// a note every 40th row and a "<ME>" mark on C1 every 500th.
void LlenaCapac(const QString& ruta, qint64 filas)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    vt::bench::SqlInforme(db, "DELETE FROM Datos");
    vt::bench::SqlInforme(db, "BEGIN");
    QByteArray sql = "INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags";
    QByteArray marcas = "?, 1, 'OPER1', ?, 0";
    for (int c = 1; c <= kCaracteristicas; ++c) {
        sql += ", C" + QByteArray::number(c);
        marcas += ", ?";
    }
    sql += ") VALUES (" + marcas + ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const double desde = vt::vb::DateSerial(2025, 1, 1), hasta = vt::vb::DateSerial(2025, 5, 17);
    for (qint64 i = 0; i < filas; ++i) {
        const QByteArray f = Fecha(desde + (hasta - desde) * double(i) / double(filas)).toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        if (i % 500 == 0)
            sqlite3_bind_text(st, 2, "@C1 <ME> repetido", -1, SQLITE_STATIC);
        else if (i % 40 == 0)
            sqlite3_bind_text(st, 2, "Cambio de turno", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 2);
        for (int c = 1; c <= kCaracteristicas; ++c)
            sqlite3_bind_double(st, 2 + c, 100 + double((i * (c + 6)) % 17) * 0.5 - 4);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    vt::bench::SqlInforme(db, "COMMIT");
    sqlite3_close(db);
}

// `filas` rows from 1 January 2025 to the end of week 20 (16 May): values
// around the nominal, a tenth of the seals torn, every 40th row a note and
// every 500th a "<ME>" mark on its weight.
void Llena(const QString& ruta, qint64 filas)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    vt::bench::SqlInforme(db, "DELETE FROM Datos");
    vt::bench::SqlInforme(db, "BEGIN");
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
    vt::bench::SqlInforme(db, "COMMIT");
    sqlite3_close(db);
}

// A tonnage row a day over the same days.
void LlenaTonelaje(const QString& ruta)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    vt::bench::SqlInforme(db, "DELETE FROM Datos");
    vt::bench::SqlInforme(db, "BEGIN");
    for (int d = 0; d < 137; ++d)
        vt::bench::SqlInforme(db, QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, TFAMA, TFAMB) VALUES ('%1', 1, 'OPER1', 0, 12, 5)")
                    .arg(Fecha(vt::vb::DateSerial(2025, 1, 1) + d + 0.5))
                    .toUtf8());
    vt::bench::SqlInforme(db, "COMMIT");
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
    HojaMuestra capac{QStringLiteral("CAPAC"), QStringLiteral("L1"), QStringLiteral("PAN-A"), {}};
    for (int c = 1; c <= kCaracteristicas; ++c) {
        ColumnaMuestra col;
        col.nombre = QStringLiteral("C%1").arg(c);
        col.tipo = QStringLiteral("V");
        capac.columnas << col;
    }
    if (!CreaHojasMuestra(dir.path(), tutorial, QString(), 0, {capac}).isEmpty())
        return false;
    gCapac = files::resolve(tutorial + QStringLiteral("CAPAC/L1/PAN-A.MDB"));
    LlenaCapac(gCapac, filas * 10);
    if (!bench::EstadoInforme(dir))
        return false;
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

// The capability compliance of the CAPAC sheet's rows over its days.
vt::cumplimiento_cliente::ContextoCumplimiento ContextoCapacidad()
{
    vt::cumplimiento_cliente::ContextoCumplimiento c;
    c.ventana = QStringLiteral("RCumplen");
    c.desde = vt::vb::DateSerial(2025, 1, 1);
    c.hasta = vt::vb::DateSerial(2025, 5, 17) + 86399.0 / 86400;
    return c;
}

void Capacidad()
{
    vt::ui::ScriptedUi ui;
    vt::EstadoSeleccion& s = vt::Seleccion();
    s.SelFormatos.asigna({QStringLiteral("CAPAC")});
    s.SelMaquinas.asigna({QStringLiteral("L1")});
    s.SelProductos.asigna({QStringLiteral("PAN-A")});
    const vt::cumplimiento_cliente::ResultadoCumplimiento r = vt::cumplimiento_cliente::HabiliProc(ContextoCapacidad());
    // Two runs of limits for each characteristic, a machine and a
    // total-by-type row each.
    if (!r.grabado || r.filas.size() != 2 * kCaracteristicas || !ui.shown().isEmpty()) {
        std::fprintf(stderr, "the capability compliance did not run cleanly (%d rows, %d boxes: %s)\n",
                     int(r.filas.size()), int(ui.shown().size()),
                     ui.shown().isEmpty() ? "" : qPrintable(ui.shown().first().text));
        std::exit(1);
    }
}

// The plain loop: the same query through the recordset, each value into
// its characteristic's accumulator.
void CapacidadPlana()
{
    using namespace vt;
    db::Conexion con;
    con.Open(ConnStr(gCapac));
    db::Recordset rs;
    QString sql = QStringLiteral("Select N,Fecha,Turno,Operador,Bitacora,Flags");
    for (int c = 1; c <= kCaracteristicas; ++c)
        sql += QStringLiteral(",C%1").arg(c);
    const auto c = ContextoCapacidad();
    rs.Open(sql + QStringLiteral(" from [Datos] where (Fecha >= ?) and (Fecha <= ?) order by Fecha,N"), con,
            db::CursorType::ForwardOnly, db::LockType::ReadOnly,
            {vb::FromDate(c.desde), vb::FromDate(c.hasta)});
    std::vector<AcumuladorCapacidad> acc(kCaracteristicas, AcumuladorCapacidad(1));
    for (; !rs.Eof(); rs.MoveNext())
        for (int k = 0; k < kCaracteristicas; ++k) {
            double x = 0;
            if (rs.number(6 + k, &x))
                acc[std::size_t(k)].add(x);
        }
    rs.Close();
    con.Close();
    IndicesCap cap;
    for (const AcumuladorCapacidad& a : acc)
        a.finish(QStringLiteral("B"), 104, 100, 96, cap);
    benchmark::DoNotOptimize(cap.mean);
}

std::vector<vt::cumplimiento_cliente::FilaMR5> gFilasMR5;

void FilasMR5()
{
    for (int i = 0; i < 10000; ++i) {
        vt::cumplimiento_cliente::FilaMR5 f;
        f.Formato = QStringLiteral("CALIDAD Calidad Morvel");
        f.Maquina = i % 2 ? QStringLiteral("TODAS LAS MAQUINAS") : QStringLiteral("L%1 Línea %1").arg(i % 5 + 1);
        f.Proceso = QStringLiteral("PAN-A Pan blanco");
        f.Tipo = QStringLiteral("Pan blanco");
        f.Caracteristica = QStringLiteral("%1 Característica %1").arg(i % 100, 2, 10, QChar(u'0'));
        f.Datos = f.DatosP = 100 + i;
        f.Media = 100.5, f.DesvStd = 1.25, f.EspInf = 95, f.EspSup = 105, f.CtlInf = 97.5, f.CtlSup = 102.5;
        f.Minimo = 96, f.Maximo = 104, f.DC = 99, f.pDC = 99, f.DE_DC = 1, f.pDE_DC = 1, f.FE = 0, f.pFE = 0;
        f.Cnf = 99.9;
        if (i % 7)
            f.CPK = f.PPK = 1.33;
        gFilasMR5.push_back(f);
    }
}

void GrabaMR5()
{
    if (!vt::cumplimiento_cliente::Grabar(gFilasMR5)) {
        std::fprintf(stderr, "MR5 could not be written\n");
        std::exit(1);
    }
}

// The plain loop: the rows replaced in one transaction through one
// prepared statement of the SQLite C API.
void GrabaMR5Plano()
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(vt::Globales().RutaApp + QStringLiteral("VLTRWORK.MDB")).constData(), &db);
    vt::bench::SqlInforme(db, "BEGIN");
    vt::bench::SqlInforme(db, "DELETE FROM MR5");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO MR5 (Formato, Maquina, Proceso, Tipo, Caracteristica, Datos, DatosP, Media, "
                       "DesvStd, EspInf, EspSup, CtlInf, CtlSup, Minimo, Maximo, DC, pDC, DE_DC, pDE_DC, FE, pFE, Cnf, "
                       "CPK, PPK) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (const auto& f : gFilasMR5) {
        int i = 1;
        for (const QString* t : {&f.Formato, &f.Maquina, &f.Proceso, &f.Tipo, &f.Caracteristica}) {
            const QByteArray u = t->toUtf8();
            sqlite3_bind_text(st, i++, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        for (double v : {f.Datos, f.DatosP, f.Media, f.DesvStd, f.EspInf, f.EspSup, f.CtlInf, f.CtlSup, f.Minimo,
                         f.Maximo, f.DC, f.pDC, f.DE_DC, f.pDE_DC, f.FE, f.pFE, f.Cnf})
            sqlite3_bind_double(st, i++, v);
        for (const std::optional<double>* v : {&f.CPK, &f.PPK}) {
            if (*v)
                sqlite3_bind_double(st, i++, **v);
            else
                sqlite3_bind_null(st, i++);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    vt::bench::SqlInforme(db, "COMMIT");
    sqlite3_close(db);
}

// The pallet listing of the quality sheets over their days, in SSCC order.
vt::ContextoCliente ContextoTarimas()
{
    vt::ContextoCliente c;
    c.ventana = QStringLiteral("RTarimas");
    c.caption = QStringLiteral("Disposición de Tarimas");
    c.desde[1] = vt::vb::DateSerial(2025, 1, 1);
    c.hasta[1] = vt::vb::DateSerial(2025, 5, 17) + 86399.0 / 86400;
    c.fuente.FuenteFont = QStringLiteral("Courier New");
    c.fuente.FuentePtos = 8;
    return c;
}

QString gListado;   // the last listing's file

void Tarimas()
{
    vt::ui::ScriptedUi ui;
    vt::EstadoSeleccion& s = vt::Seleccion();
    s.SelFormatos.asigna({QStringLiteral("CALIDAD")});
    s.SelMaquinas.asigna({"L1", "L2", "L3", "L4", "L5"});
    s.SelProductos.asigna({"PAN-A", "PAN-B"});
    const vt::ResultadoCliente r = vt::BitacoProc(ContextoTarimas(), vt::kOrdenSSCC, QStringLiteral("1-3,23"));
    if (!r.escrito || !ui.shown().isEmpty()) {
        std::fprintf(stderr, "the pallet listing was not written cleanly (%d boxes)\n", int(ui.shown().size()));
        std::exit(1);
    }
    if (!gListado.isEmpty() && gListado != r.ruta)
        QFile::remove(gListado);
    gListado = r.ruta;
}

// The listing's lines in the order the sheets give them, and the copy
// std::sort puts in order.
std::vector<QString> gLineas, gOrdenadas;

void LineasDelListado()
{
    const vt::FormatoCliente f = vt::LeeFormatoCliente(QStringLiteral("CALIDAD"), 1);
    vt::ListaTarimas lista;
    vt::BitacoProcDeta(ContextoTarimas(), vt::kOrdenSSCC, f,
                       vt::CamposSeleccion(f.caracteristicas, QStringLiteral("1-3,23")), lista);
    gLineas = lista.lineas();
}

void OrdenaLineas()
{
    std::sort(gOrdenadas.begin(), gOrdenadas.end(),
              [](const QString& a, const QString& b) { return vt::db::compareJetText(a, b) < 0; });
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
    vt::bench::RegistraPar(
        "cumplimiento", [] { return vt::bench::Lados{{}, Capacidad, {}, CapacidadPlana}; }, 5, true);
    vt::bench::RegistraPar(
        "mr5",
        [] {
            FilasMR5();
            return vt::bench::Lados{{}, GrabaMR5Plano, {}, GrabaMR5};
        },
        9, true);
    vt::bench::RegistraPar(
        "tarimas",
        [] {
            Tarimas();
            LineasDelListado();
            return vt::bench::Lados{{}, Tarimas, [] { gOrdenadas = gLineas; }, OrdenaLineas};
        },
        5, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("weekly compliance-indices report over %d sheets of %lld rows vs plain SQLite period queries: %.2f "
                "(target <= 2)\n",
                int(gHojas.size()), static_cast<long long>(filas), vt::bench::MedianaPar("indices"));
    std::printf("capability compliance over %lld rows of %d characteristics vs the recordset read into "
                "AcumuladorCapacidad: %.2f (target <= 2)\n",
                static_cast<long long>(filas * 10), kCaracteristicas, vt::bench::MedianaPar("cumplimiento"));
    std::printf("writing %d MR5 rows, speed vs a plain SQLite insert loop in one transaction: %.2f (target >= 0.5)\n",
                int(gFilasMR5.size()), vt::bench::MedianaPar("mr5"));
    std::printf("pallet listing over %lld rows (%d lines) vs std::sort of the same lines with compareJetText: %.2f "
                "(target <= 1.5)\n",
                static_cast<long long>(filas * gHojas.size()), int(gLineas.size()), vt::bench::MedianaPar("tarimas"));
    return 0;
}
