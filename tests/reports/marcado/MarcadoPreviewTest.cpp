// The page markup of the text reports: how a file is cut into vertical and
// horizontal pages, where each field lands on the page (read from the
// drawing layer's record of primitives), and the export's TAB lines.

#include "reports/MarcadoPreview.h"

#include "common/TestSupport.h"
#include "platform/vb/VbError.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;

namespace {

QStringList Lineas(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

// A page drawn as the window draws it: an image in twips, the record on.
struct Pagina {
    explicit Pagina(int ancho = 850, int alto = 1100) : t(ancho, alto)
    {
        t.setScale(0, 0, t.widthTwips(), t.heightTwips());
        t.setRecording(true);
    }
    void dibuja(const IndiceMarcado& ix, int v, int m, double margen = 3, const QString& imagenes = QString())
    {
        SalidaMarcado s;
        s.destino = &t;
        s.margen = margen;
        s.carpetaImagenes = imagenes;
        DibujoMarcado(ix).DibujaPagina(s, v, m);
    }
    QList<draw::Primitive> de(draw::Kind k) const
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : t.recorded())
            if (p.kind == k && !(k == draw::Kind::Text && p.text.isEmpty()))
                out << p;
        return out;
    }
    // The texts without the page label.
    QList<draw::Primitive> textos() const
    {
        QList<draw::Primitive> out = de(draw::Kind::Text);
        if (!out.isEmpty() && out.back().text.startsWith(QLatin1String("P.")))
            out.removeLast();
        return out;
    }
    QStringList palabras() const
    {
        QStringList out;
        for (const draw::Primitive& p : textos())
            out << p.text;
        return out;
    }
    double W() const { return t.scaleWidth(); }
    double H() const { return t.scaleHeight(); }
    double celda(double margen, int C) const { return (W() - W() * margen / 100) / (C + 3); }
    // The width of a text in the font it was drawn in.
    double ancho(const draw::Primitive& p, const QString& texto)
    {
        t.setFontName(p.fontName);
        t.setFontSize(p.fontSize);
        t.setFontBold(p.bold);
        t.setFontItalic(p.italic);
        return t.TextWidth(texto);
    }
    draw::ImageTarget t;
};

QString Cifras(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'A' + (i / 10) % 26);
    return s;
}

} // namespace

TEST(MarcadoPreview, LineKindsAndCommandsReadTheirValueFromThe11thCharacter)
{
    EXPECT_EQ(TipoLinea(QString()), TipoLineaMarcado::Texto);
    EXPECT_EQ(TipoLinea(QStringLiteral("[x")), TipoLineaMarcado::Comando);
    EXPECT_EQ(TipoLinea(QStringLiteral("!--")), TipoLineaMarcado::Paradas);
    EXPECT_EQ(TipoLinea(QStringLiteral("@T")), TipoLineaMarcado::Encabezado);
    EXPECT_EQ(TipoLinea(QStringLiteral("&")), TipoLineaMarcado::Salto);
    EXPECT_EQ(TipoLinea(QStringLiteral("~c")), TipoLineaMarcado::Centrada);
    EXPECT_EQ(TipoLinea(QStringLiteral(" [no")), TipoLineaMarcado::Texto);

    struct Caso {
        const char* linea;
        FuenteMarcado esperada;
    };
    const FuenteMarcado base;
    const Caso casos[] = {
        {"[FONTNAME=Arial Narrow]", {QStringLiteral("Arial Narrow"), 10, true, false}},
        {"  [fontname=Times New Roman  ", {QStringLiteral("Times New Roman"), 10, true, false}},
        {"[FONTSIZE=8.5]", {base.nombre, 8.5, true, false}},
        {"[FONTSIZE=0]", base},
        {"[FONTBOLD=0]", {base.nombre, 10, false, false}},
        {"[FONTITAL=-1]", {base.nombre, 10, true, true}},
        {"[FONTCOLOR=255]", base},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        FuenteMarcado f;
        AplicaComandoFuente(LeeComandoMarcado(QString::fromUtf8(c.linea)), f);
        EXPECT_EQ(f, c.esperada);
    }
    const ComandoMarcado img = LeeComandoMarcado(QStringLiteral("[picture logo.png, 10,5.5,30,20]"));
    EXPECT_EQ(img.tipo, ComandoMarcado::Tipo::Imagen);
    EXPECT_EQ(img.valor, QStringLiteral("logo.png"));
    EXPECT_DOUBLE_EQ(img.y, 5.5);
    const ComandoMarcado caja = LeeComandoMarcado(QStringLiteral("[BOX 1,2,3,4,5,6,7"));
    EXPECT_EQ(caja.tipo, ComandoMarcado::Tipo::Caja);
    EXPECT_EQ(caja.grosor, 7);
    EXPECT_EQ(LeeComandoMarcado(QStringLiteral("[BOX 1,2,3")).tipo, ComandoMarcado::Tipo::Ninguno);
}

TEST(MarcadoPreview, ALongLineGoesOnOverHorizontalPagesAndABlankOneIsSkippedButKeepsItsLetter)
{
    const QString larga = Cifras(200);
    const IndiceMarcado ix = IndiceMarcado::DeLineas({larga}, 66, 90);
    ASSERT_EQ(ix.paginas(), 1);
    EXPECT_EQ(ix.pagina(1).ultima, 3);
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ(ix.Impresa(1, m), m <= 3) << m;
    Pagina b;
    b.dibuja(ix, 1, 2);
    ASSERT_EQ(b.palabras(), QStringList{larga.mid(90, 90)}) << "page B starts at character 91";
    EXPECT_EQ(b.de(draw::Kind::Text).back().text, QStringLiteral("P.1B"));

    const IndiceMarcado hueco =
        IndiceMarcado::DeLineas({QStringLiteral("x") + QString(179, u' ') + QStringLiteral("y")}, 66, 90);
    EXPECT_TRUE(hueco.Impresa(1, 1));
    EXPECT_FALSE(hueco.Impresa(1, 2));
    EXPECT_TRUE(hueco.Impresa(1, 3));
    Pagina c;
    c.dibuja(hueco, 1, 3);
    EXPECT_EQ(c.de(draw::Kind::Text).back().text, QStringLiteral("P.1C"));
}

TEST(MarcadoPreview, HeadingsRepeatOnEveryLaterPageAndCountButAStopHeadingDoesNot)
{
    struct Caso {
        const char* encabezado;
        int porPagina;      // file lines a full page takes besides the heading
    };
    for (const Caso& c : {Caso{"@TITULO", 24}, Caso{"@!*", 25}}) {
        SCOPED_TRACE(c.encabezado);
        QStringList l{QString::fromUtf8(c.encabezado)};
        for (int i = 1; i <= 60; ++i)
            l << QStringLiteral("linea %1").arg(i, 2, 10, QLatin1Char('0'));
        const IndiceMarcado ix = IndiceMarcado::DeLineas(l, 25, 90);
        const QStringList p2 = ix.Composicion(2);
        ASSERT_FALSE(p2.isEmpty());
        EXPECT_EQ(p2.first(), QString::fromUtf8(c.encabezado));
        EXPECT_EQ(p2[1], QStringLiteral("linea %1").arg(c.porPagina + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(p2.size(), 1 + c.porPagina);
        Pagina d;
        d.dibuja(ix, 2, 1);
        const QStringList w = d.palabras();
        if (c.porPagina == 24) {
            EXPECT_EQ(w.first(), QStringLiteral("TITULO"));
        } else {
            // The stop heading spaces the page's characters evenly: one
            // text a character.
            EXPECT_EQ(w.first(), QStringLiteral("l"));
            EXPECT_EQ(w[1], QStringLiteral("i"));
        }
    }
}

TEST(MarcadoPreview, PagesEndAtABreakAtTheirLineCountAndAlwaysMoveOn)
{
    const IndiceMarcado vacia = IndiceMarcado::DeLineas(Lineas({"&", "hola"}), 25, 90);
    ASSERT_EQ(vacia.paginas(), 2);
    EXPECT_TRUE(vacia.Composicion(1).isEmpty()) << "a leading page break gives an empty first page";
    EXPECT_EQ(vacia.Composicion(2), QStringList{QStringLiteral("hola")});
    Pagina d;
    d.dibuja(vacia, 1, 1);
    EXPECT_TRUE(d.textos().isEmpty());
    EXPECT_EQ(d.de(draw::Kind::Text).back().text, QStringLiteral("P.1A"));

    // Commands and stop lines take no line of the page.
    const IndiceMarcado cuenta =
        IndiceMarcado::DeLineas(Lineas({"[FONTBOLD=0]", "!---", "a", "~b", "c", "d"}), 3, 90);
    ASSERT_EQ(cuenta.paginas(), 2);
    EXPECT_EQ(cuenta.Composicion(2), Lineas({"!---", "d"}));

    // Headings that alone fill a page still let every page take a line.
    QStringList muchos;
    for (int i = 0; i < 30; ++i)
        muchos << QStringLiteral("@cabeza");
    muchos << QStringLiteral("uno") << QStringLiteral("dos");
    const IndiceMarcado lleno = IndiceMarcado::DeLineas(muchos, 25, 90);
    EXPECT_EQ(lleno.Composicion(lleno.paginas()).last(), QStringLiteral("dos"));

    Pagina fuera;
    fuera.dibuja(vacia, 3, 1);
    EXPECT_TRUE(fuera.t.recorded().isEmpty()) << "a page beyond the end draws nothing";
}

TEST(MarcadoPreview, FieldsSitOnTheirStopsInCellsOfTheWidthLeftByTheMargin)
{
    const double margen = 10;
    const int C = 90;
    const IndiceMarcado ix = IndiceMarcado::DeLineas(
        Lineas({"!------ !---------- !-----.--", "AAAAAA  BBBBBB      12.5", "C       D           3",
                "~Centrado"}),
        66, C);
    Pagina d;
    d.dibuja(ix, 1, 1, margen);
    const QList<draw::Primitive> t = d.textos();
    ASSERT_EQ(d.palabras(), Lineas({"AAAAAA", "BBBBBB", "12.5", "C", "D", "3", "Centrado"}));
    const double M = d.W() * margen / 100;
    const double celda = d.celda(margen, C);
    // The first field at the first stop, the second at the second "!" (9).
    EXPECT_NEAR(t[0].points[0].x(), M + 1 * celda, 1e-6);
    EXPECT_NEAR(t[1].points[0].x(), M + 9 * celda, 1e-6);
    EXPECT_NEAR(t[4].points[0].x(), M + 9 * celda, 1e-6);
    // 12.5 and 3 end their decimal points (3's assumed one) at the ".".
    const double punto = M + 27 * celda;
    EXPECT_NEAR(t[2].points[0].x() + d.ancho(t[2], QStringLiteral("12.")), punto, 1e-6);
    EXPECT_NEAR(t[5].points[0].x() + d.ancho(t[5], QStringLiteral("3.")), punto, 1e-6);
    // Each text line one line of the font lower.
    EXPECT_GT(t[3].points[0].y(), t[0].points[0].y());
    EXPECT_DOUBLE_EQ(t[0].points[0].y(), 0);
    // A centred line measured with its marker.
    EXPECT_NEAR(t[6].points[0].x(), (d.W() - d.ancho(t[6], QStringLiteral("~Centrado"))) / 2, 1e-6);

    // The page label at 0.9 W, at the top, in 8 points of the screen's scale.
    const draw::Primitive etiqueta = d.de(draw::Kind::Text).back();
    EXPECT_EQ(etiqueta.text, QStringLiteral("P.1A"));
    EXPECT_NEAR(etiqueta.points[0].x(), 0.9 * d.W(), 1e-6);
    EXPECT_DOUBLE_EQ(etiqueta.points[0].y(), 0);
    EXPECT_NEAR(etiqueta.fontSize, 8 * d.t.heightTwips() / 16650, 0.01);
    EXPECT_TRUE(etiqueta.bold);
    EXPECT_NEAR(t[0].fontSize, 10 * d.t.heightTwips() / 16650, 0.01);
}

TEST(MarcadoPreview, StopsAndFontsOfPageOneAreInForceOnPageThreeDrawnAlone)
{
    QStringList l = Lineas({"[FONTNAME=DejaVu Serif]", "[FONTSIZE=12]", "[FONTBOLD=0]", "!---- !----"});
    for (int i = 0; i < 60; ++i)
        l << QStringLiteral("aaaa  bbbb");
    const IndiceMarcado ix = IndiceMarcado::DeLineas(l, 25, 90);
    ASSERT_EQ(ix.paginas(), 3);
    Pagina d;
    d.dibuja(ix, 3, 1, 0);
    const QList<draw::Primitive> t = d.textos();
    ASSERT_EQ(t.size(), 20);
    EXPECT_EQ(t[0].fontName, QStringLiteral("DejaVu Serif"));
    EXPECT_NEAR(t[0].fontSize, 12 * d.t.heightTwips() / 16650, 0.01);
    EXPECT_FALSE(t[0].bold);
    EXPECT_NEAR(t[1].points[0].x(), 7 * d.celda(0, 90), 1e-6);
    EXPECT_EQ(d.de(draw::Kind::Text).back().text, QStringLiteral("P.3A"));
    EXPECT_EQ(d.de(draw::Kind::Text).back().fontName, QStringLiteral("DejaVu Serif"));
}

TEST(MarcadoPreview, PicturesAndGridsTakePercentOfThePage)
{
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("Logo.PNG"))));
    const IndiceMarcado ix = IndiceMarcado::DeLineas(
        Lineas({"antes", "[PICTURE logo.png,10,5,30,20]", "[BOX 10,40,50,20,5,2,3]", "despues"}), 66, 90);
    Pagina d;
    d.dibuja(ix, 1, 1, 3, dir.path());
    const QList<draw::Primitive> img = d.de(draw::Kind::Picture);
    ASSERT_EQ(img.size(), 1);
    EXPECT_EQ(img[0].points[0], QPointF(std::trunc(d.W() * 0.1), std::trunc(d.H() * 0.05)));
    EXPECT_EQ(img[0].points[1], QPointF(std::trunc(d.W() * 0.1) + std::trunc(d.W() * 0.3),
                                        std::trunc(d.H() * 0.05) + std::trunc(d.H() * 0.2)));
    const QList<draw::Primitive> cajas = d.de(draw::Kind::Box);
    ASSERT_EQ(cajas.size(), 10);
    const double x = std::trunc(d.W() * 0.1), y = std::trunc(d.H() * 0.4);
    const double cw = std::trunc(std::trunc(d.W() * 0.5) / 5), ch = std::trunc(std::trunc(d.H() * 0.2) / 2);
    EXPECT_EQ(cajas[0].points[0], QPointF(x, y));
    EXPECT_EQ(cajas[0].points[1], QPointF(x + cw, y + ch));
    EXPECT_EQ(cajas[1].points[0], QPointF(x, y + ch)) << "rows inside each column";
    EXPECT_EQ(cajas[9].points[0], QPointF(x + 4 * cw, y + ch));
    EXPECT_EQ(cajas[0].drawWidth, 3);
    EXPECT_EQ(d.t.DrawWidth, 1);
    // Neither takes a line: the text after them is on the next line.
    const QList<draw::Primitive> t = d.textos();
    ASSERT_EQ(t.size(), 2);
    EXPECT_NEAR(t[1].points[0].y() - t[0].points[0].y(), d.t.TextHeight(), 1e-6);
}

TEST(MarcadoPreview, APictureOutsideTheImagesFolderOrMissingAndAnEmptyGridStopThePageKeepingWhatWasDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("img")));
    const QString imagenes = dir.filePath(QStringLiteral("img"));
    QImage(4, 4, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("fuera.png")));
    struct Caso {
        const char* comando;
        int error;
        const char* nombrado;
    };
    const Caso casos[] = {
        {"[PICTURE ../fuera.png,0,0,10,10", vb::err::BadFileNameOrNumber, "../fuera.png"},
        {"[PICTURE img/../../fuera.png,0,0,10,10", vb::err::BadFileNameOrNumber, "img/../../fuera.png"},
        {"[PICTURE \\etc\\passwd,0,0,10,10", vb::err::BadFileNameOrNumber, "\\etc\\passwd"},
        {"[PICTURE falta.png,0,0,10,10", vb::err::FileNotFound, "falta.png"},
        {"[BOX 0,0,10,10,0,2,1", vb::err::DivisionByZero, ""},
        {"[BOX 0,0,0,10,5,2,1", vb::err::InvalidCall, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comando);
        const IndiceMarcado ix =
            IndiceMarcado::DeLineas({QStringLiteral("antes"), QString::fromUtf8(c.comando), QStringLiteral("no")}, 66, 90);
        Pagina d;
        try {
            d.dibuja(ix, 1, 1, 3, imagenes);
            ADD_FAILURE() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.nombrado))) << e.description().toStdString();
        }
        EXPECT_EQ(d.palabras(), QStringList{QStringLiteral("antes")});
        EXPECT_TRUE(d.de(draw::Kind::Picture).isEmpty());
    }
}

TEST(MarcadoPreview, TheExportPutsATabBeforeEveryStopButTheLeadingOne)
{
    struct Caso {
        const char* linea;
        const char* escrita;    // nullptr: not written
    };
    const Caso casos[] = {
        {"abcdefgh", "abcdefgh"},             // no stops yet
        {"!---!---", nullptr},                // the second "!" at position 5
        {"abcdefgh", "abcd\tefgh"},
        {"ab", "ab\t"},                       // shorter than the position
        {"@Titulo del reporte", "Titu\tlo del reporte"},
        {"~Centrada", "~Cen\ttrada"},
        {"[FONTBOLD=0]", nullptr},
        {"&", nullptr},
        {"@[FONTSIZE=9]", nullptr},
        {"!*", nullptr},                      // keeps the positions
        {"12345678", "1234\t5678"},
        {"!--!--!--", nullptr},               // positions 4 and 7
        {"abcdefghij", "abc\tdef\tghij"},
        {"abcde", "abc\tde\t"},
    };
    QStringList entrada, esperada;
    for (const Caso& c : casos) {
        entrada << QString::fromUtf8(c.linea);
        if (c.escrita)
            esperada << QString::fromUtf8(c.escrita);
    }
    EXPECT_EQ(LineasExportacion(entrada), esperada);
}
