#include "catalogs/NivelesVTC.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/LayerError.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"

#include "common/InstalacionMuestra.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Niveles : public vt::test::InstalacionMuestra {
protected:
    // The rows of a grid's query on the sample catalog, first column only.
    static QStringList Codigos(const ConsultaVTC& q)
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        db::Recordset rs;
        rs.Open(q.sql, con, db::CursorType::Static, db::LockType::ReadOnly, q.parametros);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << db::trimBlanks(rs.value(0).toString());
        return out;
    }
};

TEST_F(Niveles, ComandoGivesEachTagsCodeKeepingItsBlanksAndMissingTagsNone)
{
    EstadoGlobal& g = Globales();
    g.AnchoClaveUsu = 8;
    g.AnchoClaveEst = 8;
    g.AnchoClaveCar = 8;
    struct Caso {
        QString comando;
        std::array<const char*, NumNivelesVTC> esperado;  // null: no code
    } casos[] = {
        {QString(), {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {QStringLiteral("OPER:ADMIN   "), {"ADMIN   ", nullptr, nullptr, nullptr, nullptr, nullptr}},
        // A code shorter than its width, at the end of the text, is padded.
        {QStringLiteral("OPER:ADMIN   ESTA:E1      CARA:DI"), {"ADMIN   ", "E1      ", nullptr, nullptr, nullptr, "DI      "}},
        {QStringLiteral("ESTA:E1"), {nullptr, "E1      ", nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Caso& c : casos) {
        const auto codigos = LeeComando(c.comando);
        for (int i = 0; i < NumNivelesVTC; ++i) {
            if (c.esperado[size_t(i)])
                EXPECT_EQ(codigos[size_t(i)].value_or(QStringLiteral("<none>")), QLatin1String(c.esperado[size_t(i)]))
                    << c.comando.toStdString() << " level " << i;
            else
                EXPECT_FALSE(codigos[size_t(i)].has_value()) << c.comando.toStdString() << " level " << i;
        }
        EXPECT_EQ(LeeComando(ArmaComando(codigos)), codigos) << c.comando.toStdString();
    }
    EXPECT_EQ(DescripcionDeLinea(QStringLiteral("TORNO1  Torno CNC 1  (2)")), QStringLiteral("Torno CNC 1  (2)"));
    EXPECT_EQ(DescripcionDeLinea(QStringLiteral("TORNO1 Torno")), QString());
}

TEST_F(Niveles, AHeadingClickSortsAscendingAndTheSameFieldAgainReverses)
{
    struct Caso {
        const char* actual;
        const char* campo;
        const char* nueva;
    } casos[] = {
        {" order by CXFCARAC ASC", "CXFPOSIC", " order by CXFPOSIC ASC"},
        {" order by CXFPOSIC ASC", "CXFPOSIC", " order by CXFPOSIC DESC"},
        {" order by CXFPOSIC DESC", "CXFPOSIC", " order by CXFPOSIC ASC"},
        // The field is looked up as written, letter case included.
        {" order by cxfposic ASC", "CXFPOSIC", " order by CXFPOSIC ASC"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CambiaOrden(QLatin1String(c.actual), QLatin1String(c.campo)), QLatin1String(c.nueva)) << c.actual;

    OrdenesVTC o;
    EXPECT_EQ(o.clausula(GridVTC::Derecha, NivelVTC::CXF), QStringLiteral(" order by CXFCARAC ASC"));
    EXPECT_EQ(o.clausula(GridVTC::Izquierda, NivelVTC::USU), QStringLiteral(" order by USUCLAVE ASC"));
    o.ordena(GridVTC::Izquierda, NivelVTC::EXU, QStringLiteral("ESTDESC1"));
    o.ordena(GridVTC::Izquierda, NivelVTC::EXU, QStringLiteral("ESTDESC1"));
    EXPECT_EQ(o.clausula(GridVTC::Izquierda, NivelVTC::EXU), QStringLiteral(" order by ESTDESC1 DESC"));
    for (NivelVTC n : {NivelVTC::USU, NivelVTC::MXE, NivelVTC::PXM, NivelVTC::FXP, NivelVTC::CXF})
        EXPECT_EQ(o.clausula(GridVTC::Izquierda, n), OrdenInicial(GridVTC::Izquierda, n));
    EXPECT_EQ(o.clausula(GridVTC::Derecha, NivelVTC::EXU), QStringLiteral(" order by EXUESTAC ASC"));
}

TEST_F(Niveles, SearchAndFilterTextsQuoteTheirLiteralsAndSkipEmptyCells)
{
    EXPECT_EQ(CriterioBusqueda(GridVTC::Izquierda, NivelVTC::EXU, QStringLiteral("   ")), QString());
    EXPECT_EQ(CriterioBusqueda(GridVTC::Izquierda, NivelVTC::EXU, QStringLiteral(" E1 ")),
              QStringLiteral("ESTCLAVE like 'E1%'"));
    EXPECT_EQ(CriterioBusqueda(GridVTC::Derecha, NivelVTC::CXF, QStringLiteral("O'B")),
              QStringLiteral("CXFCARAC like 'O''B%'"));
    // Only the key's width is looked at (8 for the sample's stations).
    EXPECT_EQ(CriterioBusqueda(GridVTC::Izquierda, NivelVTC::EXU, QStringLiteral("ABCDEFGHIJ")),
              QStringLiteral("ESTCLAVE like 'ABCDEFGH%'"));

    QList<CeldaFiltro> celdas = {
        {QStringLiteral("ESTCLAVE"), db::adtype::VarWChar, QStringLiteral("E")},
        {QStringLiteral("ESTDESC1"), db::adtype::VarWChar, QStringLiteral("%")},
        {QStringLiteral("ESTMAPA"), db::adtype::VarWChar, QStringLiteral("   ")},
        {QStringLiteral("UsuTries"), db::adtype::SmallInt, QStringLiteral("3")},
        {QStringLiteral("UsuCreDa"), db::adtype::Date, QStringLiteral("2025")},
        {QStringLiteral("ESTDESC2"), db::adtype::VarWChar, QStringLiteral("l'u")},
    };
    EXPECT_EQ(TextoFiltro(celdas),
              QStringLiteral("ESTCLAVE LIKE 'E%%' AND UsuTries = 3 AND ESTDESC2 LIKE 'l''u%'"));
    // The one-character cell shows the "%" it was given; the others stay.
    EXPECT_EQ(celdas[0].texto, QStringLiteral("E%"));
    EXPECT_EQ(celdas[5].texto, QStringLiteral("l'u"));
    QList<CeldaFiltro> vacias = {{QStringLiteral("ESTCLAVE"), db::adtype::VarWChar, QStringLiteral(" % ")}};
    EXPECT_EQ(TextoFiltro(vacias), QString());
}

TEST_F(Niveles, GridQueriesBindTheParentAndShowOnlyRelationsWhoseChildExists)
{
    EstadoGlobal& g = Globales();
    g.OrdenIdiomas = {2, 1, 3, 4, 5, 6, 7};
    const ConsultaVTC izq = ConsultaIzquierda(NivelVTC::EXU, OrdenInicial(GridVTC::Izquierda, NivelVTC::EXU));
    EXPECT_EQ(izq.sql, QStringLiteral("Select ESTCLAVE,ESTDESC2,ESTMAPA,ESTDESC1,ESTDESC3,ESTDESC4,ESTDESC5,ESTDESC6,"
                                      "ESTDESC7 from EST order by ESTCLAVE ASC"));
    EXPECT_EQ(Codigos(izq), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));

    db::Conexion con;
    con.Open(g.CadenaConfig);
    con.Execute(QStringLiteral("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OPER1', 'E9')"));
    con.Execute(QStringLiteral("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('O''R', 'E2')"));
    struct Caso {
        QString padre;
        QStringList esperado;
    } casos[] = {
        {QStringLiteral("ADMIN   "), {QStringLiteral("E1"), QStringLiteral("E2")}},
        // E9 is in no catalog row: its relation is not shown.
        {QStringLiteral("OPER1   "), {QStringLiteral("E1")}},
        // A quote in the parent's code is a value, not SQL.
        {QStringLiteral("O'R"), {QStringLiteral("E2")}},
        {QString(), {}},
    };
    for (const Caso& c : casos) {
        const ConsultaVTC q = ConsultaDerecha(NivelVTC::EXU, c.padre, OrdenInicial(GridVTC::Derecha, NivelVTC::EXU));
        EXPECT_FALSE(q.sql.contains(c.padre.isEmpty() ? QStringLiteral("''") : c.padre)) << q.sql.toStdString();
        EXPECT_EQ(Codigos(q), c.esperado) << c.padre.toStdString();
    }
    con.Execute(QStringLiteral("DELETE FROM EXU WHERE EXUESTAC = 'E9' OR EXUUSUAR = 'O''R'"));
    const ConsultaVTC cxf = ConsultaDerecha(NivelVTC::CXF, QStringLiteral("DIMEN   "), QStringLiteral(" order by CXFPOSIC DESC"));
    EXPECT_EQ(Codigos(cxf), (QStringList{QStringLiteral("ACABADO"), QStringLiteral("RUGOS"), QStringLiteral("LONG"),
                                         QStringLiteral("DIAM")}));
}

TEST_F(Niveles, UserColumnsLockStatusAndProfileAndTheNameUnderThePolicy)
{
    EstadoGlobal& g = Globales();
    const QStringList campos = {QStringLiteral("USUCLAVE"), QStringLiteral("USUDESCR"), QStringLiteral("USUCONTR"),
                                QStringLiteral("USUSSTAT"), QStringLiteral("USUPROFI"), QStringLiteral("UsuTries")};
    for (int politica : {0, 1}) {
        g.PoliticaSeguridad.INoCaNo = qint16(politica);
        const QList<ColumnaVTC> c = ColumnasIzquierda(NivelVTC::USU, campos);
        ASSERT_EQ(c.size(), campos.size());
        EXPECT_FALSE(c[0].soloLectura);
        EXPECT_EQ(c[0].caption, LangText(8, 44) + QStringLiteral(" (8)"));
        EXPECT_EQ(c[1].soloLectura, politica == 1);
        EXPECT_EQ(c[1].fondo.isValid(), politica == 1);
        EXPECT_FALSE(c[2].visible);
        EXPECT_TRUE(c[3].soloLectura && c[3].centrada && c[4].soloLectura && c[4].centrada);
        EXPECT_EQ(c[3].fondo, AmarilloVTC());
        ASSERT_EQ(c[3].valores.size(), 3);
        EXPECT_EQ(c[3].valores[2], qMakePair(QStringLiteral("2"), LangText(24, 42)));
        EXPECT_TRUE(c[5].visible);
        EXPECT_EQ(c[5].caption, QStringLiteral("UsuTries"));
    }
    // Each description column is captioned in its own language.
    g.OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
    QStringList est = {QStringLiteral("ESTCLAVE"), QStringLiteral("ESTDESC1"), QStringLiteral("ESTMAPA"),
                       QStringLiteral("ESTDESC2")};
    const QList<ColumnaVTC> e = ColumnasIzquierda(NivelVTC::EXU, est);
    EXPECT_EQ(e[1].caption, g.TablaIdioma.text(1, 2, 44) + QStringLiteral(" (40)"));
    EXPECT_EQ(e[3].caption, g.TablaIdioma.text(2, 2, 44) + QStringLiteral(" (40)"));
    EXPECT_EQ(e[2].largo, 30);
}

TEST_F(Niveles, ExisteCampoFindsAColumnInAnyCaseAndWordsItsTypeByKind)
{
    EstadoGlobal& g = Globales();
    db::Conexion con;
    con.Open(g.CadenaConfig);
    struct Caso {
        QString tipo;
        const char* columna;
        const char* esperado;
    } casos[] = {
        {tipobd::Jet, "estclave", "Si|TEXT (8)"},
        {tipobd::Jet, " EstDesc1 ", "Si|TEXT (40)"},
        {tipobd::Jet, "NOHAY", "No"},
        {tipobd::SqlServer, "ESTCLAVE", "Si|NVARCHAR (8)"},
        {tipobd::MsOleDbSql, "estclave", "Si|NVARCHAR (8)"},
        {tipobd::Sybase, "ESTCLAVE", "No"},
    };
    for (const Caso& c : casos) {
        g.TipoBD = c.tipo;
        EXPECT_EQ(ExisteCampo(con, QStringLiteral("EST"), QLatin1String(c.columna)), QLatin1String(c.esperado))
            << c.tipo.toStdString() << " " << c.columna;
    }
    g.TipoBD = tipobd::Jet;
    EXPECT_EQ(ExisteCampo(con, QStringLiteral("CXF"), QStringLiteral("CXFPOSIC")), QStringLiteral("Si|INT"));
    EXPECT_THROW(ExisteCampo(con, QStringLiteral("NOTABLA"), QStringLiteral("X")), LayerError);
    // The table's name stays a name, whatever it holds.
    EXPECT_THROW(ExisteCampo(con, QStringLiteral("EST] ; DROP TABLE EST; --"), QStringLiteral("X")), LayerError);
    EXPECT_EQ(ExisteCampo(con, QStringLiteral("EST"), QStringLiteral("ESTCLAVE")), QStringLiteral("Si|TEXT (8)"));
}

TEST_F(Niveles, TheWindowNeverShrinksBelowItsDesignAndControlsScaleWithIt)
{
    EXPECT_EQ(TamanoMinimoVTC(QSize(9000, 9000)), QSize(13560, 9000));
    EXPECT_EQ(TamanoMinimoVTC(QSize(20000, 5000)), QSize(20000, 7560));
    EXPECT_EQ(EscalaDiseno(QRectF(120, 450, 2100, 300), QSizeF(27120, 7560)), QRectF(240, 450, 4200, 300));
    EXPECT_EQ(EscalaDiseno(QRectF(120, 450, 2100, 300), QSizeF(13560, 15120)), QRectF(120, 900, 2100, 600));
}

} // namespace
