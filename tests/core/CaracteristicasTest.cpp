#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"

#include "tests/core/CatalogoCaracteristicasFixture.h"

#include "platform/ui/TestUi.h"

namespace vt {
namespace {

using test::CatalogoCaracteristicas;

class CaracteristicasTest : public CatalogoCaracteristicas {
protected:
    // Builds Caracteristicas of format F1 for product P1 on machine M1 the
    // way the sheet opening does.
    QStringList Carga(const QString& formato = QStringLiteral("F1"))
    {
        EstadoGlobal& g = Globales();
        LeeColumnasFormato(formato, g.Caracteristicas);
        LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("M1"), QStringLiteral("P1"), false);
        return CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, QStringLiteral("P1"),
                                    QStringLiteral("M1"));
    }
    static const RegCaracteristica& Car(int i) { return Globales().Caracteristicas[i]; }
};

TEST_F(CaracteristicasTest, BuildsEveryColumnFromTheCatalogRows)
{
    Inserta(QStringLiteral("FRM"), {{QStringLiteral("FRMCLAVE"), QStringLiteral("F1")},
                                    {QStringLiteral("FRMDESC1"), QStringLiteral("Linea 1")},
                                    {QStringLiteral("FRMTIPO"), QStringLiteral("u")}});
    Caracteristica(QStringLiteral("F1"), QStringLiteral("DIAM"), 2, 2, QStringLiteral("DIAMETRO DEL pH"),
                   QStringLiteral(" mm "));
    Caracteristica(QStringLiteral("F1"), QStringLiteral("PESO"), 1, QVariant());
    Caracteristica(QStringLiteral("F1"), QStringLiteral("NOTA"), 3, 7);
    Caracteristica(QStringLiteral("F2"), QStringLiteral("OTRA"), 1);
    Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("DIAM"),
        {{QStringLiteral("CXPREQUE"), QStringLiteral("R")},
         {QStringLiteral("CXPANALI"), QStringLiteral("a")},
         {QStringLiteral("CXPCRITI"), QStringLiteral("0")},
         {QStringLiteral("CXPTSUBG"), 5},
         {QStringLiteral("CXPLSUPC"), -10},
         {QStringLiteral("CXPLINFC"), 50},
         {QStringLiteral("CXPETAPA"), QStringLiteral("x")},
         {QStringLiteral("CXPNMUES"), 0},
         {QStringLiteral("CXPDECIM"), 3},
         {QStringLiteral("CXPCATAL"), QStringLiteral(" LISTA ")},
         {QStringLiteral("CXPPUERT"), QStringLiteral("4")},
         {QStringLiteral("CXPCANAL"), QStringLiteral("7")},
         {QStringLiteral("CXPEQOP2"), QStringLiteral("1")},
         {QStringLiteral("CXPEQOP4"), QStringLiteral("Q")},
         {QStringLiteral("CXPEQOP3"), QStringLiteral("Q")},
         {QStringLiteral("CXPFORMU"), QStringLiteral("==PESO*2")},
         {QStringLiteral("CXPCOORX"), 33.5},
         {QStringLiteral("CXPCOORY"), 44}});
    Esp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("DIAM"), vb::DateSerial(2020, 1, 1),
        {9, 10, 11}, {5, 10, 7}, {8, 10, 12}, {7, 10, 13});
    Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("PESO"),
        {{QStringLiteral("CXPFORMU"), QStringLiteral(" =DIAM+1 ")},
         {QStringLiteral("CXPDECIM"), QVariant()},
         {QStringLiteral("CXPLIMIT"), QStringLiteral("S")},
         {QStringLiteral("CXPLINFE"), 1},
         {QStringLiteral("CXPLMEDE"), 4},
         {QStringLiteral("CXPLSUPE"), 3}});
    Esp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("PESO"), vb::DateSerial(2020, 1, 1),
        {1, 4, 3}, {0, 1, 2});

    std::array<QString, 8> desc;
    LeeFormato(QStringLiteral(" F1 "), desc);
    EXPECT_EQ(desc[0], QStringLiteral("F1"));
    EXPECT_EQ(desc[1], QStringLiteral("Linea 1"));
    EXPECT_EQ(desc[2], QString());
    EXPECT_EQ(Globales().TipoFormato, QStringLiteral("U"));

    ui::TestUi ui;
    const QStringList sinCxp = Carga();
    EXPECT_EQ(sinCxp, QStringList{QStringLiteral("NOTA")});
    ASSERT_EQ(Globales().NumCaracteristicas, 3);
    EXPECT_EQ(Car(0).ColumnasSelect, QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,[PESO],[DIAM],[NOTA]"));

    const RegCaracteristica& peso = Car(1);
    EXPECT_EQ(peso.ClaveCar, QStringLiteral("PESO"));
    EXPECT_EQ(peso.Indice, 1);
    EXPECT_EQ(peso.TipoAncho, 1); // Null width
    EXPECT_EQ(peso.AnchoColumna, 9);
    EXPECT_EQ(peso.Formula, QStringLiteral("DIAM+1"));
    EXPECT_EQ(peso.Decimales, 0);
    EXPECT_EQ(peso.FormatoValor, QStringLiteral("######0"));
    EXPECT_EQ(peso.FormatoMedia, QStringLiteral("######0.0"));
    // Upper only: upper and nominal swapped, the lower value untouched.
    EXPECT_EQ(peso.EspSup, 4);
    EXPECT_EQ(peso.EspNom, 3);
    EXPECT_EQ(peso.EspInf, 1);
    EXPECT_EQ(peso.TeclaTras, QStringLiteral("DOWN"));

    const RegCaracteristica& d = Car(2);
    EXPECT_EQ(d.Posicion, 2);
    EXPECT_EQ(d.TipoAncho, 2);
    EXPECT_EQ(d.AnchoColumna, 14);
    EXPECT_EQ(d.Descripciones[1], QStringLiteral("Diametro del pH"));
    EXPECT_EQ(d.Unidad, QStringLiteral("mm"));
    EXPECT_TRUE(d.Requerida);
    EXPECT_EQ(d.Alcance, QStringLiteral("MP"));
    EXPECT_EQ(d.TipoAnalisis, QStringLiteral("A"));
    EXPECT_EQ(d.ClaveBusqueda, QStringLiteral("DIAM.A"));
    EXPECT_EQ(d.Criticidad, 1);
    EXPECT_EQ(d.TamSubgrupo, 5);
    // Stored control limits 5, 10, 7 (lower, centre, upper) come in sorted.
    EXPECT_EQ(d.LimSupCtl, 10);
    EXPECT_EQ(d.LinCentral, 7);
    EXPECT_EQ(d.LimInfCtl, 5);
    const double r = 2.326 * 5 * std::sqrt(5.0) / 6;
    EXPECT_DOUBLE_EQ(d.LimSupRango, 2.114 * r);
    EXPECT_DOUBLE_EQ(d.LimInfRango, 0);
    EXPECT_EQ(d.EspSup, 11);
    EXPECT_EQ(d.EspNom, 10);
    EXPECT_EQ(d.EspInf, 9);
    EXPECT_EQ(d.EspSupB, 12);
    EXPECT_EQ(d.EspInfB, 8);
    EXPECT_EQ(d.EspSupC, 13);
    EXPECT_EQ(d.EspInfC, 7);
    EXPECT_EQ(d.CapturaMax, 50);
    EXPECT_EQ(d.CapturaMin, -10);
    EXPECT_EQ(d.Etapa, QStringLiteral("H"));
    EXPECT_EQ(d.CpMinimo, -1);
    EXPECT_EQ(d.IntervaloMuestra, 1);
    EXPECT_EQ(d.Costo, 10);
    EXPECT_EQ(d.FormatoValor, QStringLiteral("##0.000"));
    EXPECT_EQ(d.FormatoMedia, QStringLiteral("###0.0000"));
    EXPECT_EQ(d.ModoCaptura, QStringLiteral("M"));
    EXPECT_EQ(d.ListaValores, QStringLiteral("LISTA"));
    EXPECT_EQ(d.Puerto, 4);
    EXPECT_EQ(d.CanalEquipo, QStringLiteral("7  "));
    EXPECT_TRUE(d.RuteoPorCanal);
    EXPECT_EQ(d.TeclaTras, QStringLiteral("RIGHT"));
    EXPECT_EQ(d.TeclaReplica, QStringLiteral("NO"));
    EXPECT_EQ(d.Formula, QStringLiteral("=PESO*2"));
    EXPECT_FLOAT_EQ(d.CoordX, 33.5f);
    EXPECT_FLOAT_EQ(d.CoordY, 44.f);

    // No set-up row: the defaults.
    const RegCaracteristica& nota = Car(3);
    EXPECT_EQ(nota.TipoAncho, 1); // unknown width code
    EXPECT_TRUE(nota.Alcance.isEmpty());
    EXPECT_EQ(nota.TipoAnalisis, QStringLiteral("V"));
    EXPECT_EQ(nota.LimSupCtl, 1);
    EXPECT_EQ(nota.LinCentral, 0.5);
    EXPECT_EQ(nota.EspSup, 1);
    EXPECT_EQ(nota.CapturaMax, 9999999);
    EXPECT_EQ(nota.IntervaloMuestra, 60);
    EXPECT_EQ(nota.FormatoValor, QStringLiteral("##0.000"));
    EXPECT_EQ(nota.Equipo, QStringLiteral("     "));
    EXPECT_EQ(nota.TeclaTras, QStringLiteral("RIGHT"));
    EXPECT_EQ(nota.DocAviso1, QString(12, QLatin1Char(' ')));
    EXPECT_GE(nota.CoordY, 10);
    EXPECT_LE(nota.CoordY, 89);
}

TEST_F(CaracteristicasTest, ProductRowBeforeMachineRowAndItsScope)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("C1"), 1);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("C2"), 2);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("C3"), 3);
    // C1: generic product with the machine, and the product with any machine.
    Cxp(QStringLiteral("M1"), QStringLiteral("***"), QStringLiteral("C1"), {{QStringLiteral("CXPDECIM"), 1}});
    Cxp(QStringLiteral("***"), QStringLiteral("P1"), QStringLiteral("C1"), {{QStringLiteral("CXPDECIM"), 4}});
    Cxp(QStringLiteral("M2"), QStringLiteral("P1"), QStringLiteral("C1"), {{QStringLiteral("CXPDECIM"), 6}});
    Cxp(QStringLiteral("M1"), QStringLiteral("***"), QStringLiteral("C2"), {{QStringLiteral("CXPDECIM"), 1}});
    Cxp(QStringLiteral("***"), QStringLiteral("***"), QStringLiteral("C3"), {{QStringLiteral("CXPDECIM"), 5}});
    ui::TestUi ui;
    Carga();
    EXPECT_EQ(Car(1).Alcance, QStringLiteral("*P"));
    EXPECT_EQ(Car(1).Decimales, 4);
    EXPECT_EQ(Car(2).Alcance, QStringLiteral("M*"));
    EXPECT_EQ(Car(3).Alcance, QStringLiteral("**"));

    // The one-record form reads the same rows.
    RegCaracteristica uno = Car(1);
    uno.Alcance.clear();
    CargaCaracteristica(uno, Globales().HistEspecificaciones, QStringLiteral(" P1 "), QStringLiteral("M1 "));
    EXPECT_EQ(uno.Alcance, QStringLiteral("*P"));
    EXPECT_EQ(uno.Decimales, 4);
}

TEST_F(CaracteristicasTest, KeysMatchAsTheDatabaseComparesThem)
{
    // The rows are stored in another letter case and with trailing blanks;
    // the database finds them, and so must the batched loading.
    Caracteristica(QStringLiteral("F1"), QStringLiteral("DIAM"), 1);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("SIN"), 2);
    Cxp(QStringLiteral("M1"), QStringLiteral("P1 "), QStringLiteral("sin"), {{QStringLiteral("CXPLSUPE"), 7}});
    Cxp(QStringLiteral("m1  "), QStringLiteral("p1"), QStringLiteral("diam "),
        {{QStringLiteral("CXPDECIM"), 4},
         {QStringLiteral("CXPCAPTU"), QStringLiteral("A")},
         {QStringLiteral("CXPEQUIP"), QStringLiteral("CAL1")},
         {QStringLiteral("CXPLSUPE"), 12}});
    Esp(QStringLiteral("M1 "), QStringLiteral("p1"), QStringLiteral("Diam"), vb::DateSerial(2020, 1, 1), {9, 10, 11},
        {9.5, 10, 10.5});
    Inserta(QStringLiteral("INS"), {{QStringLiteral("INSCLAVE"), QStringLiteral("cal1 ")},
                                    {QStringLiteral("INSTIPOC"), QStringLiteral("TCP/IP")},
                                    {QStringLiteral("INSRMTIP"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("INSTCPPR"), 4001}});
    ui::TestUi ui;
    EXPECT_TRUE(Carga().isEmpty());
    EXPECT_EQ(Car(1).Decimales, 4);
    EXPECT_EQ(Car(1).Alcance, QStringLiteral("MP"));
    EXPECT_EQ(Car(1).TipoCom, QStringLiteral("TCP/IP"));
    EXPECT_EQ(Car(1).PuertoRemoto, 4001);
    const HistEspecificacionesT& h = Globales().HistEspecificaciones;
    EXPECT_EQ(h.usadas(1), 2);
    EXPECT_EQ(LSupEspEnFecha(h, 1, vb::DateSerial(2021, 1, 1)), 11);
    EXPECT_EQ(LSupCtlEnFecha(h, 1, vb::DateSerial(2021, 1, 1)), 10.5);
    // Without history: its set-up row's limits at every date.
    EXPECT_EQ(LSupEspEnFecha(h, 2, vb::DateSerial(2021, 1, 1)), 7);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(CaracteristicasTest, OrteviaNarrowsOrderColumns)
{
    Caracteristica(QStringLiteral("F1"), QStringLiteral("ORDEN"), 1, 2);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("DCOMPRA"), 2, 3);
    Caracteristica(QStringLiteral("F1"), QStringLiteral("OTRA"), 3, 2);
    LeeColumnasFormato(QStringLiteral("F1"), Globales().Caracteristicas);
    EXPECT_EQ(Car(1).AnchoColumna, 14);
    EXPECT_EQ(Car(2).AnchoColumna, 30);
    Globales().NombreEmpresa = QStringLiteral("Plasticos Ortevia S.A.");
    LeeColumnasFormato(QStringLiteral("F1"), Globales().Caracteristicas);
    EXPECT_EQ(Car(1).AnchoColumna, 12);
    EXPECT_EQ(Car(1).TipoAncho, 2);
    EXPECT_EQ(Car(2).AnchoColumna, 10);
    EXPECT_EQ(Car(3).AnchoColumna, 14);

    // A private array leaves the sheet's count alone; an empty format keeps
    // only the reserved columns.
    ArregloCaracteristicas propio;
    LeeColumnasFormato(QStringLiteral("NADA"), propio);
    EXPECT_EQ(propio.size(), 1);
    EXPECT_EQ(propio[0].ColumnasSelect, QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags"));
    EXPECT_EQ(Globales().NumCaracteristicas, 3);
}

TEST_F(CaracteristicasTest, MissingFormatAndInformixColumnNames)
{
    Globales().TipoFormato = QStringLiteral("N");
    std::array<QString, 8> desc;
    LeeFormato(QStringLiteral("NADA"), desc);
    EXPECT_EQ(desc[0], QStringLiteral("NADA"));
    EXPECT_EQ(desc[7], QStringLiteral("*Not Found*"));
    EXPECT_EQ(Globales().TipoFormato, QStringLiteral("N"));

    Caracteristica(QStringLiteral("F1"), QStringLiteral("Peso"), 1);
    Globales().TipoBD = QStringLiteral("[INFORMIX10]");
    LeeColumnasFormato(QStringLiteral("F1"), Globales().Caracteristicas);
    EXPECT_EQ(Car(0).ColumnasSelect, QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,\"peso\""));
}

TEST(CaracteristicasFormatos, NumberFormatsAndKeys)
{
    const struct {
        int d;
        const char* valor;
        const char* media;
    } casos[] = {{-1, "######0", "######0.0"}, {0, "######0", "######0.0"}, {1, "####0.0", "#####0.00"},
                 {2, "###0.00", "####0.000"},  {5, "0.00000", "#0.000000"}, {6, ".000000", "0.0000000"},
                 {7, "000000 ", ".0000000"}};
    for (const auto& c : casos) {
        EXPECT_EQ(FormatoValorDe(c.d), QString::fromLatin1(c.valor)) << c.d;
        EXPECT_EQ(FormatoMediaDe(c.d), QString::fromLatin1(c.media)) << c.d;
    }
    EXPECT_EQ(TeclaTrasDe(QStringLiteral("1")), QStringLiteral("DOWN"));
    EXPECT_EQ(TeclaTrasDe(QStringLiteral("0")), QStringLiteral("RIGHT"));
    EXPECT_EQ(TeclaTrasDe(QStringLiteral("T")), QStringLiteral("TAB"));
    EXPECT_EQ(TeclaTrasDe(QStringLiteral("N")), QStringLiteral("NO"));
    EXPECT_EQ(TeclaReplicaDe(QStringLiteral("L")), QStringLiteral("LEFT"));
    EXPECT_EQ(TeclaReplicaDe(QStringLiteral("E")), QStringLiteral("ENTER"));
}

} // namespace
} // namespace vt
