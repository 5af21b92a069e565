/*
 * Tests inserting and deleting sheet rows with InsertaRenglones and BorraRenglones on both
 * engines. The fixture loads the message texts and runs deletions through borra(), with the
 * answers to the boxes queued beforehand in a TestUi. Each test then compares the rows left with
 * what was shown, logged and copied to Audit. The later tests cover the cases that must delete
 * nothing: a bad filter, a row with an order and a log that cannot be written.
 */
#include "HojaPrueba.h"

#include "platform/db/DbError.h"
#include "sheet/HerramientasHoja.h"

using namespace vt;
using vt::test::FilaPrueba;
using vt::test::Motor;

namespace {

class Renglones : public test::HojaPrueba {
protected:
    void SetUp() override
    {
        HojaPrueba::SetUp();
        EstadoGlobal& g = Globales();
        // Only the four texts these tests compare are filled in: singular and plural for the
        // question, then singular and plural for the log entry. The code under test puts the count
        // in front.
        g.IdiomaActual = 1;
        g.TablaIdioma.resize(1, 10, 67);
        g.TablaIdioma.set(1, 4, 11, QStringLiteral("renglón será borrado"));
        g.TablaIdioma.set(1, 5, 11, QStringLiteral("renglones serán borrados"));
        g.TablaIdioma.set(1, 1, 67, QStringLiteral("renglón borrado"));
        g.TablaIdioma.set(1, 2, 67, QStringLiteral("renglones borrados"));
    }

    // The log table may not exist until something has been logged, so a missing table counts as an
    // empty log rather than an error.
    QStringList log()
    {
        QStringList out;
        if (TablaExisteSQL(Globales().ConDatos, Globales().TablaLog) == QLatin1String("NO"))
            return out;
        for (db::Recordset rs = filas(QStringLiteral("SELECT ACCION FROM ") + Globales().TablaLog); !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString();
        return out;
    }
    QList<int> restantes()
    {
        QList<int> out;
        for (db::Recordset rs = filas(QStringLiteral("SELECT N FROM ") + Globales().TablaDatos + QStringLiteral(" ORDER BY N"));
             !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toInt();
        return out;
    }
    // The second argument is the heading of the error box; FailureLeavesEveryRow checks that the
    // message starts with it.
    ResultadoBorrado borra(const QString& ini, const QString& fin, const QString& filtro = QString())
    {
        return BorraRenglones({ini, fin, filtro}, QStringLiteral("DialBorr cmdAceptar_Click."));
    }
};

TEST_P(Renglones, InsertsAfterTheCurrentRowOneSecondApart)
{
    db::Conexion c = abre();
    // New rows copy from an existing one, so an empty sheet has nothing to start from and the
    // count is 0.
    EXPECT_EQ(InsertaRenglones(c, 1, 3), 0);   // an empty sheet gets none
    FilaPrueba f;
    f.fecha = QDateTime(QDate(2026, 3, 1), QTime(10, 15));
    f.turno = 2;
    f.operador = QStringLiteral("ANA");
    f.diam = 10.2;
    llena({f});
    EXPECT_EQ(InsertaRenglones(c, 1, 3), 3);
    // N > 1 leaves out the source row and keeps the three new ones.
    db::Recordset rs = filas(QStringLiteral("SELECT FECHA, TURNO, OPERADOR, DIAM FROM ") + Globales().TablaDatos
                             + QStringLiteral(" WHERE N > 1 ORDER BY N"));
    for (int s = 1; s <= 3; ++s, rs.MoveNext()) {
        ASSERT_FALSE(rs.Eof());
        // Each new row is one second later than the one before: 10:15:01, 10:15:02 and 10:15:03.
        // Shift and operator are copied, but the measurement stays empty.
        EXPECT_EQ(vb::FromDate(FechaDeCelda(rs.value(0))), QDateTime(QDate(2026, 3, 1), QTime(10, 15, s)));
        EXPECT_EQ(rs.value(1).toInt(), 2);
        EXPECT_EQ(rs.value(2).toString(), QStringLiteral("ANA"));
        EXPECT_TRUE(rs.value(3).isNull());
    }
    EXPECT_TRUE(rs.Eof());
}

TEST_P(Renglones, ConfirmsAndLogsSingularAndPlural)
{
    llenaSerie(10);
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    ResultadoBorrado r = borra(QStringLiteral("5"), QStringLiteral("5"));
    EXPECT_TRUE(r.borrado);
    EXPECT_EQ(u.messages(), QStringList{QStringLiteral("1 renglón será borrado")});
    EXPECT_EQ(u.last().icon, ui::Icon::Question);
    // Without this, messages() would still hold the question of the first deletion and the
    // comparison below would fail.
    u.clearShown();
    u.answer(ui::Answer::Ok);
    r = borra(QStringLiteral("6"), QStringLiteral("9"));
    EXPECT_TRUE(r.borrado);
    EXPECT_EQ(u.messages(), QStringList{QStringLiteral("4 renglones serán borrados")});
    EXPECT_EQ(log(), (QStringList{QStringLiteral("1 renglón borrado N=5"), QStringLiteral("4 renglones borrados N=6-9")}));
    EXPECT_EQ(restantes(), (QList<int>{1, 2, 3, 4, 10}));
    // One row from the first deletion plus four from the second, each copied to Audit.
    EXPECT_EQ(cuenta(Globales().TablaAudit), 5);

    // Cancelled: nothing goes; an empty range asks nothing.
    u.answer(ui::Answer::Cancel);
    EXPECT_FALSE(borra(QStringLiteral("1"), QStringLiteral("2")).borrado);
    // No answer is queued for this call or the next: without rows in the range, no question may
    // appear.
    EXPECT_FALSE(borra(QStringLiteral("20"), QStringLiteral("30")).borrado);
    EXPECT_FALSE(borra(QStringLiteral("x"), QString()).borrado);   // not a number: row 0
    EXPECT_EQ(restantes(), (QList<int>{1, 2, 3, 4, 10}));
}

TEST_P(Renglones, FilterAliasIsRebuiltAndBound)
{
    llenaSerie(6);   // shifts 1 2 1 2 1 2
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    // The alias, its brackets and the outer blanks become the plain condition TURNO = 2, which is
    // also what the log shows.
    const ResultadoBorrado r = borra(QStringLiteral("1"), QStringLiteral("5"), QStringLiteral(" [shift] = 2 "));
    EXPECT_TRUE(r.borrado);
    EXPECT_EQ(r.filtro, QStringLiteral("TURNO = 2"));
    // Of rows 1 to 5, numbers 2 and 4 have shift 2. Row 6 has it too but lies outside the range.
    EXPECT_EQ(restantes(), (QList<int>{1, 3, 5, 6}));
    EXPECT_EQ(log(), QStringList{QStringLiteral("2 renglones borrados N=1-5 (TURNO = 2)")});

    // A filter that is not a plain condition deletes nothing and says where.
    for (const QString& malo : {QStringLiteral("TURNO = 1; DELETE FROM Datos"), QStringLiteral("NADA = 1"),
                                QStringLiteral("TURNO = 1 OR 1=1) --")}) {
        // Each bad filter must give exactly one box, the warning, so the count has to start from
        // zero every time.
        u.clearShown();
        u.answer(ui::Answer::Ok);
        EXPECT_FALSE(borra(QStringLiteral("1"), QStringLiteral("6"), malo).borrado);
        ASSERT_EQ(u.shown().size(), 1) << malo.toStdString();
        EXPECT_EQ(u.last().icon, ui::Icon::Exclamation);
        EXPECT_TRUE(u.last().text.contains(malo)) << u.last().text.toStdString();
    }
    EXPECT_EQ(restantes(), (QList<int>{1, 3, 5, 6}));
}

TEST_P(Renglones, OrteviaKeepsRowsWithAnOrderWhateverTheFilter)
{
    FilaPrueba f;
    QList<FilaPrueba> fs;
    for (int i = 0; i < 4; ++i) {
        f.fecha = QDateTime(QDate(2026, 3, 1), QTime(8, i));
        // Only the third row, N = 3, gets an order; the other three are stored with NULL.
        f.orden = i == 2 ? QVariant(QStringLiteral("123")) : QVariant();
        fs << f;
    }
    llena(fs);
    // The order check depends on the company name, so it is set here and nowhere else in these
    // tests.
    Globales().NombreEmpresa = QStringLiteral("Plásticos Ortevia S.A.");
    ui::TestUi u;
    u.answer(ui::Answer::Ok);
    // No row has shift 9, so the filter alone would select nothing. The refusal shows that the
    // check looks at the whole range from 1 to 4, row 3 included.
    EXPECT_FALSE(borra(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("TURNO = 9")).borrado);
    ASSERT_EQ(u.shown().size(), 1);
    EXPECT_EQ(u.last().text, QStringLiteral("DialBorr\nNo se permite eliminar registros con contenido en ORDEN"));
    EXPECT_EQ(u.last().icon, ui::Icon::Critical);
    EXPECT_EQ(cuenta(Globales().TablaDatos), 4);
    // Outside the row with the order the rows may go.
    u.answer(ui::Answer::Ok);
    EXPECT_TRUE(borra(QStringLiteral("1"), QStringLiteral("2")).borrado);
}

// The change dates go back to the earliest deleted row, never forward past
// a change the monitors have not seen yet.
TEST_P(Renglones, ChangeDatesTakeTheEarlierOfPendingAndDeleted)
{
    llenaSerie(6);
    // The series starts at 08:00 with an hour between rows, so row 3 is at 10:00.
    const double fila3 = vb::ToDate(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    const struct {
        double pendiente;
        // In the first case the pending date is far ahead, so the date of row 3 replaces it. In
        // the second it is already earlier than row 5 and has to stay.
        double esperado;
    } casos[] = {{vb::DateSerial(2999, 12, 31), fila3}, {vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 1, 1)}};
    int ini = 3;
    for (const auto& k : casos) {
        Principal().FechaCambioRangos = k.pendiente;
        Principal().FechaCambioEstado = k.pendiente;
        ui::TestUi u;
        u.answer(ui::Answer::Ok);
        ASSERT_TRUE(borra(vb::CStr(ini), vb::CStr(ini + 1)).borrado);
        EXPECT_DOUBLE_EQ(Principal().FechaCambioRangos, k.esperado);
        EXPECT_DOUBLE_EQ(Principal().FechaCambioEstado, k.esperado);
        // Rows 3 and 4 are gone after the first case, so the second one deletes 5 and 6.
        ini += 2;
    }
}

// A log that cannot be written takes the copy and the deletion back with
// it: the rows stay, Audit stays empty, the box names the statement.
TEST_P(Renglones, FailureLeavesEveryRow)
{
    llenaSerie(4);
    {
        // The inner block ends this connection before the deletion starts, so it cannot hold a
        // lock on the file.
        db::Conexion c = abre();
        if (TablaExisteSQL(c, Globales().TablaLog) != QLatin1String("NO"))
            c.Execute(QStringLiteral("DROP TABLE ") + Globales().TablaLog);
        // A view with the log's name and columns takes the place of the table: it is found as the
        // log, but the entry cannot be written to it.
        c.Execute(QStringLiteral("CREATE VIEW ") + Globales().TablaLog
                  + QStringLiteral(" AS SELECT N AS FECHA, OPERADOR AS USUARIO, OPERADOR AS ACCION, OPERADOR AS RAZON FROM ")
                  + Globales().TablaDatos);
    }
    ui::TestUi u;
    // Two answers, one for the question and one for the error box that follows it.
    u.answer(ui::Answer::Ok);
    u.answer(ui::Answer::Ok);
    EXPECT_FALSE(borra(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("TURNO = 1")).borrado);
    EXPECT_EQ(cuenta(Globales().TablaDatos), 4);
    // Audit may not exist on the server kind. The existence test comes first so that the count
    // does not run on a missing table.
    EXPECT_TRUE(TablaExisteSQL(Globales().ConDatos, Globales().TablaAudit) == QLatin1String("NO")
                || cuenta(Globales().TablaAudit) == 0);
    ASSERT_EQ(u.shown().size(), 2);
    EXPECT_TRUE(u.last().text.startsWith(QStringLiteral("DialBorr cmdAceptar_Click.\n\n"))) << u.last().text.toStdString();
    // Range and filter stand in separate brackets, so an OR inside the filter could not reach rows
    // beyond the range.
    EXPECT_TRUE(u.last().text.endsWith(QStringLiteral("\n\nDelete from ") + Globales().TablaDatos
                                       + QStringLiteral(" where (N between 1 and 2) and (TURNO = 1)")))
        << u.last().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, Renglones, ::testing::Values(Motor::Jet, Motor::Odbc), test::nombreMotor);

} // namespace
