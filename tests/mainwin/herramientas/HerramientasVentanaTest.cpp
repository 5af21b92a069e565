// The search windows, the column copy and the row dialogs over the main
// window with the sample plant's sheet DIMEN / TORNO1 / EJE-100 open.

#include "core/kinds/ConexionBD.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Dates.h"
#include "sheet/forms/CopiaCol.h"
#include "sheet/forms/DialBorr.h"
#include "sheet/forms/DialBusc.h"
#include "sheet/forms/DialBuscAll.h"
#include "sheet/forms/DialInse.h"
#include "sheet/HerramientasHoja.h"
#include "sheet/HojaDatos.h"

#include "common/Modal.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <ostream>

using namespace vt;

namespace {

class Herramientas : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        // Rights 3 (sheet data) and 5 (changes) beside the operator's own.
        Globales().ConConfig.Execute(QStringLiteral("Update USU set USUPODER=? where USUCLAVE=?"),
                                     {QStringLiteral("00111100010001"), QStringLiteral("OPER1")});
        abre();
        Principal().FechaCambioRangos = Principal().FechaCambioEstado = vb::DateSerial(2999, 12, 31);
    }
    db::Conexion hoja()
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        return c;
    }
    QVariant valor(const QString& sql, const QVariantList& p = {})
    {
        db::Conexion c = hoja();
        db::Recordset rs = c.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, p);
        return rs.Eof() ? QVariant() : rs.value(0);
    }
    qint64 filas() { return valor(QStringLiteral("SELECT COUNT(*) FROM Datos")).toLongLong(); }
    qint64 nActual() { return w->Table2->model()->value(w->Table2->Row(), 0).toLongLong(); }
};

TEST_F(Herramientas, MenusOfTheOpenSheet)
{
    for (const char* m : {"MBuscar", "MBuscarAll", "MCopiar", "MInsertar", "MBorrar"})
        EXPECT_TRUE(w->items.value(QLatin1String(m))->isEnabled()) << m;
}

TEST_F(Herramientas, TheRowMenuFollowsTheCurrentRowColumnAndRights)
{
    QMenu* menu = w->menus.value(QStringLiteral("MRenglon"));
    ASSERT_NE(menu, nullptr);
    auto abierto = [&](int fila, int col) {
        w->Table2->setCurrentCell(fila, col);
        menu->popup(QPoint(0, 0));
        QStringList on;
        for (const char* m : {"MRecalc", "MBorrar", "MInsertar"})
            if (w->items.value(QLatin1String(m))->isEnabled())
                on << QLatin1String(m);
        menu->hide();
        return on.join(u' ');
    };
    const int nueva = int(w->Table2->model()->dataRows());
    ASSERT_TRUE(w->Table2->model()->isNewRowLine(nueva));
    Globales().Caracteristicas[2].ModoCaptura = QStringLiteral("C");
    EXPECT_EQ(abierto(3, 6), QStringLiteral("MBorrar MInsertar"));
    EXPECT_EQ(abierto(3, 7), QStringLiteral("MRecalc MBorrar MInsertar")) << "a computed column";
    EXPECT_EQ(abierto(nueva, 7), QStringLiteral("MRecalc")) << "nothing to delete or insert before on the new-row line";
    EXPECT_EQ(abierto(3, 2), QStringLiteral("MBorrar MInsertar")) << "a reserved column recalculates nothing";
    Globales().DerechosUsuario.derecho[5] = false;
    EXPECT_EQ(abierto(3, 6), QStringLiteral("MBorrar MInsertar")) << "without right 5 deleting says why it is refused";
    QFile f(Globales().RutaConf + QStringLiteral("NoInsertRows.omx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(abierto(3, 6), QStringLiteral("MBorrar"));
    Globales().DerechosUsuario.derecho[5] = true;
    Globales().TipoFormato = QStringLiteral("U");
    EXPECT_EQ(abierto(3, 7), QString()) << "a union sheet";
}

TEST_F(Herramientas, ColumnSearchPrefillsAndSteps)
{
    w->Table2->setCurrentCell(0, 1);
    w->items.value(QStringLiteral("MBuscar"))->trigger();
    ASSERT_NE(w->dialBusc, nullptr);
    DialBusc& d = *w->dialBusc;
    // The box is prefilled once the window is active.
    for (int k = 0; k < 100 && d.Text1->text().isEmpty(); ++k)
        QTest::qWait(20);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.windowTitle(), TituloDeMenu(LangText(35, 1)));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("Fecha >= #yyyy-mm-dd#"));
    EXPECT_EQ(d.Text1->cursorPosition(), 10);
    // The sample's rows are 30 minutes apart from 6 January 2025 06:00.
    d.Text1->setText(QStringLiteral("Fecha >= #2025-01-06 12:00#"));
    QTest::mouseClick(d.bFind[0], Qt::LeftButton);
    EXPECT_EQ(nActual(), 13);
    QTest::mouseClick(d.bFind[2], Qt::LeftButton);
    EXPECT_EQ(nActual(), 14);
    QTest::mouseClick(d.bFind[1], Qt::LeftButton);
    EXPECT_EQ(nActual(), 13);
    // A condition the grid cannot read only beeps: the row stays.
    d.Text1->setText(QStringLiteral("Fecha >=== 3"));
    QTest::mouseClick(d.bFind[2], Qt::LeftButton);
    EXPECT_EQ(nActual(), 13);
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Herramientas, SheetSearchStepsThroughHits)
{
    // Three rows mark a finish no other row has, one of them twice.
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET ACABADO = 'Zq' WHERE N IN (20, 40); "
                                              "UPDATE Datos SET ACABADO = 'ZqZq' WHERE N = 30; "
                                              "UPDATE Datos SET OPERADOR = 'Zq' WHERE N = 50"));
    w->RefrescaHoja();
    w->items.value(QStringLiteral("MBuscarAll"))->trigger();
    ASSERT_NE(w->dialBuscAll, nullptr);
    DialBuscAll& d = *w->dialBuscAll;
    QTest::keyClicks(d.Text1, QStringLiteral("Zq"));
    QTest::mouseClick(d.bGo, Qt::LeftButton);
    ASSERT_EQ(d.aciertos().size(), 4);   // the operator's name only with the audit view
    EXPECT_EQ(d.lblCount->text(), QStringLiteral("1 / 4"));
    EXPECT_EQ(nActual(), 20);
    EXPECT_EQ(w->Table2->Col(), 9);   // ACABADO
    QTest::mouseClick(d.bFind[2], Qt::LeftButton);
    QTest::mouseClick(d.bFind[2], Qt::LeftButton);
    EXPECT_EQ(nActual(), 30);
    EXPECT_EQ(d.lblCount->text(), QStringLiteral("3 / 4"));
    QTest::mouseClick(d.bFind[3], Qt::LeftButton);
    QTest::mouseClick(d.bFind[2], Qt::LeftButton);   // ">" on the last stays
    EXPECT_EQ(d.lblCount->text(), QStringLiteral("4 / 4"));
    EXPECT_EQ(nActual(), 40);
    // Letter case counts: nothing found, the buttons off.
    d.Text1->setText(QStringLiteral("zq"));
    QTest::mouseClick(d.bGo, Qt::LeftButton);
    EXPECT_EQ(d.lblCount->text(), QStringLiteral("0"));
    EXPECT_FALSE(d.bFind[0]->isEnabled());
}

TEST_F(Herramientas, InsertedRowsFollowTheCurrentRowAndAreRenumbered)
{
    const qint64 antes = filas();
    w->Table2->setCurrentCell(9, 6);   // N 10, 06 January 2025 10:30
    test::OnModal([](QWidget* m) {
        auto* d = qobject_cast<DialInse*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->chkRenum->isChecked());
        d->Text1->setText(QStringLiteral("3"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    w->items.value(QStringLiteral("MInsertar"))->trigger();
    EXPECT_EQ(filas(), antes + 3);
    // Renumbered: the new rows are 11 to 13, one second apart.
    for (int k = 1; k <= 3; ++k) {
        const QVariant f = valor(QStringLiteral("SELECT FECHA FROM Datos WHERE N = ?"), {10 + k});
        EXPECT_EQ(vb::FromDate(FechaDeCelda(f)), QDateTime(QDate(2025, 1, 6), QTime(10, 30, k))) << k;
        EXPECT_TRUE(valor(QStringLiteral("SELECT DIAM FROM Datos WHERE N = ?"), {10 + k}).isNull());
    }
}

TEST_F(Herramientas, DeletionWithoutRenumberingUnderThePolicy)
{
    Globales().PoliticaSeguridad.RDeReRe = 1;
    Globales().PoliticaSeguridad.RMaBiCa = 1;
    Globales().PoliticaSeguridad.RMaCoEl = 1;
    const qint64 antes = filas();
    w->Table2->setCurrentCell(4, 6);   // N 5
    ui.answer(ui::Answer::Ok);
    test::OnModal([](QWidget* m) {
        auto* d = qobject_cast<DialBorr*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->chkRenum->isChecked());
        EXPECT_FALSE(d->chkRenum->isEnabled());
        EXPECT_EQ(d->Text1->text(), QStringLiteral("5"));
        d->Text2->setText(QStringLiteral("9"));
        QTest::keyClicks(d->Filt, QStringLiteral("[shift] = 1"));
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
    w->items.value(QStringLiteral("MBorrar"))->trigger();
    const qint64 borradas = antes - filas();
    ASSERT_GT(borradas, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Datos WHERE N BETWEEN 5 AND 9 AND TURNO = 1")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Audit")).toLongLong(), borradas);
    // Not renumbered: the gap stays; the grid shows the row before it.
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(N) FROM Datos")).toLongLong(), antes);
    EXPECT_EQ(nActual(), 4);
    EXPECT_TRUE(valor(QStringLiteral("SELECT ACCION FROM Log")).toString().endsWith(QStringLiteral("N=5-9 (TURNO = 1)")));
    EXPECT_EQ(DialBorr::Filtro, QStringLiteral("TURNO = 1"));
}

TEST_F(Herramientas, ColumnCopyIntoTheSameSheet)
{
    Globales().PoliticaSeguridad.RMaBiCa = 1;
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET LONG = NULL WHERE N <= 10 AND N <> 4; "
                                              "UPDATE Datos SET FECHA = (SELECT FECHA FROM Datos WHERE N = 3) WHERE N = 4; "
                                              "UPDATE Datos SET BITACORA = '@DIAM visto $DIAM SUPV1 06-ene-2025  06:00:00' "
                                              "WHERE N = 4"));
    w->RefrescaHoja();
    w->Table2->setCurrentCell(9, 6);   // DIAM, N 10
    CopiaCol d(w->Table2, w);
    EXPECT_EQ(d.windowTitle(), LangText(0, 9) + QStringLiteral(" DIAM"));
    EXPECT_EQ(d.RenIni->text(), QStringLiteral("1"));
    EXPECT_EQ(d.RenFin->text(), QStringLiteral("10"));
    d.Caracteristica->setText(QStringLiteral("long"));   // found in upper case
    int escritas = 0;
    PeticionCopia p{d.RenIni->text(), d.RenFin->text(), d.Formato->text(), d.Maquina->text(), d.Producto->text(),
                    d.Caracteristica->text(), 1};
    ASSERT_EQ(CopiaColumna(p, &escritas), ResultadoCopia::Hecha);
    EXPECT_EQ(escritas, 10);
    // Rows 3 and 4 share a date and only row 3's column is empty: the
    // second value makes a new row.
    const QVariant long4 = valor(QStringLiteral("SELECT LONG FROM Datos WHERE N = 4"));
    ASSERT_FALSE(long4.isNull());
    const qint64 nuevas = valor(QStringLiteral("SELECT COUNT(*) FROM Datos WHERE N > 300")).toLongLong();
    EXPECT_EQ(nuevas, 1);
    for (int n : {1, 2, 3, 5, 10})
        EXPECT_EQ(valor(QStringLiteral("SELECT LONG FROM Datos WHERE N = ?"), {n}),
                  valor(QStringLiteral("SELECT DIAM FROM Datos WHERE N = ?"), {n}))
            << n;
    EXPECT_EQ(valor(QStringLiteral("SELECT LONG FROM Datos WHERE N = 4")), long4);
    EXPECT_EQ(valor(QStringLiteral("SELECT LONG FROM Datos WHERE N > 300")), valor(QStringLiteral("SELECT DIAM FROM Datos WHERE N = 4")));
    // The new row takes the log book of its source without the signature
    // given there: only the signing step signs.
    EXPECT_EQ(valor(QStringLiteral("SELECT BITACORA FROM Datos WHERE N > 300")).toString().trimmed(), QStringLiteral("@DIAM visto"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT ACCION FROM Log ORDER BY FECHA DESC")).toString().startsWith(QStringLiteral("10 ")));
    EXPECT_DOUBLE_EQ(Principal().FechaCambioRangos, vb::ToDate(QDateTime(QDate(2025, 1, 6), QTime(6, 0))));
    // A range without rows writes nothing and counts as done.
    p.renIni = QStringLiteral("5000");
    p.renFin = QStringLiteral("6000");
    EXPECT_EQ(CopiaColumna(p), ResultadoCopia::Hecha);
}

TEST_F(Herramientas, ColumnCopyRefusesTargetsByName)
{
    const struct {
        const char* f;
        const char* m;
        const char* p;
        const char* c;
        const char* nombra;
    } casos[] = {
        {"DIMEN", "../TORNO1", "EJE-100", "LONG", "../TORNO1"},
        {"DIMEN", "TORNO1", "EJE/100", "LONG", "EJE/100"},
        {"DIM'EN", "TORNO1", "EJE-100", "LONG", "DIM'EN"},
        {"DIMEN", "..", "EJE-100", "LONG", ".."},
        {"DIMEN", "TORNO9", "EJE-100", "LONG", "TORNO9"},      // not in the catalog
        {"DIMEN", "TORNO1", "EJE-100", "RAYAS", "RAYAS"},      // not in the format
        {"DIMEN", "PRENSA1", "TAPA-A", "LONG", "PRENSA1"},     // no folder of that machine
        {"DIMEN", "TORNO1", "EJE-150", "NOPE", "NOPE"},
    };
    for (const auto& k : casos) {
        ui.answer(ui::Answer::Ok);
        ui.clearShown();
        const PeticionCopia p{QStringLiteral("1"), QStringLiteral("5"), QLatin1String(k.f), QLatin1String(k.m),
                              QLatin1String(k.p), QLatin1String(k.c), 1};
        EXPECT_EQ(CopiaColumna(p), ResultadoCopia::Rechazada) << k.nombra;
        ASSERT_EQ(ui.shown().size(), 1) << k.nombra;
        EXPECT_TRUE(ui.last().text.contains(QLatin1String(k.nombra))) << ui.last().text.toStdString();
        EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    }
}

// The target judges the rows by its own limits, and an error leaves it as
// it was: the copy is one transaction.
TEST_F(Herramientas, ColumnCopyIntoAnotherSheetIsAllOrNothing)
{
    const QString otra = Globales().CarpetaHojas + QStringLiteral("DIMEN/TORNO1/EJE-150.mdb");
    test::SqlCrudo(otra, QStringLiteral("DELETE FROM Datos; CREATE TRIGGER para BEFORE INSERT ON Datos "
                                  "WHEN (SELECT COUNT(*) FROM Datos) >= 3 BEGIN SELECT RAISE(ABORT, 'full'); END;"));
    PeticionCopia p{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("DIMEN"), QStringLiteral("TORNO1"),
                    QStringLiteral("EJE-150"), QStringLiteral("DIAM"), 1};
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(CopiaColumna(p), ResultadoCopia::Error);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("CopiaCol. Aceptar_Click.")));
    db::Conexion c;
    c.Open(ConnStr(otra));
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos")).value(0).toInt(), 0);
    test::SqlCrudo(otra, QStringLiteral("DROP TRIGGER para"));
    // A value far outside EJE-150's limits sets bit 2 there.
    const double nominal = Globales()
                               .ConConfig
                               .OpenRecordset(QStringLiteral("SELECT CXPLMEDE FROM CXP WHERE CXPPRODU = 'EJE-150' AND "
                                                             "CXPCARAC = 'DIAM'"))
                               .value(0)
                               .toDouble();
    test::SqlCrudo(RutaHojaActual(), QStringLiteral("UPDATE Datos SET DIAM = 99 WHERE N = 1; UPDATE Datos SET DIAM = %1 WHERE N = 2")
                                   .arg(nominal));
    ASSERT_EQ(CopiaColumna(p), ResultadoCopia::Hecha);
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT DIAM, FLAGS FROM Datos ORDER BY N"));
    ASSERT_EQ(rs.RecordCount(), 5);
    EXPECT_DOUBLE_EQ(rs.value(0).toDouble(), 99);
    EXPECT_EQ(rs.value(1).toInt() & 2, 2);
    rs.MoveNext();
    EXPECT_EQ(rs.value(1).toInt() & 2, 0);
    // Not the open sheet: its change dates stay.
    EXPECT_DOUBLE_EQ(Principal().FechaCambioRangos, vb::DateSerial(2999, 12, 31));
}

} // namespace

namespace {

// A server installation's data database, a SQLite file reached through the
// driver manager as SQL Server (provider mapped in VTODBC.OMX, sysobjects
// answered from SQLite's schema); the copy reads the open sheet and writes
// the server's sheet table.
TEST_F(Herramientas, ColumnCopyIntoAServerSheet)
{
    EstadoGlobal& g = Globales();
    {
        QFile f(g.RutaConf + QStringLiteral("VTODBC.OMX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLOLEDB.1=SQLite3\r\n");
    }
    g.TipoBD = tipobd::SqlServer;
    g.ServidorBD = QStringLiteral("srv");
    g.UsuarioBD = QStringLiteral("vt");
    g.ClaveBD = QStringLiteral("s3creta");
    g.CatalogoBD = dir.filePath(QStringLiteral("planta"));
    const QString datos = SQLFileDat(g.CatalogoBD);
    test::SqlCrudo(datos, QStringLiteral("CREATE VIEW sysobjects AS SELECT name, CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS Type "
                                   "FROM sqlite_master WHERE type IN ('table', 'view'); "
                                   "CREATE TABLE [Datos_DIMEN_TORNO1_EJE-150] (N INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "FECHA DATETIME NOT NULL, TURNO SMALLINT NOT NULL, OPERADOR NVARCHAR(20) NOT NULL, "
                                   "BITACORA NTEXT NULL, FLAGS SMALLINT NULL, DIAM FLOAT, LONG FLOAT, RUGOS FLOAT, "
                                   "ACABADO NVARCHAR(14))"));
    PeticionCopia p{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("DIMEN"), QStringLiteral("TORNO1"),
                    QStringLiteral("EJE-150"), QStringLiteral("diam"), 1};
    int n = 0;
    ASSERT_EQ(CopiaColumna(p, &n), ResultadoCopia::Hecha);
    EXPECT_EQ(n, 4);
    db::Conexion c;
    c.Open(QStringLiteral("DRIVER={SQLite3};Database=") + datos + u';');
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*), COUNT(DIAM) FROM [Datos_DIMEN_TORNO1_EJE-150]"));
    EXPECT_EQ(rs.value(0).toInt(), 4);
    EXPECT_EQ(rs.value(1).toInt(), 4);
    // A second copy of the same rows finds them by their dates: nothing
    // empty is left there, so the values come as new rows.
    ASSERT_EQ(CopiaColumna(p, &n), ResultadoCopia::Hecha);
    EXPECT_EQ(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [Datos_DIMEN_TORNO1_EJE-150]")).value(0).toInt(), 8);
    EXPECT_TRUE(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [Log_DIMEN_TORNO1_EJE-150]")).value(0).toInt() >= 1);
    // A sheet table the server does not have is named, nothing is created.
    ui.answer(ui::Answer::Ok);
    p.producto = QStringLiteral("BUJE-20");
    EXPECT_EQ(CopiaColumna(p), ResultadoCopia::Rechazada);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("[Datos_DIMEN_TORNO1_BUJE-20]"))) << ui.last().text.toStdString();
    for (const ui::Shown& s : ui.shown())
        EXPECT_FALSE(s.text.contains(QStringLiteral("s3creta")));
}

} // namespace
