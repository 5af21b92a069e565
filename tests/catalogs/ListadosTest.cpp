#include "ListadosFixture.h"

#include "reports/DefinicionReporte.h"
#include "core/Globales.h"
#include "reports/ReporteHTML.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::HtmlLeido;

namespace {

const QSet<QString> kTags{"html", "head", "meta", "style", "body", "p", "h1", "h2", "table", "tr", "td"};

class Listado : public vt::test::Listados {};

TEST_F(Listado, EveryListingRunsOnTheSample)
{
    ASSERT_EQ(NombresListados().size(), 14);
    for (const QString& nombre : NombresListados()) {
        SCOPED_TRACE(nombre.toStdString());
        bool escrito = false;
        const HtmlLeido h = Lista(Peticion(nombre), &escrito);
        ASSERT_TRUE(escrito);
        ASSERT_TRUE(h.ok) << h.error.toStdString();
        for (const QString& t : h.tags)
            EXPECT_TRUE(kTags.contains(t)) << t.toStdString();
        EXPECT_EQ(h.charset, QStringLiteral("utf-8"));
        ASSERT_EQ(h.tablas.size(), 1);
        const DefinicionReporte d = LeeDefinicionReporte(RutaDefinicionReporte(nombre));
        qsizetype titulos = 0;
        for (const QString& t : d.titulos)
            if (!t.isEmpty()) {
                EXPECT_EQ(h.tablas[0].value(titulos++).celdas.size(), t.count(QLatin1Char('\t')) + 1);
            }
        EXPECT_GT(h.tablas[0].size(), titulos + 1);
        // The field list and the source agree: every field sorts.
        for (const CampoListado& c : CamposListado(nombre, 1)) {
            PeticionListado p = Peticion(nombre);
            p.orden = c;
            p.desde = p.hasta = QString();
            EXPECT_TRUE(InfGenera(p, Carpeta() + QStringLiteral("_Reports/campo.htm"))) << c.nombre.toStdString();
        }
    }
}

TEST_F(Listado, UsersDescendingByNameFromAToM)
{
    PeticionListado p = Peticion(QStringLiteral("VTUsu"));
    p.orden = Campo(QStringLiteral("VTUsu"), QStringLiteral("USUDescr"));
    p.descendente = true;
    p.desde = QStringLiteral("A");
    p.hasta = QStringLiteral("M");
    const HtmlLeido h = Lista(p);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.textos(), (QStringList{QString::fromUtf8(sample::CompanyName), QStringLiteral("Catálogo de la planta"),
                                       QStringLiteral("VTUsu"), QStringLiteral("Nombre ordenado descendente"),
                                       QStringLiteral("[USUDescr] between 'A' and 'M'"), QStringLiteral("04/mar/25 05:06:07")}));
    EXPECT_EQ(h.bloques[1].tag, QStringLiteral("h2"));
    EXPECT_EQ(h.bloques[2].tag, QStringLiteral("h1"));
    const QList<QStringList> f = Filas(h, 2);
    ASSERT_EQ(f.size(), 8);  // two users of two rows each, and two totals blocks of two rows
    EXPECT_EQ(f[0].mid(0, 6), (QStringList{"CALIDAD", "Jefe de calidad", "", "0", "", "25/02/01 09:30:00"}));
    EXPECT_EQ(f[2].mid(0, 6), (QStringList{"ADMIN", "Administrador", "", "0", "", "2025/ene/01"}));
    ASSERT_EQ(f[3].size(), 4);  // the rights, of 14, 40 and 40 positions
    EXPECT_EQ((QList<qsizetype>{f[3][0].size(), f[3][1].size(), f[3][2].size(), f[3][3].size()}),
              (QList<qsizetype>{0, 14, 40, 40}));
    EXPECT_EQ(h.tablas[0][2].clase, QStringLiteral("alt"));
    EXPECT_EQ(h.tablas[0][3].clase, QString());
    EXPECT_EQ(f[4].value(0), QStringLiteral("2"));
    EXPECT_EQ(f[4].mid(1), QStringList(8, QString()));
    EXPECT_EQ(f[5], QStringList(4, QString()));
    EXPECT_EQ(f.mid(6), f.mid(4, 2));
}

TEST_F(Listado, ANumberRangeThatIsNoNumberStopsWithTheBoxAndWritesNothing)
{
    PeticionListado p = Peticion(QStringLiteral("VTCxF"));
    p.orden = Campo(QStringLiteral("VTCxF"), QStringLiteral("CXFPosic"));
    p.desde = QStringLiteral("0");
    p.hasta = QStringLiteral("10x");
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    bool escrito = true;
    Lista(p, &escrito);
    EXPECT_FALSE(escrito);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTCRep. InfGenera.\n\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("13.- ")));
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("Select * from (CXF left join FRM on CXF.CXFFORMA = FRM.FRMCLAVE) "
                                                        "left join CAR on CXF.CXFCARAC = CAR.CARCLAVE")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
}

TEST_F(Listado, ADateFieldWithoutTwoDatesGivesNoRangeAndAConditionAloneSelects)
{
    PeticionListado p = Peticion(QStringLiteral("VTUsu"));
    p.orden = Campo(QStringLiteral("VTUsu"), QStringLiteral("USUCreDa"));
    p.desde = QStringLiteral("x");
    p.hasta = QString();
    p.condicion1 = CondicionListado{Campo(QStringLiteral("VTUsu"), QStringLiteral("USUDescr")), QStringLiteral("="),
                                    QStringLiteral("Adm%")};
    HtmlLeido h = Lista(p);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.textos().mid(3), (QStringList{QStringLiteral("Fecha de alta ordenado"),
                                              QStringLiteral("Registros con Nombre = Adm%."), QStringLiteral("04/mar/25 05:06:07")}));
    EXPECT_EQ(Globales().FiltroActivo, QStringLiteral("[USUDescr] like 'Adm%'"));
    QList<QStringList> f = Filas(h, 2);
    ASSERT_EQ(f.size(), 6);
    EXPECT_EQ(f[0].value(0), QStringLiteral("ADMIN"));

    // Two dates: the range, by date.
    p.condicion1.reset();
    p.desde = QStringLiteral("15/01/2025");
    p.hasta = QStringLiteral("31/12/2025");
    h = Lista(p);
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.textos().value(4).startsWith(QStringLiteral("[USUCreDa] between #2025-01-15"))) << h.textos().value(4).toStdString();
    f = Filas(h, 2);
    ASSERT_EQ(f.size(), 8);
    EXPECT_EQ((QStringList{f[0].value(0), f[2].value(0)}), (QStringList{"CALIDAD", "MANT"}));
}

TEST_F(Listado, TextConditionsLikeNotLikeQuotesAndOr)
{
    const QString car = QStringLiteral("VTCar");
    const CampoListado clave = Campo(car, QStringLiteral("CARClave"));
    const CampoListado desc = Campo(car, QStringLiteral("CARDesc1"));
    const QString paso = QStringLiteral("Paso <b>d'hilo</b> & más");
    const struct {
        CondicionListado uno;
        std::optional<CondicionListado> dos;
        bool o;
        QStringList claves;
        QString descripcion;
    } casos[] = {
        {{clave, "=", "RA%"}, {}, false, {"RAYAS"}, "Registros con Clave = RA%."},
        {{clave, "<>", "RA%"}, {}, false, {"ACABADO", "COLOR", "DEFECTO", "DIAM", "GOLPES", "LONG", "RUGOS", "ZZZZ9"},
         "Registros con Clave <> RA%."},
        {{desc, "=", paso}, {}, false, {"ZZZZ9"}, "Registros con Descripción = " + paso + "."},
        {{clave, "=", "DIAM"}, CondicionListado{clave, "=", "LONG"}, true, {"DIAM", "LONG"},
         "Registros con Clave = DIAM o Clave = LONG."},
        {{clave, "=", "D%"}, CondicionListado{desc, "=", "%metro"}, false, {"DIAM"},
         "Registros con Clave = D% y Descripción = %metro."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descripcion.toStdString());
        PeticionListado p = Peticion(car);
        p.condicion1 = c.uno;
        p.condicion2 = c.dos;
        p.unionO = c.o;
        const HtmlLeido h = Lista(p);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.textos().value(4), c.descripcion);
        QStringList claves;
        const QList<QStringList> f = Filas(h, 1);
        for (qsizetype i = 0; i + 2 < f.size(); ++i)
            claves << f[i].value(0);
        EXPECT_EQ(claves, c.claves);
    }
}

TEST_F(Listado, GroupsPrintTheirFirstRowOnceAfterASeparatorAndTotalEachGroup)
{
    PeticionListado p = Peticion(QStringLiteral("VTMxE"));
    p.orden2 = Campo(QStringLiteral("VTMxE"), QStringLiteral("MXEMaqui"));
    const HtmlLeido h = Lista(p);
    ASSERT_TRUE(h.ok);
    const QList<QStringList> esperado{
        {"Estación", "Descripción"}, {"", "Máquina", "Descripción"},
        {}, {"E1", "Línea de mecanizado"}, {"", "TORNO1", "Torno CNC 1"}, {"", "TORNO2", "Torno CNC 2"},
        {"", ""}, {"", "2", ""},
        {}, {"E2", "Línea de ensamble"}, {"", "PRENSA1", "Prensa 1"},
        {"", ""}, {"", "1", ""},
        {"", ""}, {"", "3", ""}};
    EXPECT_EQ(Filas(h, 0), esperado);
    EXPECT_EQ(h.tablas[0][3].clase, QStringLiteral("alt"));
    EXPECT_EQ(h.tablas[0][4].clase, QString());
}

TEST_F(Listado, WithoutGroupsTheLastBlockEqualsTheGrandTotalAndTextsShowAsText)
{
    const HtmlLeido h = Lista(Peticion(QStringLiteral("VTCar")));
    ASSERT_TRUE(h.ok);
    const QList<QStringList> f = Filas(h, 1);
    ASSERT_EQ(f.size(), 11);
    // The default end "ZZZZ" leaves the range open: ZZZZ9 is listed.
    EXPECT_EQ(f[8], (QStringList{"ZZZZ9", "Paso <b>d'hilo</b> & más", "螺距", "", "mm"}));
    EXPECT_EQ(f[9], (QStringList{"9", "", "", "", ""}));
    EXPECT_EQ(f[9], f[10]);
    // A parse template shows its tags.
    const HtmlLeido ins = Lista(Peticion(QStringLiteral("VTIns")));
    ASSERT_TRUE(ins.ok);
    EXPECT_EQ(Filas(ins, 2).value(3).value(10), QStringLiteral("<tid>;<n>"));
}

TEST_F(Listado, TotalsSumNumbersCountTheRestAndComputedColumnsStayEmpty)
{
    Definicion(QStringLiteral("Sumas"),
               "[TITULOS]\r\n\"\"\r\n\"Clave\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n[CONSULTA]\r\n\"USU\"\r\n[COLUMNAS]\r\n\"N\",\"N\",\"S\"\r\n6\r\n"
               "1,\"USUClave\",\"\"\r\n1,\"USUCreDa\",\"T\"\r\n1,\"USURCOLF\",\"T\"\r\n1,\"LEFT$(USUDescr,05)\",\"\"\r\n"
               "1,\"=USURCOLF*2@USUCl\",\"T\"\r\n1,\"SPC2\",\"\"\r\n[FIN]\r\n");
    PeticionListado p = Peticion(QStringLiteral("VTUsu"));
    p.reporte = QStringLiteral("Sumas");
    const HtmlLeido h = Lista(p);
    ASSERT_TRUE(h.ok);
    const QList<QStringList> esperado{{"ADMIN", "2025/ene/01", "99", "Admin", "", "", ""},
                                      {"CALIDAD", "25/02/01 09:30:00", "", "Jefe ", "", "", ""},
                                      {"MANT", "25/02/01 09:30:00", "", "Mante", "", "", ""},
                                      {"OPER1", "2025/ene/01", "99", "Opera", "", "", ""},
                                      {"", "4", "198", "", "", "", ""},
                                      {"", "4", "198", "", "", "", ""}};
    EXPECT_EQ(Filas(h, 1), esperado);
}

TEST_F(Listado, AMissingDefinitionOrOneWithoutItsEndGivesTheBoxAndNoFile)
{
    Definicion(QStringLiteral("Corta"), "[TITULOS]\r\n\"\"\r\n\"Clave\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n[CONSULTA]\r\n\"USU\"\r\n");
    for (const char* nombre : {"Corta", "Ninguna"}) {
        PeticionListado p = Peticion(QStringLiteral("VTUsu"));
        p.reporte = QString::fromLatin1(nombre);
        ui::TestUi ui;
        ui.answer(ui::Answer::Ok);
        bool escrito = true;
        Lista(p, &escrito);
        EXPECT_FALSE(escrito);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VTCRep. InfGenera.")));
        EXPECT_TRUE(ui.last().text.endsWith(RutaDefinicionReporte(p.reporte))) << ui.last().text.toStdString();
    }
}

// The compliance report's reading of the engine, over a table C of its own.
TEST_F(Listado, TheComplianceVariantGroupsTwoLevelsAndWeighsItsTotals)
{
    const QString ruta = Carpeta() + QStringLiteral("cumpli.mdb");
    QFile::remove(ruta);
    db::Conexion::CreateJetDatabase(ruta);
    {
        db::Conexion c;
        c.Open(ConnStr(ruta));
        c.Execute(QStringLiteral("CREATE TABLE C (Area TEXT(2), Maquina TEXT(8), Proceso TEXT(16), Formato TEXT(8), "
                                 "Caracteristica TEXT(8), nPlan DOUBLE, nReal DOUBLE, nFuera DOUBLE, nBitacora DOUBLE, CP DOUBLE, "
                                 "CPK DOUBLE)"));
        const struct {
            const char* proceso;
            const char* car;
            double plan, real, fuera, bita;
            QVariant cp;
            double cpk;
        } filas[] = {{"P1", "C1", 100, 90, 2, 1, 1.5, 1.2}, {"P1", "C2", 100, 110, 0, 0, QVariant(), 0.9},
                     {"P2", "C1", 50, 50, 5, 5, 2.0, 1.8}};
        for (const auto& f : filas)
            c.Execute(QStringLiteral("INSERT INTO C VALUES ('..', 'M1', ?, 'F1', ?, ?, ?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(f.proceso), QString::fromLatin1(f.car), f.plan, f.real, f.fuera, f.bita, f.cp, f.cpk});
        c.Close();
    }
    // The columns in the order the compliance totals rely on: nFuera,
    // nBitacora and PBita side by side, nPlan, nReal and PInsp too, nReal
    // three columns left of Cpk; the fourth column is the second level.
    Definicion(QStringLiteral("InspPrueba"),
               "[TITULOS]\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n[CONSULTA]\r\n\"C\"\r\n[COLUMNAS]\r\n\"S\",\"N\",\"S\"\r\n13\r\n"
               "1,\"Area\",\"\"\r\n1,\"Maquina\",\"\"\r\n1,\"SPC1\",\"\"\r\n2,\"Proceso\",\"\"\r\n3,\"Caracteristica\",\"\"\r\n"
               "3,\"nFuera\",\"T\"\r\n3,\"nBitacora\",\"T\"\r\n3,\"PBita\",\"T\"\r\n3,\"nPlan\",\"T\"\r\n3,\"nReal\",\"T\"\r\n"
               "3,\"PInsp\",\"T\"\r\n3,\"Cp\",\"WA@nReal\"\r\n3,\"Cpk\",\"WA@nReal\"\r\n[FIN]\r\n");
    VarianteListado v;
    v.cadena = ConnStr(ruta);
    v.columnasSonda = QStringLiteral(", 50.00 as PInsp, 50.00 as PBita");
    // The engine divides as JET does: the caller keeps a row without values
    // out of specification from dividing by zero.
    v.columnasConsulta = QStringLiteral(", nReal/nPlan*100 as PInsp, IIf(nFuera = 0, Null, nBitacora/nFuera*100) as PBita");
    v.orden = QStringLiteral("Area, Maquina, Proceso, Formato, Caracteristica");
    v.cabeza = [](EscritorHTML& w) { w.Elemento("h1", QStringLiteral("Cumplimiento")); };
    PeticionListado p;
    p.ventana = QStringLiteral("RCumpli");
    p.reporte = QStringLiteral("InspPrueba");
    const HtmlLeido h = Lista(p, nullptr, &v);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.textos(), QStringList{QStringLiteral("Cumplimiento")});
    const QStringList totales{"", "7.00", "6.00", "85.71%", "250.00", "250.00", "100.00%", "1.68", "1.19"};
    const QList<QStringList> esperado{
        {},
        {"..", "M1", ""},
        {},
        {"P1"},
        {"C1", "2.00", "1.00", "50.00", "100.00", "90.00", "90.00", "1.50", "1.20"},
        {"C2", "0.00", "0.00", "", "100.00", "110.00", "110.00", "", "0.90"},
        {},
        {"P2"},
        {"C1", "5.00", "5.00", "100.00", "50.00", "50.00", "100.00", "2.00", "1.80"},
        {"", "", ""}, {""}, totales,
        {"", "", ""}, {""}, totales};
    EXPECT_EQ(Filas(h, 0), esperado);
    EXPECT_EQ(h.tablas[0][3].clase, QStringLiteral("alt"));  // the second level's row is shaded too
}

} // namespace
