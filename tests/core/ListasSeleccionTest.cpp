/*
 * Tests the logic behind the selection lists: the colours of map entries, the explanation added to
 * a list error, and the SQL text with its bound values. Colours take two steps, first from status
 * to a pair of entry numbers, then from those numbers to colour values. The tests set the shared
 * globals and parameters directly and reset them afterwards, because later tests read the same
 * objects.
 */
#include "core/Globales.h"
#include "core/config/Colores.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(ListasSeleccion, MapColoursFollowTheStatusBits)
{
    struct Case {
        QVariant s;
        bool controlado;
        int texto, fondo;
    };
    // Bit 2 picks text entry 13 instead of 12. Bits 1 and 4 pick the background: 3 for bit 1, 4
    // for bit 4, 5 for both. So 6 = 4 + 2 gives 13 and 4. With neither bit the background is 1, or
    // 2 when controlado is set. Null and 8, beyond the three bits, give 11 and 1.
    const QList<Case> cases{{0, false, 12, 1}, {1, false, 12, 3}, {2, false, 13, 1}, {3, false, 13, 3}, {4, false, 12, 4},
                            {5, false, 12, 5}, {6, false, 13, 4}, {7, false, 13, 5}, {QVariant(), false, 11, 1},
                            {8, false, 11, 1},  {0, true, 12, 2},  {2, true, 13, 2},  {1, true, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.toString().toStdString());  // Qt form: trace text
        const QPair<int, int> e = EntradasColorMapa(c.s, c.controlado);
        EXPECT_EQ(e.first, c.texto);
        EXPECT_EQ(e.second, c.fondo);
    }
}

TEST(ListasSeleccion, MapColoursComeFromTheCaptureColourCode)
{
    // Clears the capture colours, so that the first check meets the state before a colour file is
    // loaded.
    Parametros().reset();
    // Before ColoresV.OMX is read, the starting colour code serves.
    EXPECT_EQ(ColoresEntradasMapa({12, 3}), qMakePair(TextosCapturaIniciales()[1], FondosCapturaIniciales()[2]));
    EstadoParametros& p = Parametros();
    // Text entries start at 11 and background entries at 1, so {13, 5} reads index 2 of the texts
    // and index 4 of the backgrounds.
    p.ColoresFondoCaptura = {101, 102, 103, 104, 105};
    p.ColoresTextoCaptura = {111, 112, 113, 114, 115};
    EXPECT_EQ(ColoresEntradasMapa({11, 1}), qMakePair(111, 101));
    EXPECT_EQ(ColoresEntradasMapa({13, 5}), qMakePair(113, 105));
    Parametros().reset();
}

TEST(ListasSeleccion, ListErrorsExplainTheirKnownCauses)
{
    EstadoGlobal& g = Globales();
    g.reset();
    g.IdiomaActual = 2;
    // The table must reach item 86 and section 5 of language 2 before the texts can be set.
    g.TablaIdioma.resize(2, 90, 6);
    g.TablaIdioma.set(2, 86, 0, QStringLiteral("component missing"));
    g.TablaIdioma.set(2, 7, 5, QStringLiteral("check the paths in"));
    g.TablaIdioma.set(2, 15, 4, QStringLiteral("column missing"));
    g.RutaConf = QStringLiteral("/plant/OMx/");
    g.CadenaConfig = QStringLiteral("Provider=SQLOLEDB.1;Password=secret;User ID=sa;");
    // The connection string is shown with its password masked, while the other parts stay
    // readable.
    const QString cadena = QStringLiteral("\n\nProvider=SQLOLEDB.1;Password=***;User ID=sa;");
    struct Case {
        Nivel n;
        qint64 numero;
        QString tail;
    };
    // The explanation depends on both level and number. 3709 gives the connection string and the
    // path hint for Usuario, the string alone for Formato and nothing for Estacion. An unknown
    // number such as 5 adds nothing.
    const QList<Case> cases{
        {Nivel::Usuario, 430, QStringLiteral("\n\ncomponent missing")},
        {Nivel::Usuario, 3709, cadena + QStringLiteral("\n\ncheck the paths in /plant/OMx/VTDIREC.OMX.")},
        {Nivel::Usuario, -2147217904, cadena + QStringLiteral("\n\ncolumn missing")},
        {Nivel::Formato, 3709, cadena},
        {Nivel::Estacion, 3709, QString()},
        {Nivel::Usuario, 5, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplicaErrorLista(c.n, c.numero), c.tail) << c.numero;
    g.reset();
}

TEST(ListasSeleccion, ListQueriesBindTheCurrentKeys)
{
    Globales().reset();
    Globales().UsuarioActual = QStringLiteral("OPER1   ");
    Globales().ProductoActual = QStringLiteral("EJE-100 ");
    // The 2 selects the description column ESTDESC2. The user key is bound to the placeholder and
    // does not appear in the SQL.
    EXPECT_EQ(ConsultaLista(Nivel::Estacion, 2),
              QStringLiteral("Select ESTCLAVE,ESTDESC2 from EXU,EST where EXUUSUAR=? and EXUESTAC=ESTCLAVE order by EXUESTAC"));
    EXPECT_EQ(ValoresLista(Nivel::Estacion), QVariantList{QStringLiteral("OPER1")});
    // The product key goes untrimmed, as the format list reads it.
    EXPECT_EQ(ValoresLista(Nivel::Formato), QVariantList{QStringLiteral("EJE-100 ")});
    // Only the two columns of the list headers sort the product list.
    EXPECT_TRUE(ConsultaLista(Nivel::Producto, 1, QStringLiteral("PRODESC1; drop table USU")).endsWith(QStringLiteral("order by PRODESC1")));
    EXPECT_TRUE(ConsultaLista(Nivel::Producto, 1, QStringLiteral("x")).endsWith(QStringLiteral("order by PROCLAVE")));
    Globales().reset();
}
