/*
 * Checks the defects report from the rows of the sheets to the cells of its HTML tables, and apart
 * from it the rule that judges a single value. The fixture works on the INSPEC sheets of two
 * machines; a test writes rows, builds the window, sets the scope, shows it, clicks bPreparar and
 * reads the document whose path was recorded in abiertos. The expected labels come from the
 * program's language table, so the tests do not depend on their wording.
 */
#include "HojaMuestra.h"
#include "platform/vb/Format.h"
#include "reports/Defectos.h"
#include "reports/forms/RDefect.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vt;

namespace {

// The defects report over a window of 3 March 2025 on the sample's format
// INSPEC (RAYAS, GOLPES: kind A, upper limits 3 and 2; COLOR: L; DEFECTO:
// D), product EJE-100 on TORNO1 and TORNO2, rows written by the test.
class RDefectForm : public test::HojaMuestra {
protected:
    RDefectForm() : HojaMuestra(QStringLiteral("INSPEC"), {QStringLiteral("TORNO1"), QStringLiteral("TORNO2")}) {}
    // Machines count from 1 in the constructor's order, so 1 writes to hojas[0], TORNO1. The
    // minutes become a fraction of a day added to the period's start: 300 gives 300 / 1440, about
    // 0.208 of a day, or five hours. GOLPES stays at 0, so only RAYAS and DEFECTO can make a
    // defect; 'ROJO' begins with R but must not count, COLOR being of kind L.
    void fila(int maquina, double minutos, const QVariant& rayas, const QVariant& defecto)
    {
        hojas[size_t(maquina - 1)].Execute(
            QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, RAYAS, GOLPES, COLOR, DEFECTO) "
                           "VALUES (?, 1, 'OPER1', 0, ?, 0, 'ROJO', ?)"),
            {vb::FromDate(desde + minutos / 1440), rayas, defecto});
    }
};

QString T(int item) { return Globales().TablaIdioma.text(1, item, 38); }

} // namespace

TEST_F(RDefectForm, RowsAndDefectsAreCountedPerProductMachineAndCharacteristic)
{
    // RAYAS above 3 and DEFECTO beginning with r or R are defects; 3 itself,
    // "Bien" and the colour are not; a row with two defects is one
    // defective row. TORNO2 has no row in the period: no column.
    fila(1, 1, 0, QStringLiteral("rayado"));
    fila(1, 2, 4, QStringLiteral("Bien"));
    fila(1, 3, 5, QStringLiteral("R1"));
    fila(1, 4, 3, QVariant());
    fila(2, 60 * 5, 9, QStringLiteral("R"));   // after the period
    RDefect w;
    // Lower case and a trailing blank must still find TORNO1, which the report heads with the
    // catalog's spelling.
    Seleccion().SelMaquinas.asigna({QStringLiteral("torno1 "), QStringLiteral("TORNO2")});
    w.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    ASSERT_EQ(abiertos.size(), 1);
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_TRUE(h.textos().contains(T(0)));
    // the format's title, then tables 1 to 3
    ASSERT_EQ(h.tablas.size(), 4);
    const QList<QStringList> t1 = filas(h, 1);
    ASSERT_EQ(t1.size(), 4);
    EXPECT_EQ(t1[0], (QStringList{"", T(5), "TORNO1", T(6)}));
    EXPECT_EQ(t1[1], (QStringList{T(4), "", T(3), T(7), T(3), T(7)}));
    EXPECT_TRUE(t1[2][0].startsWith(QStringLiteral("EJE-100 "))) << t1[2][0].toStdString();
    // Rows, then defective rows, for TORNO1 and again for the total. Of the four rows, "rayado",
    // the 4 and the pair 5 with "R1" make three defective.
    EXPECT_EQ(t1[2].mid(1), (QStringList{"", "4", "3", "4", "3"}));
    EXPECT_EQ(t1[3], (QStringList{T(6), "", "4", "3", "4", "3"}));
    EXPECT_EQ(h.tablas[1][2].clase, QStringLiteral("alt"));
    const QList<QStringList> t2 = filas(h, 2);
    ASSERT_EQ(t2.size(), 4);
    EXPECT_EQ(t2[0], (QStringList{T(1), "", "EJE-100", T(6)}));
    EXPECT_TRUE(t2[1][0].startsWith(QStringLiteral("1 "))) << t2[1][0].toStdString();
    // Here defects are counted, not rows: RAYAS has 4 and 5, DEFECTO has "rayado" and "R1". The
    // total is therefore 4 against the 3 defective rows of table 1, and characteristics without a
    // defect get no line.
    EXPECT_EQ(t2[1].mid(1), (QStringList{"", "2", "2"}));
    EXPECT_TRUE(t2[2][0].startsWith(QStringLiteral("4 "))) << t2[2][0].toStdString();
    EXPECT_EQ(t2[2].mid(1), (QStringList{"", "2", "2"}));
    EXPECT_EQ(t2[3], (QStringList{"", T(6), "4", "4"}));
    const QList<QStringList> t3 = filas(h, 3);
    ASSERT_EQ(t3.size(), 4);
    EXPECT_EQ(t3[0], (QStringList{T(2), "", "TORNO1", T(6)}));
    EXPECT_EQ(t3[3], (QStringList{"", T(6), "4", "4"}));
}

TEST_F(RDefectForm, WithoutDefectsOnlyTableOneAndAProductWithoutRowsKeepsItsRow)
{
    fila(1, 1, 1, QStringLiteral("Bien"));
    RDefect w;
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
    Seleccion().SelProductos.asigna({QStringLiteral("EJE-100"), QStringLiteral("TAPA-A")});
    w.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    ASSERT_EQ(abiertos.size(), 1);
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    // The format's title and table 1; the tables that break the defects down are written only when
    // there are some.
    ASSERT_EQ(h.tablas.size(), 2);
    const QList<QStringList> t1 = filas(h, 1);
    // EJE-100 only: TAPA-A is no product of the format's in this scope's machines
    ASSERT_GE(t1.size(), 4);
    // A count of zero is a point in the machine's column but a 0 in the total's.
    EXPECT_EQ(t1[2].mid(1), (QStringList{"", "1", ".", "1", "0"}));
}

TEST(Defectos, TheDefectRulesByKindAndSides)
{
    HistEspecificacionesT hist;
    hist.reset(1);
    RegEspecificacion e;
    // In force from date 1 while the cases are judged at date 2, so the limits 10 and 20 apply to
    // them all.
    e.FechaVigor = 1;
    e.InfE = 10;
    e.SupE = 20;
    hist.agrega(1, e);
    struct Caso {
        const char* tipo;
        const char* lados;
        QVariant valor;
        bool defecto;
    };
    const Caso casos[] = {
        {"D", "B", QStringLiteral("rechazo"), true}, {"D", "B", QStringLiteral("Rechazo"), true},
        {"D", "B", QStringLiteral("bueno"), false},  {"V", "B", 20.0, false},
        {"V", "B", 20.001, true},                    {"V", "B", 9.999, true},
        {"V", "I", 25.0, false},                     {"V", "I", 9.0, true},
        {"A", "S", 21.0, true},                      {"A", "S", 5.0, false},
        {"V", "N", 99.0, false},                     {"L", "B", QStringLiteral("R"), false},
        {"V", "B", QVariant(), false},
    };
    for (const Caso& c : casos) {
        RegCaracteristica r;
        r.TipoAnalisis = QLatin1String(c.tipo);
        r.LadosLimite = QLatin1String(c.lados);
        EXPECT_EQ(ValorDefectuoso(r, hist, 1, c.valor, 2), c.defecto) << c.tipo << c.lados << c.valor.toString().toStdString();
    }
}

TEST_F(RDefectForm, AHundredAndFiftyProductsOfOneFormatAreAllReported)
{
    // Products beyond any fixed bound, in any letter case and with blanks
    // in the scope; only EJE-100 has machines and rows.
    QTemporaryDir copia;
    // The catalog is closed before the switch to a copy in the temporary folder and opened again
    // after it, so that the products inserted below go into the copy.
    Globales().ConConfig.Close();
    UsaCopiaCatalogo(copia.path());
    ASSERT_TRUE(OpenDBOK(Globales().CadenaConfig, Globales().ConConfig, true));
    QStringList productos{QStringLiteral(" eje-100 ")};
    for (int i = 1; i <= 149; ++i) {
        // Three digits make the text order agree with the numeric one, P001 to P149, so P149 comes
        // last.
        const QString p = QStringLiteral("P") + vb::Format(i, QStringLiteral("000"));
        Globales().ConConfig.Execute(QStringLiteral("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'INSPEC')"), {p});
        // The catalog holds the key in capitals and the scope in small letters, so the report has
        // to match them without regard to case.
        productos << p.toLower();
    }
    fila(1, 1, 5, QStringLiteral("Bien"));
    RDefect w;
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
    Seleccion().SelProductos.asigna(productos);
    w.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    ASSERT_EQ(abiertos.size(), 1);
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    const QList<QStringList> t1 = filas(h, 1);
    // two head rows, 150 products, the totals
    ASSERT_EQ(t1.size(), 2 + 150 + 1);
    // Products fill rows 2 to 151, after the two head rows: EJE-100 first, P149 at 2 + 149, and
    // the totals at 152.
    EXPECT_TRUE(t1[2][0].startsWith(QStringLiteral("EJE-100"))) << t1[2][0].toStdString();
    EXPECT_EQ(t1[2].mid(1), (QStringList{"", "1", "1", "1", "1"}));
    EXPECT_TRUE(t1[151][0].startsWith(QStringLiteral("P149"))) << t1[151][0].toStdString();
    EXPECT_EQ(t1[151].mid(1), (QStringList{"", ".", ".", "0", "0"}));
    EXPECT_EQ(t1[152], (QStringList{T(6), "", "1", "1", "1", "1"}));
}
