// The status roll-up over small sheets built for each case: the statuses of
// one characteristic, the review marks of the product, what the machine and
// station take from their members, and the counting statements of every
// engine (JET through the translator, the server and Sybase forms through
// the SQLite ODBC driver).

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/kinds/ModelosMDB.h"
#include "mainwin/MonitorTotal.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vt {
namespace {

// The path is handed to the ODBC manager as DRIVER=, so the engine comparison at the end needs the
// SQLite driver library at exactly this place.
const QString kOdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// One row of a sheet: minutes after the first sample, the value of C1
// (a number, a text or absent), the log book and the flag word.
struct Fila {
    // A default row leaves valor empty, which hoja binds as a null: this is how a case writes an
    // absent sample.
    Fila() = default;
    Fila(const QVariant& v, const QString& b = QString(), int f = 0) : valor(v), bitacora(b), flags(f) {}
    std::optional<QVariant> valor;
    QString bitacora;
    int flags = 0;
};

// Dates are day counts with the time as a fraction, hence the 1440 minutes to a day: Dia(0) is 2
// March 2026 08:00, Dia(2) is 08:02 and Dia(-60) is 07:00.
double Dia(int minutos)
{
    return vb::DateSerial(2026, 3, 2) + vb::TimeSerial(8, 0, 0) + minutos / 1440.0;
}

// Each test gets a fresh catalogue database in its own temporary folder, while the state the
// roll-up reads lives in Globales() and Principal(). The usual path is to adjust c1() and the
// control limits, write a sheet with hoja, run corre and read the stored status back with cxp or
// lee. A status is a sum of bits: 1 out of control, 2 out of specification, 4 out of range.
class MonitorTotalT : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals outlive a test, so they are emptied here as well as in TearDown; otherwise
        // limits or a change date set by one test would reach the next.
        Globales().reset();
        Principal().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.EstacionActual = QStringLiteral("E1");
        g.MaquinaActual = QStringLiteral("M1");
        g.ProductoActual = QStringLiteral("P1");
        const QString cat = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(cat);
        g.ConConfig.Open(CadenaModelo(cat));
        // Tables are created before the rows that go into them. The non-zero seeds are there to be
        // noticed: C2's 7 under machine '***' and M2's 4 must survive a run for M1 and P1.
        for (const char* ddl : {
                 "CREATE TABLE CXP (CXPMAQUI TEXT(8), CXPPRODU TEXT(16), CXPCARAC TEXT(8), CXPDISPO SMALLINT)",
                 "CREATE TABLE PXM (PXMMAQUI TEXT(8), PXMPRODU TEXT(16), PXMDISPO SMALLINT, PXMREVI1 SMALLINT, "
                 "PXMREVI2 SMALLINT, PXMREVI3 SMALLINT, PXMREVI4 SMALLINT)",
                 "CREATE TABLE MXE (MXEESTAC TEXT(8), MXEMAQUI TEXT(8), MXEDISPO SMALLINT)",
                 "CREATE TABLE EXU (EXUUSUAR TEXT(8), EXUESTAC TEXT(8), EXUDISPO SMALLINT)",
                 "INSERT INTO CXP VALUES ('M1', 'P1', 'C1', 0)",
                 "INSERT INTO CXP VALUES ('***', 'P1', 'C2', 7)",
                 "INSERT INTO PXM VALUES ('M1', 'P1', 0, 0, 0, 0, 0)",
                 "INSERT INTO PXM VALUES ('M1', 'P2', 0, 0, 0, 0, 0)",
                 "INSERT INTO PXM VALUES ('M2', 'P1', 4, 0, 0, 0, 0)",
                 "INSERT INTO MXE VALUES ('E1', 'M1', 0)",
                 "INSERT INTO MXE VALUES ('E2', 'M1', 0)",
                 "INSERT INTO MXE VALUES ('E1', 'M2', 0)",
                 "INSERT INTO EXU VALUES ('U1', 'E1', 0)",
                 "INSERT INTO EXU VALUES ('U2', 'E1', 0)",
             })
            g.ConConfig.Execute(QString::fromLatin1(ddl));
        // C1 the judged characteristic, C2 one set up for every machine.
        g.Caracteristicas.resize(3);
        // Slot 0 carries the column list of the sheet and the characteristics start at 1, so two
        // of them need three slots. The names must match the columns hoja creates.
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,C1,C2");
        RegCaracteristica& c = g.Caracteristicas[1];
        c.ClaveCar = QStringLiteral("C1");
        c.Alcance = QStringLiteral("MP");
        c.TipoAnalisis = QStringLiteral("V");
        // In stage H only the specification is judged, so tests that keep these settings can
        // expect 0 or 2 for C1 whatever the control and range limits say.
        c.Etapa = QStringLiteral("H");
        c.LadosLimite = QStringLiteral("B");
        c.TamSubgrupo = 1;
        c.EspInf = 8, c.EspSup = 12;
        c.LimInfRango = 0, c.LimSupRango = 100;
        RegCaracteristica& c2 = g.Caracteristicas[2];
        c2 = c;
        c2.ClaveCar = QStringLiteral("C2");
        // Copied from C1 except for its name and scope: the "*P" scope goes with the '***' machine
        // in its CXP row.
        c2.Alcance = QStringLiteral("*P");
        g.NumCaracteristicas = 2;
        controles(9, 11);
    }
    void TearDown() override
    {
        // The catalogue is closed before the globals are emptied and before the temporary folder,
        // a member of the fixture, is removed.
        Globales().ConConfig.Close();
        Globales().reset();
        Principal().reset();
    }

    // Replaces the whole limit history with one record per characteristic. The year 2000 date puts
    // it in force for any row a sheet can hold, so a test that needs limits changing with time has
    // to fill the history itself.
    static void controles(double inf, double sup)
    {
        HistEspecificacionesT& h = Globales().HistEspecificaciones;
        h.reset(2);
        RegEspecificacion r;
        r.FechaVigor = vb::DateSerial(2000, 1, 1);
        r.InfN = inf, r.SupN = sup;
        h.agrega(1, r);
        h.agrega(2, r);
    }

    RegCaracteristica& c1() { return Globales().Caracteristicas[1]; }

    // Writes the sheet (a new file each time), sets it open and the change
    // date to its first row.
    void hoja(const QList<Fila>& filas, bool texto = false)
    {
        EstadoGlobal& g = Globales();
        // The counter gives each sheet its own file, so a test can call this repeatedly without
        // creating a table that already exists.
        const QString path = dir.filePath(QStringLiteral("hoja%1.mdb").arg(++hojas_));
        db::Conexion::CreateJetDatabase(path);
        db::Conexion h;
        h.Open(CadenaModelo(path));
        h.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT(8), "
                                 "BITACORA MEMO, FLAGS SMALLINT, C1 ")
                  + (texto ? QStringLiteral("TEXT(10)") : QStringLiteral("DOUBLE")) + QStringLiteral(", C2 DOUBLE)"));
        // A row before the change date that would set every bit: it is not judged.
        h.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, C1, C2) VALUES (?, 1, 'OP', 7, ?, 50)"),
                  {vb::FromDate(Dia(-60)), texto ? QVariant(QStringLiteral("R")) : QVariant(50.0)});
        // C2 is always 50, outside its 8 to 12, so judging it by specification would replace its
        // seeded 7 with 2. Rows are one minute apart, starting at the change date.
        for (int i = 0; i < filas.size(); ++i)
            h.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, C1, C2) VALUES (?, 1, 'OP', ?, ?, ?, 50)"),
                      {vb::FromDate(Dia(i)), filas[i].bitacora, filas[i].flags,
                       filas[i].valor ? *filas[i].valor : QVariant()});
        h.Close();
        g.CadenaDatos = CadenaModelo(path);
        g.TablaDatos = QStringLiteral("Datos");
        // Needed before each run, since a successful run resets this date and the next one would
        // then do nothing. The first row falls exactly on it and is included, because the sheet is
        // read with Fecha >= this date.
        Principal().FechaCambioEstado = Dia(0);
    }

    static QList<Fila> valores(std::initializer_list<double> v)
    {
        QList<Fila> f;
        for (const double x : v)
            f << Fila{QVariant(x)};
        return f;
    }

    // Returns -99 when no row matches, a value no status or mark takes, so a missing row fails the
    // comparison instead of passing for a 0.
    static int lee(const QString& sql)
    {
        db::Recordset rs = Globales().ConConfig.OpenRecordset(sql);
        return rs.Eof() ? -99 : rs.value(0).toInt();
    }
    // Filtering by characteristic alone is enough because the catalogue holds one CXP row for
    // each.
    static int cxp(const char* car = "C1")
    {
        return lee(QStringLiteral("Select CXPDISPO from CXP where CXPCARAC='%1'").arg(QLatin1String(car)));
    }

    // For runs that must succeed. The check does not stop the test, but prints the error and the
    // statement that caused it; a test expecting failure calls CorreMonitorTotal directly.
    ResultadoMonitor corre()
    {
        const ResultadoMonitor r = CorreMonitorTotal(Globales().ConConfig);
        EXPECT_TRUE(r.ok) << r.error.description.toStdString() << " / " << r.sql.toStdString();
        return r;
    }

    QTemporaryDir dir;
    int hojas_ = 0;
};

TEST_F(MonitorTotalT, StatusOfOneCharacteristicByStageKindAndValues)
{
    struct Caso {
        const char* que;
        const char* etapa;
        const char* tipo;
        int n;
        double inf, sup;            // control limits
        double rInf, rSup;          // range limits
        QList<Fila> filas;
        // Expected CXPDISPO as a sum of bits: 5 is control 1 plus range 4.
        int estado;
        // Kept last with defaults so that only a case about the specification has to give its
        // limits.
        double eInf = 8, eSup = 12;  // specification limits
    };
    // An entry names its column as an asterisk and the name. The "*C10" case guards against
    // matching "*C1" as a mere prefix.
    const QString marca = QStringLiteral("revisado *C1");
    // Some cases traced. Moving range: 10.5 - 10 = 0.5 exceeds 0.4, giving 4. Subgroup of three:
    // 10, 10, 13 has mean 11, on the limit and so inside, and range 3 within 4; 13 alone breaks
    // the specification, giving 2, and the trailing pair of 11.9 is not averaged. Absent value:
    // 9.5, 10 and 11 form the subgroup, with range 1.5 over 1, giving 4. Mark after both bits:
    // 11.5 breaks control and its jump of 1.5 breaks range, so 5 stays.
    const Caso casos[] = {
        {"history stage judges the specification limits only", "H", "V", 1, 9, 11, 0, 0.4, valores({11.2}), 2, 9, 11},
        {"moving range of a V", "C", "V", 1, 9, 11, 0, 0.4, valores({10.0, 10.5}), 4},
        {"no moving range for an A", "C", "A", 1, 9, 11, 0, 0.4, valores({10.0, 10.5}), 0},
        {"out of control", "C", "A", 1, 9, 11, 0, 100, valores({10, 10, 11.5, 10}), 1},
        {"a log-book entry clears the control bit", "C", "A", 1, 9, 11, 0, 100,
         {Fila{10.0}, Fila{10.0}, Fila{11.5}, Fila{10.0}, Fila{10.0, marca}}, 0},
        {"an entry for another column clears nothing", "C", "A", 1, 9, 11, 0, 100,
         {Fila{10.0}, Fila{10.0}, Fila{11.5}, Fila{10.0}, Fila{10.0, QStringLiteral("*C10")}}, 1},
        {"once control and range are both set the entry clears nothing", "C", "V", 1, 9, 11, 0, 1,
         {Fila{10.0}, Fila{10.0}, Fila{11.5}, Fila{10.0}, Fila{10.0, marca}}, 5},
        {"subgroup of three inside, two values alone form none", "C", "V", 3, 9, 11, 0, 4,
         valores({10, 10, 13, 11.9, 11.9}), 2},
        {"subgroup mean outside", "C", "V", 3, 9, 11, 0, 4, valores({11, 11, 11.6}), 1},
        {"subgroup range outside, absent values skipped", "C", "V", 3, 9, 11, 0, 1,
         {Fila{9.5}, Fila(), Fila{10.0}, Fila{11.0}}, 4},
        {"nothing out", "C", "V", 1, 9, 11, 0, 4, valores({10, 10.2, 9.9}), 0},
        {"every bit", "C", "V", 1, 9, 11, 0, 0.4, valores({10, 12.5}), 7},
    };
    // The cases share one catalogue, so a case expecting 0 after one that stored a status also
    // shows that the status is written afresh, not accumulated.
    for (const Caso& c : casos) {
        c1().Etapa = QLatin1String(c.etapa);
        c1().TipoAnalisis = QLatin1String(c.tipo);
        c1().TamSubgrupo = qint16(c.n);
        c1().LimInfRango = c.rInf, c1().LimSupRango = c.rSup;
        c1().EspInf = c.eInf, c1().EspSup = c.eSup;
        controles(c.inf, c.sup);
        hoja(c.filas);
        corre();
        EXPECT_EQ(cxp(), c.estado) << c.que;
    }
}

// New control limits in force from the third row: each row is judged by
// the limits of its own date.
TEST_F(MonitorTotalT, ControlLimitsFollowEachRowsDate)
{
    // Stage C with kind A has no moving range, and the specification is opened to 0 to 100, so the
    // control bit is the only one these values can set.
    c1().Etapa = QStringLiteral("C");
    c1().TipoAnalisis = QStringLiteral("A");
    c1().EspInf = 0, c1().EspSup = 100;
    HistEspecificacionesT& h = Globales().HistEspecificaciones;
    // Drops the fixture's record from 2000, leaving the two below as C1's only limits.
    h.reset(2);
    RegEspecificacion nuevo, viejo;
    // Dated exactly at the third row, which must already be judged by 19 to 21: a record is in
    // force from its own date on.
    nuevo.FechaVigor = Dia(2), nuevo.InfN = 19, nuevo.SupN = 21;
    viejo.FechaVigor = vb::DateSerial(2000, 1, 1), viejo.InfN = 9, viejo.SupN = 11;
    h.agrega(1, nuevo);
    h.agrega(1, viejo);
    // 10 and 10.5 fit the old 9 to 11, 20 and 20.5 the new 19 to 21; either pair would fail under
    // the other's limits.
    hoja(valores({10, 10.5, 20, 20.5}));
    corre();
    EXPECT_EQ(cxp(), 0);
    hoja(valores({10, 20, 20, 20.5}));
    corre();
    EXPECT_EQ(cxp(), 1) << "20 on the second row, under the old limits";
}

TEST_F(MonitorTotalT, SpecificationSidesAndRejects)
{
    struct Caso {
        const char* tipo;
        const char* lado;
        QVariant valor;
        int estado;
    };
    const Caso casos[] = {
        {"V", "B", 7.5, 2}, {"V", "B", 12.5, 2}, {"V", "I", 12.5, 0}, {"V", "I", 7.5, 2},
        {"V", "S", 7.5, 0}, {"V", "S", 12.5, 2}, {"V", "X", 20.0, 0}, {"V", "B", 12.0, 0},
        // A lower-case reject counts, unlike the capture's own check.
        {"D", "B", QStringLiteral("r"), 2}, {"D", "B", QStringLiteral("Rayado"), 2}, {"D", "B", QStringLiteral("A"), 0},
        {"L", "B", QStringLiteral("R"), 0},
    };
    for (const Caso& c : casos) {
        c1().TipoAnalisis = QLatin1String(c.tipo);
        c1().LadosLimite = QLatin1String(c.lado);
        // Text values need a text C1 column, so the column kind follows the type of the case's
        // value.
        hoja({Fila{c.valor}}, c.valor.typeId() == QMetaType::QString);
        corre();
        EXPECT_EQ(cxp(), c.estado) << c.tipo << c.lado << c.valor.toString().toStdString();
    }
}

// In the flag word the bits 1, 2 and 4 are alarms and 16, 32, 64 and 128 the reviews of
// supervisors 1 to 4. A supervisor's mark is set only if every row with an alarm carries that
// review; rows without alarm do not count.
TEST_F(MonitorTotalT, ReviewMarksOfTheProduct)
{
    struct Caso {
        QList<int> flags;
        int revisados;  // bit k-1 for supervisor k
    };
    // In the second case both rows have an alarm: 16 is on the first only, 32 on both, so only
    // supervisor 2 is done. The first case also depends on skipping the row before the change
    // date, whose flags 7 have no review and would hold back all four marks.
    const Caso casos[] = {
        {{0, 0, 16}, 0b1111},         // no alarm on any row: every review done
        {{1 + 16 + 32, 2 + 32}, 0b0010},
        {{4 + 16 + 32 + 64 + 128}, 0b1111},
        {{1, 0}, 0b0000},
    };
    for (const Caso& c : casos) {
        QList<Fila> f;
        for (const int w : c.flags)
            f << Fila{QVariant(10.0), QString(), w};
        hoja(f);
        corre();
        // Marks are stored as -1 for done and 0 for pending. With 0b0010, k = 2 shifts by one and
        // finds the bit, so PXMREVI2 must be -1 and the other three 0.
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(lee(QStringLiteral("Select PXMREVI%1 from PXM where PXMMAQUI='M1' and PXMPRODU='P1'").arg(k)),
                      (c.revisados >> (k - 1)) & 1 ? -1 : 0)
                << "supervisor " << k << " flags " << c.flags.first();
    }
}

// Each level combines the bits of its members. C1 gives 2, so product P1 gets 2; with P2's 1 the
// machine gets 3; with M2's 4 station E1 gives its users 7.
TEST_F(MonitorTotalT, LevelsAboveTakeEveryMember)
{
    EstadoGlobal& g = Globales();
    // Another product of the machine out of control, another machine of
    // the station out of range.
    g.ConConfig.Execute(QStringLiteral("Update PXM set PXMDISPO=1 where PXMPRODU='P2'"));
    g.ConConfig.Execute(QStringLiteral("Update MXE set MXEDISPO=4 where MXEMAQUI='M2'"));
    hoja(valores({12.5}));
    const ResultadoMonitor r = corre();
    EXPECT_EQ(cxp(), 2);
    EXPECT_EQ(cxp("C2"), 7) << "a row for every machine is not judged";
    // It stays 2 although C2 holds 7: the row under '***' does not enter the product's status.
    EXPECT_EQ(lee(QStringLiteral("Select PXMDISPO from PXM where PXMMAQUI='M1' and PXMPRODU='P1'")), 2);
    EXPECT_EQ(lee(QStringLiteral("Select PXMDISPO from PXM where PXMPRODU='P2'")), 1) << "kept";
    EXPECT_EQ(lee(QStringLiteral("Select PXMDISPO from PXM where PXMMAQUI='M2'")), 4) << "another machine's, kept";
    EXPECT_EQ(lee(QStringLiteral("Select count(*) from MXE where MXEMAQUI='M1' and MXEDISPO=3")), 2) << "every station's row";
    EXPECT_EQ(lee(QStringLiteral("Select count(*) from EXU where EXUESTAC='E1' and EXUDISPO=7")), 2) << "every user's row";
    // A finished run clears the change date, which is what makes the following run skip its work
    // until a new change is noted.
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, SinCambioEstado());
    // The sheet is read with a single statement.
    EXPECT_EQ(r.sentenciasHoja, 1);

    // Back inside: the levels clear again, except what other members hold.
    hoja(valores({10.0}));
    // C1 now gives 0, so P1 drops to 0, the machine keeps P2's 1 and the users get 1 + 4 = 5.
    corre();
    EXPECT_EQ(lee(QStringLiteral("Select PXMDISPO from PXM where PXMMAQUI='M1' and PXMPRODU='P1'")), 0);
    EXPECT_EQ(lee(QStringLiteral("Select MXEDISPO from MXE where MXEMAQUI='M1' and MXEESTAC='E1'")), 1);
    EXPECT_EQ(lee(QStringLiteral("Select EXUDISPO from EXU where EXUUSUAR='U1'")), 5);
}

TEST_F(MonitorTotalT, NothingChangedOpensNothingAndAnErrorKeepsTheDate)
{
    EstadoGlobal& g = Globales();
    const QString ausente = dir.filePath(QStringLiteral("ausente.mdb"));
    // Points at a file that does not exist, so that an attempt to open the sheet could show
    // itself, be it as a statement counted or as a file created.
    g.CadenaDatos = CadenaModelo(ausente);
    g.TablaDatos = QStringLiteral("Datos");
    Principal().FechaCambioEstado = SinCambioEstado();
    ResultadoMonitor r = CorreMonitorTotal(g.ConConfig);
    EXPECT_FALSE(r.corrido);
    EXPECT_EQ(r.sentenciasHoja + r.sentenciasCatalogo, 0);
    EXPECT_FALSE(QFileInfo::exists(ausente));

    hoja(valores({12.5}));
    // Has to follow hoja, which sets the table name back to Datos. The file is good and only the
    // table is missing, so the failure comes from the sheet's statement.
    g.TablaDatos = QStringLiteral("NoHay");
    r = CorreMonitorTotal(g.ConConfig);
    EXPECT_FALSE(r.ok);
    // The failed statement is kept in the result. Its date is Dia(0), and N breaks ties between
    // rows of the same instant.
    EXPECT_TRUE(r.sql.contains(QStringLiteral("from NoHay where Fecha >=#2026-03-02 08:00:00# order by Fecha,N"))) << r.sql.toStdString();
    EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, Dia(0)) << "the next close runs it again";
    // The sheet's 12.5 would have given 2; the seeded 0 shows that the failed run left the status
    // alone.
    EXPECT_EQ(cxp(), 0);
}

// The three counts of each engine's statement on the same rows.
TEST_F(MonitorTotalT, CountingStatementsOfEveryEngineAgree)
{
    // Bit 1 is in 1, 3, 5 and 7, bit 2 in 3, 7 and 6, bit 4 in 5, 7 and 6: hence the expected
    // counts 4, 3, 3. The 7 of P2 must be kept out by the product key, and the null status in MXE
    // must count for no bit.
    const auto llena = [](db::Conexion& c) {
        c.Execute(QStringLiteral("CREATE TABLE CXP (CXPMAQUI VARCHAR(8), CXPPRODU VARCHAR(16), CXPCARAC VARCHAR(8), CXPDISPO SMALLINT)"));
        c.Execute(QStringLiteral("CREATE TABLE PXM (PXMMAQUI VARCHAR(8), PXMPRODU VARCHAR(16), PXMDISPO SMALLINT)"));
        c.Execute(QStringLiteral("CREATE TABLE MXE (MXEESTAC VARCHAR(8), MXEMAQUI VARCHAR(8), MXEDISPO SMALLINT)"));
        for (const int d : {0, 1, 3, 5, 7, 6})
            c.Execute(QStringLiteral("INSERT INTO CXP VALUES ('M1', 'P1', 'C', ?)"), {d});
        c.Execute(QStringLiteral("INSERT INTO CXP VALUES ('M1', 'P2', 'C', 7)"));
        for (const int d : {2, 0})
            c.Execute(QStringLiteral("INSERT INTO PXM VALUES ('M1', 'P', ?)"), {d});
        c.Execute(QStringLiteral("INSERT INTO MXE VALUES ('E1', 'M', NULL)"));
    };
    // Binds the keys in the order given: machine and product for CXP, one key for PXM and MXE. The
    // three columns come back as the counts of bits 1, 2 and 4.
    const auto cuenta = [](db::Conexion& c, const QString& tipo, const QString& tabla, const QVariantList& claves) {
        db::Recordset rs = c.OpenRecordset(ConteoEstados(tipo, tabla), db::CursorType::Static, db::LockType::ReadOnly, claves);
        QList<double> out;
        // A null column is taken as 0, so an engine whose statement gives null when there is
        // nothing to count still agrees with the rest.
        for (int i = 0; i < 3; ++i)
            out << (rs.value(i).isNull() ? 0.0 : rs.value(i).toDouble());
        return out;
    };
    db::Conexion jet;
    const QString jetPath = dir.filePath(QStringLiteral("cuentas.mdb"));
    db::Conexion::CreateJetDatabase(jetPath);
    jet.Open(CadenaModelo(jetPath));
    llena(jet);
    db::Conexion odbc;
    odbc.Open(QStringLiteral("DRIVER=") + kOdbcDriver + QStringLiteral(";Database=") + dir.filePath(QStringLiteral("srv.db"))
              + QStringLiteral(";Timeout=10000;"));
    // Each connection is filled once, outside the loop over engines; filling it per engine would
    // multiply the counts, as four of the five share this one.
    llena(odbc);
    // The pointers refer to the two local connections, which must stay open through the loop.
    const QList<std::pair<db::Conexion*, QString>> motores{
        {&jet, tipobd::Jet}, {&odbc, tipobd::SqlServer}, {&odbc, tipobd::MsOleDbSql},
        {&odbc, tipobd::Informix}, {&odbc, tipobd::Sybase}};
    for (const auto& [c, tipo] : motores) {
        EXPECT_EQ(cuenta(*c, tipo, QStringLiteral("CXP"), {QStringLiteral("M1"), QStringLiteral("P1")}), (QList<double>{4, 3, 3}))
            << tipo.toStdString();
        EXPECT_EQ(cuenta(*c, tipo, QStringLiteral("PXM"), {QStringLiteral("M1")}), (QList<double>{0, 1, 0})) << tipo.toStdString();
        EXPECT_EQ(cuenta(*c, tipo, QStringLiteral("MXE"), {QStringLiteral("E1")}), (QList<double>{0, 0, 0})) << tipo.toStdString();
        EXPECT_EQ(cuenta(*c, tipo, QStringLiteral("MXE"), {QStringLiteral("E9")}), (QList<double>{0, 0, 0}))
            << "no rows: " << tipo.toStdString();
    }
    // Any count above zero sets its bit, whatever its size: 4, 3, 3 gives 1 + 2 + 4 = 7, and 0, 1,
    // 0 gives 2.
    EXPECT_EQ(EstadoDeConteos(4, 3, 3), 7);
    EXPECT_EQ(EstadoDeConteos(0, 1, 0), 2);
}

} // namespace
} // namespace vt
