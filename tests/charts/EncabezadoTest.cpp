#include "charts/Encabezado.h"

#include "ChartsFixture.h"
#include "core/config/Idioma.h"
#include "core/config/ParamImpresion.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <tuple>
#include <vector>

namespace vt::test {
namespace {

const QByteArray kTablas = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n";

QString rtf(const QByteArray& cuerpo, const QByteArray& fin = "\r\n")
{
    QByteArray b = kTablas + cuerpo;
    b.replace("\r\n", fin);
    return QString::fromLatin1(b);
}

class Encabezado : public ChartsFixture {
protected:
    QList<draw::Primitive> textos() const
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : of(draw::Kind::Text))
            if (!p.text.isEmpty())
                out << p;
        return out;
    }
    QStringList escritos() const
    {
        QStringList out;
        for (const draw::Primitive& p : textos())
            out << p.text;
        return out;
    }
};

TEST_F(Encabezado, TablesAndParagraphsWithCrLfOrLfEnds)
{
    for (const QByteArray& fin : {QByteArray("\r\n"), QByteArray("\n")}) {
        const PlantillaRtf p =
            LeePlantillaRtf(rtf("\\pard\\plain\\f1\\fs20 Title @MAQUI\\par\r\n\\b Line two\\b0  plain\\par\r\n}\r\n", fin));
        EXPECT_EQ(p.fuentes, (QStringList{QStringLiteral("Arial"), QStringLiteral("Times New Roman")}));
        ASSERT_EQ(p.colores.size(), 4);
        EXPECT_EQ(p.colores.at(0), 0);
        EXPECT_EQ(p.colores.at(1), draw::Rgb(255, 0, 0));
        EXPECT_EQ(p.colores.at(3), draw::Rgb(0, 0, 255));
        ASSERT_EQ(p.parrafos.size(), 2) << fin.size();
        ASSERT_EQ(p.parrafos.at(0).tramos.size(), 2);
        EXPECT_EQ(p.parrafos.at(0).tramos.at(0).controles, QStringLiteral("\\pard\\plain\\f1\\fs20"));
        EXPECT_EQ(p.parrafos.at(0).tramos.at(0).texto, QStringLiteral("Title @MAQUI"));
        EXPECT_EQ(p.parrafos.at(1).tramos.at(0).texto, QStringLiteral("Line two"));
        EXPECT_EQ(p.parrafos.at(1).tramos.at(1).texto, QStringLiteral(" plain"));
    }
}

TEST_F(Encabezado, EscapesAreDecodedAsWindows1252AndUnicode)
{
    const PlantillaRtf p = LeePlantillaRtf(
        rtf("\\pard\\f0 Peque\\'f1o \\'e1rbol\\u8364?\\u-3998\\'3f \\\\ \\{x\\} 80\\'b0\\par\r\n"));
    ASSERT_EQ(p.parrafos.size(), 1);
    ASSERT_FALSE(p.parrafos.at(0).tramos.isEmpty());
    EXPECT_EQ(p.parrafos.at(0).tramos.at(0).texto,
              QString::fromUtf8("Pequeño árbol€\xEF\x81\xA2 \\ {x} 80°"));
}

TEST_F(Encabezado, FontColourAndSizeOfARun)
{
    RichTextaPicture(rtf("\\pard\\plain\\f1\\fs20\\cf2 Title\\cf9  black\\par\r\n"), 4, 4);
    const QList<draw::Primitive> t = textos();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t.at(0).fontName, QStringLiteral("Times New Roman"));
    const double escala = std::min(image->widthTwips() / 9195, image->heightTwips() / 6150);
    EXPECT_NEAR(t.at(0).fontSize, 10 * escala, 0.6);
    EXPECT_EQ(t.at(0).color, draw::Rgb(0, 128, 0));
    EXPECT_EQ(t.at(1).color, 0);  // colour 9 of a table of three
    EXPECT_GT(t.at(1).points.first().x(), t.at(0).points.first().x());
}

TEST_F(Encabezado, LinesStackByTheirTallestFontAndTabsMoveToTheirStops)
{
    RichTextaPicture(rtf("\\pard\\tx4597\\fs16 small\\fs40 big\\par\r\n\\pard\\tx4597\\fs16 a\\tab b\\par\r\n"), 4, 10);
    const QList<draw::Primitive> t = textos();
    ASSERT_EQ(t.size(), 4);
    // Bottoms line up: the small run starts lower than the big one.
    EXPECT_GT(t.at(0).points.first().y(), t.at(1).points.first().y());
    EXPECT_NEAR(t.at(1).points.first().y(), 10, 0.5);
    EXPECT_GT(t.at(2).points.first().y(), t.at(1).points.first().y());
    EXPECT_NEAR(t.at(3).points.first().x(), 320, 0.5);
}

TEST_F(Encabezado, ADamagedTemplateIsReportedWithItsParagraph)
{
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    RichTextaPicture(rtf("\\pard\\f0 first\\par\r\n\\pard\\f7 broken font\\par\r\n\\pard last\\par\r\n"), 4, 4);
    EXPECT_EQ(escritos(), (QStringList{QStringLiteral("first")}));
    ASSERT_FALSE(answers.shown().isEmpty());
    const QStringList m = answers.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m.first().startsWith(QStringLiteral("Salida. RichTextInterpreta(\\pard\\f7)"))) << m.first().toStdString();
    const QString mensaje = m.last();
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Salida. RichTextaPicture."))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("\\f7 broken font"))) << mensaje.toStdString();
    // Without tables or paragraph ends nothing is drawn and nothing fails.
    image->clearRecord();
    RichTextaPicture(QStringLiteral("{\\rtf1 {\\fonttbl {\\f0 A"), 4, 4);
    EXPECT_TRUE(escritos().isEmpty());
}

TEST_F(Encabezado, HeadingReplacesTheFirstFieldOnceAndRereadsOnlyAChangedFile)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("VLTRHEAD.RTF"));
    const auto escribe = [&](const QByteArray& cuerpo) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTablas + cuerpo);
    };
    escribe("\\pard\\f0 @maqui and @MAQUI on @Ruta\\par\r\n");
    Globales().NombreEmpresa = QStringLiteral("Acme");
    const QList<QPair<QString, QString>> campos{{QStringLiteral("@MAQUI"), QStringLiteral("Press 4")},
                                               {QStringLiteral("@RUTA"), QStringLiteral("st1/*/m4")}};
    EncabezadoGrafica(ruta, campos);
    EXPECT_EQ(escritos(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Press 4 and @MAQUI on st1/*/m4")}));
    EXPECT_EQ(&PlantillaEncabezado(ruta), &PlantillaEncabezado(ruta));
    QThread::msleep(20);
    escribe("\\pard\\f0 changed @MAQUI, longer\\par\r\n");
    image->clearRecord();
    EncabezadoGrafica(ruta, campos);
    EXPECT_EQ(escritos().last(), QStringLiteral("changed Press 4, longer"));
    EXPECT_THROW(EncabezadoGrafica(dir.filePath(QStringLiteral("none.rtf")), campos), vb::VbError);
}

TEST(EncabezadoTextos, EspaciaYReemplazaTodo)
{
    EXPECT_EQ(EspaciaTexto(QStringLiteral("ab")), QStringLiteral("a b "));
    EXPECT_EQ(ReemplazaTodo(QStringLiteral("A De B De C De D"), QStringLiteral(" De "), QStringLiteral(" de ")),
              QStringLiteral("A de B de C de D"));
    EXPECT_EQ(ReemplazaTodo(QStringLiteral("xaax"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("xa x"));
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

TEST_F(Encabezado, FieldsOfTheChartsContext)
{
    Globales().IdiomaActual = 2;
    Globales().TablaIdioma.resize(2, 40, 30);
    for (const auto& [item, seccion, texto] : std::vector<std::tuple<int, int, QString>>{
             {1, 10, "From"}, {2, 10, "To"}, {8, 26, "Formats"}, {9, 26, "Machines"}, {10, 26, "Products"}})
        Globales().TablaIdioma.set(2, item, seccion, texto);
    ContextoEncabezado c;
    c.estacion = " Lathe 1 ";
    c.maquina = "Press 4";
    c.maquinas = 3;
    c.producto = "Shaft";
    c.formato = "F1";
    c.claveEstacion = "ST1";
    c.claveFormato = "F1";
    c.claveMaquina = "M4";
    c.claveProducto = "P20";
    c.columna = "DIAM";
    c.caracteristica = "Diameter";
    c.tipoAnalisis = "V";
    c.nominal = 20;
    c.formatoNumero = "0.00";
    c.unidad = "mm";
    c.inicio = QDateTime(QDate(2026, 12, 1), QTime(6, 0));
    c.fin = QDateTime(QDate(2026, 12, 26), QTime(22, 0));
    c.primeraFila = 5;
    c.ultimaFila = 90;
    c.modoFin = 2;
    c.filtro = "TURNO = 'A'";
    QHash<QString, QString> f;
    for (const auto& [k, v] : CamposEncabezado(c))
        f.insert(k, v);
    EXPECT_EQ(f.value("@ESTAC"), "Lathe 1");
    EXPECT_EQ(f.value("@MAQUI"), "Machines (3)");
    EXPECT_EQ(f.value("@PRODU"), "Shaft");
    EXPECT_EQ(f.value("@RUTA"), "st1/f1/*/p20/diam");
    EXPECT_EQ(f.value("@CARAC"), "Diameter (20.00 mm)");
    EXPECT_EQ(f.value("@FEINI"), "From 5 (" + FecLang(c.inicio) + ")");
    EXPECT_EQ(f.value("@FEFIN"), "To  " + FecLang(c.fin));
    EXPECT_EQ(f.value("@FILTR"), "turno = 'a'");
    c.modoInicio = 7;
    c.columnaValor = "LOTE";
    c.valor = "17";
    c.tipoAnalisis = "L";
    c.sinFechas = false;
    f.clear();
    for (const auto& [k, v] : CamposEncabezado(c))
        f.insert(k, v);
    EXPECT_EQ(f.value("@FILTR"), "turno = 'a' and LOTE = 17");
    EXPECT_EQ(f.value("@FEINI"), "From 5 (" + FecLang(c.inicio) + ")");
    EXPECT_EQ(f.value("@CARAC"), "Diameter");
    c.sinFechas = true;
    c.filtro.clear();
    f.clear();
    for (const auto& [k, v] : CamposEncabezado(c))
        f.insert(k, v);
    EXPECT_EQ(f.value("@FEINI"), QString());
    EXPECT_EQ(f.value("@FILTR"), "LOTE = 17");
}

// The heading of a page drawn on the screen's picture and into slot 2 of
// a page of four: slot units are not square, yet every line must stand at
// the same logical height (texts may start elsewhere, as their widths
// follow the device's font).
TEST_F(Encabezado, ScreenAndPaperStackTheLinesAlike)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("VLTRHEAD.RTF"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTablas + "\\pard\\tx4597\\plain\\f0\\fs24\\b Station @ESTAC\\tab\\cf1 Machine @MAQUI\\par\r\n"
                          "\\pard\\plain\\f1\\fs20 Product @PRODU\\par\r\n");
    }
    Globales().NombreEmpresa = QStringLiteral("Acme");
    const QList<QPair<QString, QString>> campos{{QStringLiteral("@ESTAC"), QStringLiteral("Lathe 1")},
                                               {QStringLiteral("@MAQUI"), QStringLiteral("Press 4")},
                                               {QStringLiteral("@PRODU"), QStringLiteral("Shaft")}};
    const auto logicos = [](const draw::Target& t) {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : t.recorded())
            if (!p.pixelScale && p.kind != draw::Kind::Cls && !(p.kind == draw::Kind::Text && p.text.isEmpty()))
                out << p;
        return out;
    };
    EncabezadoGrafica(ruta, campos);
    const QList<draw::Primitive> pantalla = logicos(*image);

    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(4, pi);
    pi.ColorFG = 0;
    pi.ColorBG = -1;  // the band filled on paper too
    MapeaGrafica(pi, 2, Parametros().Printer);
    draw::PaperTarget paper(dir.filePath(QStringLiteral("slot2.pdf")), false, 100);
    ApplyPrinterScale(paper);
    paper.setRecording(true);
    Graficas().DestinoGrafico = &paper;
    Graficas().Imprimiendo = true;
    EncabezadoGrafica(ruta, campos);
    const QList<draw::Primitive> papel = logicos(paper);
    paper.EndDoc();
    Graficas().DestinoGrafico = image.get();
    Graficas().Imprimiendo = false;

    const auto lista = [](const QList<draw::Primitive>& l) {
        QStringList out;
        for (const draw::Primitive& p : l)
            out << draw::kindName(p.kind) + QLatin1Char(':') + p.text;
        return out.join(QLatin1Char(' ')).toStdString();
    };
    ASSERT_EQ(pantalla.size(), papel.size()) << lista(pantalla) << "\n" << lista(papel);
    QList<double> lineas;
    for (qsizetype i = 0; i < pantalla.size(); ++i) {
        const draw::Primitive& a = pantalla.at(i);
        const draw::Primitive& b = papel.at(i);
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.color, b.color) << i;
        EXPECT_EQ(a.text, b.text) << i;
        ASSERT_EQ(a.points.size(), b.points.size()) << i;
        for (qsizetype k = 0; k < a.points.size(); ++k) {
            if (a.kind != draw::Kind::Text) {
                EXPECT_NEAR(a.points.at(k).x(), b.points.at(k).x(), 1e-9) << i;
            }
            EXPECT_NEAR(a.points.at(k).y(), b.points.at(k).y(), 1e-6) << i << " " << a.text.toStdString();
        }
        if (a.kind == draw::Kind::Text && a.text != QLatin1String("Acme"))
            lineas << a.points.first().y();
    }
    // Both lines drawn, the second below the first, inside the band.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_DOUBLE_EQ(lineas.at(0), lineas.at(1));
    EXPECT_GT(lineas.at(2), lineas.at(0) + 10);
    EXPECT_LT(lineas.at(2), 75);
}

} // namespace
} // namespace vt::test
