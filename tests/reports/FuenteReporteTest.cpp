#include "reports/FuenteReporte.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/VbError.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class FuenteInforme : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().TipoBD = tipobd::Jet;
        const QString path = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(path), QString());
        Globales().CadenaTrabajo = ConnStr(path);
    }
    void TearDown() override { Globales().reset(); }
    QVariantList fila(const QString& titulo)
    {
        db::Conexion con;
        con.Open(Globales().CadenaTrabajo);
        db::Recordset rs = con.OpenRecordset(QStringLiteral("Select Margen, Rens, Cols, Font, Ptos from INFORME where TITULO=?"),
                                             db::CursorType::Static, db::LockType::ReadOnly, {titulo});
        if (rs.Eof())
            return {};
        return {rs.value(0), rs.value(1), rs.value(2), rs.value(3), rs.value(4)};
    }
    QTemporaryDir dir;
};

TEST_F(FuenteInforme, ANewWindowGetsArial8AndItsRowWithTheDefaultPage)
{
    const QString caption = QStringLiteral("Gráfica de control X-R");
    const FuenteReporte f = LeeFuenteInforme(caption);
    EXPECT_EQ(f, FuenteReporte{});
    EXPECT_EQ(TextoFuenteBoton(f), QStringLiteral("Arial-8"));
    // Storing the unchanged font (a cancelled dialog) still adds the row.
    ASSERT_TRUE(GuardaFuenteInforme(caption, f));
    EXPECT_EQ(fila(caption), (QVariantList{0, 60, 100, QStringLiteral("Arial"), 8.0}));
}

TEST_F(FuenteInforme, CaptionsAgreeingInTheirFirst50CharactersShareOneFontAndApostrophesAreBound)
{
    const QString largo = QString(48, QLatin1Char('x')) + QStringLiteral("O'Brien's chart");
    const FuenteReporte elegida{QStringLiteral("DejaVu Serif"), 10.5f, true, true};
    ASSERT_TRUE(GuardaFuenteInforme(largo, elegida));
    EXPECT_EQ(LeeFuenteInforme(largo.left(50) + QStringLiteral(" other tail")), elegida);
    const QString apostrofe = QStringLiteral("Operator's ' or 1=1 --");
    ASSERT_TRUE(GuardaFuenteInforme(apostrofe, FuenteReporte{QStringLiteral("Tahoma"), 9, false, false}));
    EXPECT_EQ(LeeFuenteInforme(apostrofe).FuenteFont, QStringLiteral("Tahoma"));
    EXPECT_EQ(LeeFuenteInforme(QStringLiteral("Operator")), FuenteReporte{});
    ASSERT_TRUE(GuardaFuenteInforme(apostrofe, elegida));
    EXPECT_EQ(LeeFuenteInforme(apostrofe), elegida);
    EXPECT_EQ(fila(apostrofe).at(1), 60);
}

TEST_F(FuenteInforme, AViewerRowWithoutAFontIsTheCallersError)
{
    db::Conexion con;
    con.Open(Globales().CadenaTrabajo);
    con.Execute(QStringLiteral("Insert into INFORME (TITULO, Margen, Rens, Cols) values ('Report', 5, 50, 80)"));
    con.Close();
    EXPECT_THROW(LeeFuenteInforme(QStringLiteral("Report")), vb::VbError);
}

TEST_F(FuenteInforme, TheFontButtonShowsTheMembers)
{
    QPushButton b;
    MuestraFuenteBoton(FuenteReporte{QStringLiteral("DejaVu Sans"), 12.5f, true, false}, b);
    EXPECT_EQ(b.text(), QStringLiteral("DejaVu Sans-12.5"));
    EXPECT_TRUE(b.font().bold());
    EXPECT_FALSE(b.font().italic());
    EXPECT_DOUBLE_EQ(b.font().pointSizeF(), 12.5);
}

} // namespace
