#include "reports/ReporteHTML.h"

#include "core/formats/Caracteristicas.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Locale.h"
#include "sheet/HojaDatos.h"

#include "common/HtmlLeido.h"
#include "common/InstalacionMuestra.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::HtmlLeido;
using vt::test::LeeHtml;

namespace {

// The tags a report may hold: anything else came from a text.
const QSet<QString> kTagsDelDocumento{"html", "head", "meta", "style", "body", "p", "h1", "h2", "table", "tr", "td"};

void EsperaSoloTagsDelDocumento(const HtmlLeido& h)
{
    for (const QString& t : h.tags)
        EXPECT_TRUE(kTagsDelDocumento.contains(t)) << t.toStdString();
}

TEST(ReporteHTML, CellsAndEscapes)
{
    const struct {
        QVariant valor;
        const char* atributos;
        const char* celda;
    } casos[] = {
        {QString(), "", "<td></td>"},
        {5, "class=rojo", "<td class=rojo>5</td>"},
        {QVariant(), "class=left", "<td class=left></td>"},       // a Null keeps its attributes
        {2.5, "", "<td>2.5</td>"},
        {QStringLiteral("a<b>&\"c\""), "", "<td>a&lt;b&gt;&amp;&quot;c&quot;</td>"},
        {QStringLiteral("<tid>a</tid>"), "width=30", "<td width=30>&lt;tid&gt;a&lt;/tid&gt;</td>"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CeldaHTML(c.valor, QString::fromLatin1(c.atributos)), QString::fromLatin1(c.celda)) << c.celda;
    EXPECT_EQ(EscapaHTML(QStringLiteral("x < y > z & w")), QStringLiteral("x &lt; y &gt; z &amp; w"));
}

TEST(ReporteHTML, StyleSizesTakeADecimalPointInAnyLocale)
{
    const QStringList ocho = EstiloHTML(QStringLiteral("Arial"), 8).split(QStringLiteral("\r\n"));
    ASSERT_EQ(ocho.size(), 12);
    EXPECT_EQ(ocho[0], QStringLiteral("<style type=\"text/css\">"));
    EXPECT_EQ(ocho[1], QStringLiteral(" h1 {font-family: \"Arial\"; font-size:10pt}"));
    EXPECT_EQ(ocho[2], QStringLiteral(" h2 {font-family: \"Arial\"; font-size:9pt}"));
    EXPECT_EQ(ocho[3], QStringLiteral(" p {font-family: \"Arial\"; font-size:8pt}"));
    EXPECT_EQ(ocho[6], QStringLiteral(" td {font-family: \"Arial\"; font-size:8pt; text-align: center;}"));
    EXPECT_EQ(ocho[11], QStringLiteral("</style>"));
    EXPECT_FALSE(EstiloHTML(QStringLiteral("Arial"), 8).endsWith(QStringLiteral("\n")));
    const QString diez = EstiloHTML(QStringLiteral("Arial"), 10);
    EXPECT_TRUE(diez.contains(QStringLiteral("h1 {font-family: \"Arial\"; font-size:13pt}")));
    EXPECT_TRUE(diez.contains(QStringLiteral("h2 {font-family: \"Arial\"; font-size:11pt}")));

    vb::Locale coma = vb::CurrentLocale();
    coma.decimal = QLatin1Char(',');
    coma.grouping = QLatin1Char('.');
    vb::SetLocale(coma);
    const QString medio = EstiloHTML(QStringLiteral("Arial"), 8.5);
    vb::ResetLocale();
    EXPECT_TRUE(medio.contains(QStringLiteral(" p {font-family: \"Arial\"; font-size:8.5pt}"))) << medio.toStdString();
    EXPECT_FALSE(medio.contains(QStringLiteral("8,5")));
    // A font name cannot end its string or the style element.
    EXPECT_FALSE(EstiloHTML(QStringLiteral("X\"}</style><b>"), 8).contains(QStringLiteral("</style><b>")));
}

class ArchivoReporte : public vt::test::InstalacionMuestra {};

TEST_F(ArchivoReporte, NamedByTheTitleWithoutBlanksAndTheSecond)
{
    const QString esperado = Carpeta() + QStringLiteral("_Reports/Reportedebitácora/Reportedebitácora_250304_050607.htm");
    EXPECT_EQ(RutaReporte(QStringLiteral("Reporte de bitácora"), Momento()), esperado);
    // The folder is made at the first report.
    EXPECT_EQ(PreparaRutaReporte(QStringLiteral("Reporte de bitácora")), esperado);
    EXPECT_TRUE(QDir(Carpeta() + QStringLiteral("_Reports/Reportedebitácora")).exists());

    // Two reports of one title in the same second share the file: the
    // second replaces the first.
    for (const char* texto : {"primero", "segundo"}) {
        EscritorHTML w;
        ASSERT_TRUE(w.Abre(PreparaRutaReporte(QStringLiteral("Reporte de bitácora"))));
        w.InicioDocumento(FuenteReporte{});
        w.Parrafo(QString::fromLatin1(texto));
        w.Marcado(QStringLiteral("</body></html>"));
        ASSERT_TRUE(w.Cierra());
    }
    const HtmlLeido h = LeeHtml(esperado);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(h.textos(), QStringList{QStringLiteral("segundo")});
}

TEST_F(ArchivoReporte, AWriterThatDoesNotCloseLeavesNothingAndTheEarlierFileWhole)
{
    const QString ruta = PreparaRutaReporte(QStringLiteral("Defectos"));
    {
        EscritorHTML w;
        ASSERT_TRUE(w.Abre(ruta));
        w.Parrafo(QStringLiteral("entero"));
        ASSERT_TRUE(w.Cierra());
    }
    {
        EscritorHTML w;
        ASSERT_TRUE(w.Abre(ruta));
        w.Parrafo(QStringLiteral("a medias"));
    }
    {
        EscritorHTML w;
        ASSERT_TRUE(w.Abre(ruta));
        w.Parrafo(QStringLiteral("descartado"));
        w.Descarta();
        EXPECT_FALSE(w.Cierra());
    }
    EXPECT_EQ(QDir(Carpeta() + QStringLiteral("_Reports/Defectos")).entryList(QDir::Files), QStringList{QFileInfo(ruta).fileName()});
    EXPECT_EQ(test::readAll(ruta), QByteArray("<p>entero</p>\r\n"));
    EscritorHTML w;
    EXPECT_FALSE(w.Abre(Carpeta() + QStringLiteral("_Reports/none/x.htm")));
    EXPECT_FALSE(w.error().isEmpty());
}

TEST_F(ArchivoReporte, EveryTextIsEscapedAndTheFileIsUtf8)
{
    Globales().NombreEmpresa = QStringLiteral("Planta <script>alert(1)</script> & Cía");
    const QString ruta = PreparaRutaReporte(QStringLiteral("Estabilidad"));
    CabezaAmbito c;
    c.titulo = QStringLiteral("Estabilidad \"<b>\"");
    c.inicio = QDateTime(QDate(2025, 1, 2), QTime(6, 0));
    c.fin = QDateTime(QDate(2025, 1, 31), QTime(22, 0));
    c.parrafoVacio = true;
    c.formatos = 2;
    c.mayor = false;
    EscritorHTML w;
    ASSERT_TRUE(w.Abre(ruta));
    w.InicioDocumento(FuenteReporte{QStringLiteral("DejaVu Sans"), 9, false, false});
    CabezaReporteAmbito(w, c);
    w.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    w.Marcado(QStringLiteral("<tr class=alt>") + CeldaHTML(QStringLiteral("直径 <i>"), QStringLiteral("class=left"))
              + CeldaHTML(QVariant(), QStringLiteral("class=rojo")) + QStringLiteral("</tr>"));
    w.Marcado(QStringLiteral("</table>"));
    w.Marcado(QStringLiteral("<p></p>"));
    w.Marcado(QStringLiteral("</body></html>"));
    ASSERT_TRUE(w.Cierra());

    const HtmlLeido h = LeeHtml(ruta);
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EsperaSoloTagsDelDocumento(h);
    ASSERT_GE(h.tags.size(), 3);
    EXPECT_EQ(h.tags.mid(0, 3), (QStringList{"html", "head", "meta"}));  // the character set comes first
    EXPECT_EQ(h.charset, QStringLiteral("utf-8"));
    EXPECT_TRUE(h.crlf);
    EXPECT_TRUE(h.estilo.contains(QStringLiteral("font-size:9pt")));
    EXPECT_EQ(h.textos(), (QStringList{QString(), QStringLiteral("Planta <script>alert(1)</script> & Cía"),
                                       QStringLiteral("Estabilidad \"<b>\""),
                                       QStringLiteral("Desde 02-ene-2025  06:00:00 Hasta 31-ene-2025  22:00:00"), QString(),
                                       QStringLiteral("Nivel de criticidad: Crítica, Menor"), QString()}));
    ASSERT_EQ(h.tablas.size(), 1);
    ASSERT_EQ(h.tablas[0].size(), 1);
    EXPECT_EQ(h.tablas[0][0].clase, QStringLiteral("alt"));
    EXPECT_EQ(h.tablas[0][0].textos(), (QStringList{QStringLiteral("直径 <i>"), QString()}));
    EXPECT_EQ(h.tablas[0][0].celdas[1].atributos.value(QStringLiteral("class")), QStringLiteral("rojo"));
}

TEST_F(ArchivoReporte, TheScopeHeadOfOneFormatHasNoCriticalityLine)
{
    const QString ruta = PreparaRutaReporte(QStringLiteral("Capacidad"));
    EscritorHTML w;
    ASSERT_TRUE(w.Abre(ruta));
    CabezaAmbito c;
    c.titulo = QStringLiteral("Capacity");
    c.idioma = 2;
    c.inicio = c.fin = QDateTime(QDate(2025, 1, 2), QTime(6, 0));
    CabezaReporteAmbito(w, c);
    ASSERT_TRUE(w.Cierra());
    const HtmlLeido h = LeeHtml(ruta);
    ASSERT_TRUE(h.ok);
    // FecLang writes in the current language; the words in the report's.
    EXPECT_EQ(h.textos(), (QStringList{QString(), QString::fromUtf8(sample::CompanyName), QStringLiteral("Capacity"),
                                       QStringLiteral("From 02-ene-2025  06:00:00 To 02-ene-2025  06:00:00")}));
}

// HeadRepo over the main window's selection: the sample's lathe 1 making
// the 100 mm shaft, the dimensions sheet open with its cursor on a row.
class CabezaRejilla : public vt::test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        g.CarpetaHojas = g.RutaApp + QStringLiteral("Tutorial/");
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        ASSERT_EQ(EligeNivel(g.ConConfig, Nivel::Estacion, QStringLiteral("E1")), Eleccion::Hecha);
        ASSERT_EQ(EligeNivel(g.ConConfig, Nivel::Maquina, QStringLiteral("TORNO1")), Eleccion::Hecha);
        ASSERT_EQ(EligeNivel(g.ConConfig, Nivel::Producto, QStringLiteral("EJE-100")), Eleccion::Hecha);
        g.FormatoActual = QStringLiteral("DIMEN");
        LeeColumnasFormato(g.FormatoActual, g.Caracteristicas);
        ASSERT_GE(g.NumCaracteristicas, 1);
        const NombresHoja n = NombresHojaDe(g.FormatoActual, g.MaquinaActual, g.ProductoActual);
        hoja.Open(n.cadena);
        EstadoSeleccion& s = Seleccion();
        s.HojaDatos = hoja.OpenRecordset(QStringLiteral("Select * from Datos order by FECHA, N"), db::CursorType::Keyset);
        ASSERT_FALSE(s.HojaDatos.Eof());
        s.HojaDatos.MoveNext();
        s.HojaDatos.MoveNext();  // the cursor on the third row
        s.ClonHojaDatos = s.HojaDatos.Clone();
        Globales().ArchivoReporte = PreparaRutaReporte(QStringLiteral("Hoja de datos"));
    }
    void TearDown() override
    {
        Seleccion().reset();
        hoja.Close();
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    HtmlLeido Escribe(const QString& filtro, bool conCaracteristica)
    {
        EstadoSeleccion& s = Seleccion();
        UbicaRenglones(s.ClonHojaDatos, 1, s.RenglonIni, s.RenglonFin);
        EscritorHTML w;
        EXPECT_TRUE(w.Abre(Globales().ArchivoReporte));
        EXPECT_TRUE(HeadRepo(FuenteReporte{}, w, QStringLiteral("Hoja de datos"), filtro, conCaracteristica, 1));
        w.Marcado(QStringLiteral("</body></html>"));
        EXPECT_TRUE(w.Cierra());
        return LeeHtml(Globales().ArchivoReporte);
    }
    QString FechaFila(qint32 n)
    {
        db::Recordset rs = hoja.OpenRecordset(QStringLiteral("Select FECHA from Datos where N = ?"), db::CursorType::Static,
                                              db::LockType::ReadOnly, {n});
        return FecLang(rs.value(0).toDateTime());
    }
    db::Conexion hoja;
};

TEST_F(CabezaRejilla, ModesZeroAndSevenShowTheRowNumbersAndSevenAddsItsCondition)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.NIdi = 2;
    pg.ModoDesde = ModoSeleccion::Muestra;
    pg.MuestraDesde = 2;
    pg.ModoHasta = ModoSeleccion::Muestra;
    pg.MuestraHasta = 5;
    const HtmlLeido a = Escribe(QStringLiteral("DIAM > 24"), true);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EsperaSoloTagsDelDocumento(a);
    EXPECT_EQ(a.textos(), (QStringList{QString(), QString::fromUtf8(sample::CompanyName), QStringLiteral("Hoja de datos"),
                                       QStringLiteral("E1/DIMEN/TORNO1/EJE-100/DIAM"), QStringLiteral("DIAM > 24"), QString()}));
    ASSERT_EQ(a.tablas.size(), 1);
    const QList<test::FilaLeida>& t = a.tablas[0];
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t[0].textos(), (QStringList{QStringLiteral("Machining line"), QString(), QString()}));
    EXPECT_EQ(t[0].celdas[0].atributos.value(QStringLiteral("width")), QStringLiteral("600"));
    EXPECT_EQ(t[1].textos(), (QStringList{QStringLiteral("Dimensions"), QStringLiteral("From"),
                                          QStringLiteral("2 (") + FechaFila(2) + u')'}));
    EXPECT_EQ(t[2].textos(), (QStringList{QStringLiteral("CNC lathe 1"), QStringLiteral("To"),
                                          QStringLiteral("5 (") + FechaFila(5) + u')'}));
    EXPECT_EQ(t[3].textos(), (QStringList{QStringLiteral("100 mm shaft"), QString(), QString()}));
    EXPECT_EQ(t[4].textos(), (QStringList{QStringLiteral("Diameter (mm)"), QString(), QString()}));

    // Mode 7: the rows sharing the cursor row's shift; the filter line adds
    // the condition. Mode 1 at the end gives the date alone.
    pg.ModoDesde = ModoSeleccion::MismoValor;
    pg.ColumnaDesde = QStringLiteral("TURNO");
    pg.ModoHasta = ModoSeleccion::Fecha;
    pg.FechaHasta = vb::DateSerial(2030, 1, 1);
    const QString turno = Seleccion().HojaDatos.value(QStringLiteral("TURNO")).toString();
    const HtmlLeido b = Escribe(QString(), false);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.textos().value(3), QStringLiteral("E1/DIMEN/TORNO1/EJE-100"));
    EXPECT_EQ(b.textos().value(4), QStringLiteral("TURNO = ") + turno);
    ASSERT_EQ(b.tablas.value(0).size(), 4);
    EXPECT_TRUE(b.tablas[0][1].celdas[2].texto.startsWith(vb::CStr(qint64(Seleccion().RenglonIni)) + QStringLiteral(" (")));
    EXPECT_EQ(b.tablas[0][2].celdas[2].texto, FecLang(vb::FromDate(pg.FechaHasta)));
    const HtmlLeido c = Escribe(QStringLiteral("LONG > 0"), false);
    EXPECT_EQ(c.textos().value(4), QStringLiteral("LONG > 0 and TURNO = ") + turno);
}

TEST_F(CabezaRejilla, AReportPathNotEndingInHtmIsRefused)
{
    Globales().ArchivoReporte = Carpeta() + QStringLiteral("informe.pdf");
    const QString ruta = PreparaRutaReporte(QStringLiteral("Hoja"));
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    {
        EscritorHTML w;
        ASSERT_TRUE(w.Abre(ruta));
        EXPECT_FALSE(HeadRepo(FuenteReporte{}, w, QStringLiteral("Hoja de datos"), QString(), false, 1));
        ASSERT_TRUE(w.Cierra());
    }
    EXPECT_EQ(ui.last().text, QStringLiteral("Salida.HeadRepo\nHoja de datos\n") + Carpeta()
                                  + QStringLiteral("informe.pdf debe ser tipo HTM"));
    EXPECT_EQ(ui.last().icon, ui::Icon::None);
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
}

} // namespace
