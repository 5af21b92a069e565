/*
 * Tests how a sheet is joined with other sheets through a union view, first as the SQL text made
 * from a list of column links, then on real Jet sheets in a temporary folder. The globals say
 * which sheet is current, so the fixture creates its three sheets one after another and leaves the
 * one that will hold the union current. VistaUnion then asks the user and builds the views, and
 * the tests read them back over fresh connections that first call AbreVistasUnion. Each test
 * starts from reset globals and leaves them reset.
 */
#include "sheet/VistaUnion.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "sheet/HojaDatos.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Each row links one own column to one source column: own column, then the source's format,
// machine and product, then its column. Here A takes X of F1/M1/P1 and B takes Y of F2/M2/P2, so
// each source fills one column and leaves the other null.
const QList<FilaUnion> kEjemplo = {
    {QStringLiteral("A"), QStringLiteral("F1"), QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("X")},
    {QStringLiteral("B"), QStringLiteral("F2"), QStringLiteral("M2"), QStringLiteral("P2"), QStringLiteral("Y")},
};

TEST(TextosUnion, SqlServerTextOfTwoSources)
{
    Globales().reset();
    Globales().TipoBD = tipobd::SqlServer;
    Globales().TablaDatos = QStringLiteral("[Datos_F_M_P]");
    const TextosUnion t = TextosDeUnion(kEjemplo);
    EXPECT_EQ(t.columnas, QStringLiteral("[A], [B]"));
    // UNION ALL matches columns by position and takes their names from the first SELECT. That is
    // why [X] needs no alias, and why a source without a link for a column must still put a null
    // in its place.
    EXPECT_EQ(t.select,
              QStringLiteral("SELECT N, Fecha, Turno, Operador, Bitacora, Flags, [A], [B] FROM [DatosOrig_F_M_P] "
                             "UNION ALL SELECT N, Fecha, Turno, Operador, Bitacora, Flags, [X], null AS [B] FROM [Datos_F1_M1_P1] "
                             "UNION ALL SELECT N, Fecha, Turno, Operador, Bitacora, Flags, null AS [A], [Y] FROM [Datos_F2_M2_P2] "));
    EXPECT_EQ(SentenciasCreaUnionSQLServer(t.select).last(),
              QStringLiteral("CREATE VIEW [Datos_F_M_P] AS SELECT * FROM [Datos_Union_F_M_P]"));
    // The rename has to run before the last statement, which creates a view under the name the
    // table gives up.
    EXPECT_EQ(SentenciasCreaUnionSQLServer(t.select).at(1), QStringLiteral("sp_rename 'Datos_F_M_P', 'DatosOrig_F_M_P'"));

    // Rows without a source give the own rows only; Sybase builds no text.
    const QList<FilaUnion> propias = {{QStringLiteral("A"), {}, {}, {}, {}}};
    EXPECT_EQ(TextosDeUnion(propias).select,
              QStringLiteral("SELECT N, Fecha, Turno, Operador, Bitacora, Flags, [A] FROM [DatosOrig_F_M_P] "));
    Globales().TipoBD = tipobd::Sybase;
    EXPECT_TRUE(TextosDeUnion(kEjemplo).select.isEmpty());
    Globales().reset();
}

// The sheets get 3, 2 and 4 rows, and each value is 100 * rows + index, so a value tells its
// origin: 300 to 302 come from F1, 200 to 201 from F2 and 400 to 403 from the union sheet itself.
class UnionJet : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.ClaveBD = clave;
        g.RutaApp = dir.path() + u'/';
        g.CarpetaHojas = dir.path() + QStringLiteral("/Hojas/");
        ASSERT_TRUE(CreaMDBBasica(g.RutaApp + QStringLiteral("MDBBASICA.MDB")).isEmpty());
        hoja(QStringLiteral("F1"), QStringLiteral("M1"), QStringLiteral("P1"), {{QStringLiteral("X"), QStringLiteral("V"), 9}}, 3);
        hoja(QStringLiteral("F2"), QStringLiteral("M2"), QStringLiteral("P2"), {{QStringLiteral("Y"), QStringLiteral("V"), 9}}, 2);
        // Must stay last, because hoja leaves its sheet current and the tests work on the current
        // sheet.
        hoja(QStringLiteral("U"), QStringLiteral("M"), QStringLiteral("P"), propias, 4);
    }
    void TearDown() override { Globales().reset(); }

    // Makes the sheet current, creates it and adds `n` rows whose first
    // characteristic holds 100 * n + i.
    void hoja(const QString& f, const QString& m, const QString& p, const QList<ColumnaHoja>& cols, int n)
    {
        EstadoGlobal& g = Globales();
        g.FormatoActual = f;
        g.MaquinaActual = m;
        g.ProductoActual = p;
        ASSERT_TRUE(InitNombre());
        ui::TestUi ui;
        ASSERT_TRUE(CreaHojaJet(RutaHojaActual(), cols));
        filas(cols.first().nombre, n, 0);
    }
    // Dates the rows on successive days, starting dia days after 1 May 2024. The sum dia + n must
    // not exceed 31, or QDate gets a day that May lacks.
    void filas(const QString& col, int n, int dia)
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        for (int i = 0; i < n; ++i)
            c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, [") + col + QStringLiteral("]) VALUES (?, 1, 'OP', ?)"),
                      {QDateTime(QDate(2024, 5, 1 + dia + i), QTime(8, 0)), double(100 * n + i)});
    }
    // The values of (A, B) of the union sheet's data, in its order.
    QList<QPair<QVariant, QVariant>> datos()
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        // Run on this connection before Datos is read. The query has no ORDER BY, so the row order
        // the tests check is the view's own.
        AbreVistasUnion(c);
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT [A], [B] FROM Datos"));
        QList<QPair<QVariant, QVariant>> out;
        for (; !rs.Eof(); rs.MoveNext())
            out << qMakePair(rs.value(0), rs.value(1));
        return out;
    }

    QString clave = QStringLiteral("u#clave");
    QTemporaryDir dir;
    const QList<ColumnaHoja> propias{{QStringLiteral("A"), QStringLiteral("V"), 9}, {QStringLiteral("B"), QStringLiteral("V"), 9}};
};

TEST_F(UnionJet, ShowsOwnAndSourceRowsNewestIncludedReadOnly)
{
    ui::TestUi ui;
    ui.answer(ui::Answer::Yes);
    VistaUnion(TextosDeUnion(kEjemplo), propias);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().title, QStringLiteral("Union View"));
    EXPECT_EQ(ui.last().defaultButton, 2);
    auto d = datos();
    ASSERT_EQ(d.size(), 4 + 3 + 2);
    int deX = 0, deY = 0;
    for (const auto& [a, b] : d) {
        // A row from F1 has A in the 300s and B null. Own rows have B null too, since hoja fills
        // only the first column, so the range on A is what sets them apart.
        deX += (a.isValid() && !a.isNull() && b.isNull() && NuloACero(a) >= 300 && NuloACero(a) < 400) ? 1 : 0;
        deY += (a.isNull() && NuloACero(b) >= 200 && NuloACero(b) < 300) ? 1 : 0;
    }
    EXPECT_EQ(deX, 3);
    EXPECT_EQ(deY, 2);
    EXPECT_FALSE(test::readAll(RutaHojaActual()).contains(Globales().ClaveBD.toUtf8())) << "no password kept in the sheet";

    // A row captured later in a source shows at the next opening.
    Globales().FormatoActual = QStringLiteral("F2");
    Globales().MaquinaActual = QStringLiteral("M2");
    Globales().ProductoActual = QStringLiteral("P2");
    ASSERT_TRUE(InitNombre());
    // One row of value 100 * 1 + 0 = 100, dated 21 May 2024, later than the rows SetUp made. The
    // views are not built again, yet they have to show it.
    filas(QStringLiteral("Y"), 1, 20);
    Globales().FormatoActual = QStringLiteral("U");
    Globales().MaquinaActual = QStringLiteral("M");
    Globales().ProductoActual = QStringLiteral("P");
    ASSERT_TRUE(InitNombre());
    d = datos();
    ASSERT_EQ(d.size(), 10);
    EXPECT_EQ(NuloACero(d.last().second), 100.0) << "newest row last in date order";

    db::Conexion c;
    c.Open(Globales().CadenaDatos);
    AbreVistasUnion(c);
    EXPECT_EQ(TablaExisteSQL(c, QStringLiteral("Datos")), QStringLiteral("YESVIEW"));
    EXPECT_THROW(c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (#2024-01-01#, 1, 'X')")),
                 db::DbException);
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DatosOrig"));
    EXPECT_EQ(NuloACero(rs.value(0)), 4.0);
}

TEST_F(UnionJet, RebuildKeepsABackupOfTheSheetFirst)
{
    ui::TestUi ui;
    ui.answer(ui::Answer::Yes);
    VistaUnion(TextosDeUnion(kEjemplo), propias);
    ui.answer(ui::Answer::No);
    VistaUnion(TextosDeUnion(kEjemplo), propias);
    EXPECT_EQ(datos().size(), 9) << "No keeps the views";

    ui.answer(ui::Answer::Yes);
    VistaUnion(TextosDeUnion(kEjemplo), propias);
    EXPECT_EQ(datos().size(), 5) << "the own rows leave the view";
    const QStringList copias = QDir(Globales().CarpetaHojas + QStringLiteral("U/M"))
                                   .entryList({QStringLiteral("P_BackUp_*.mdb")}, QDir::Files);
    // One copy after three calls: neither the first build nor the answer No may leave one.
    ASSERT_EQ(copias.size(), 1);
    db::Conexion c;
    c.Open(ConnStr(Globales().CarpetaHojas + QStringLiteral("U/M/") + copias.first()));
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM DatosOrig"));
    EXPECT_EQ(NuloACero(rs.value(0)), 4.0);
}

} // namespace

// The password reaches the union's build inside the sources' connect texts:
// quotes, brackets, braces and semicolons in it stay part of it.
class UnionJetClaveRara : public UnionJet {
public:
    // Set in the constructor because SetUp copies clave into ClaveBD before it creates the sheets;
    // in the test body it would come too late.
    UnionJetClaveRara() { clave = QStringLiteral("u]n;i'o{n}"); }
};

TEST_F(UnionJetClaveRara, JoinsTheSourcesWithThePassword)
{
    ui::TestUi ui;
    ui.answer(ui::Answer::Yes);
    VistaUnion(TextosDeUnion(kEjemplo), propias);
    EXPECT_EQ(datos().size(), 4 + 3 + 2);
    // Looks for a stretch without brackets or braces, so the password would be found even where
    // those signs had been doubled for quoting.
    EXPECT_FALSE(test::readAll(RutaHojaActual()).contains("n;i'o")) << "no password kept in the sheet";
}
