// The picture geometry, value status and colours, and the summary labels'
// texts of the capture and summary windows on the product picture.

#include "mainwin/VisualCalculo.h"

#include <gtest/gtest.h>

namespace vt::mainwin {
namespace {

TEST(VisualCalculo, PictureFitsBelowTheBandAndBoxesFollowTheMapPosition)
{
    // A 4:3 picture in a 4:3 area with the heading band: the height limits.
    const QRectF r = RectanguloImagen(640 * 15, 480 * 15, 640, 480, 800, 600, 77);
    EXPECT_NEAR(r.width(), 537.3, 0.1);
    EXPECT_NEAR(r.height(), 403, 0.1);
    EXPECT_NEAR(r.left(), 51.3, 0.1);
    EXPECT_NEAR(r.top(), 79, 0.1);
    // A wide picture: the width limits and it is centred vertically.
    const QRectF w = RectanguloImagen(9600, 7200, 640, 480, 1600, 300, 2);
    EXPECT_NEAR(w.width(), 640, 1e-9);
    EXPECT_NEAR(w.top(), 2 + 2 + (478 - 120) / 2.0, 1e-9);
    // An unreadable (empty) picture draws nothing rather than dividing by 0.
    EXPECT_TRUE(RectanguloImagen(9600, 7200, 640, 480, 0, 0, 77).isEmpty());

    EXPECT_EQ(PosicionEnImagen(QRectF(120, 138, 400, 300), 50, 50), QPointF(320, 288));
}

TEST(VisualCalculo, StatusBySideAndStage)
{
    struct Caso {
        const char* lado;
        double v;
        bool etapaC;
        int s;
    };
    // Specification 10..20, control 12..18.
    const Caso casos[] = {
        {"B", 15, true, 0}, {"B", 9, true, 5},   {"B", 21, true, 6},  {"B", 13, true, 0},
        {"B", 19, true, 4}, {"B", 19, false, 0}, {"B", 21, false, 2}, {"I", 21, true, 4},
        {"I", 9, false, 1}, {"S", 9, false, 0},  {"S", 21, false, 2}, {"N", 30, false, 0},
        {"N", 30, true, 4},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EstadoValor(QString::fromLatin1(c.lado), c.v, 20, 10, c.etapaC, 18, 12), c.s)
            << c.lado << " " << c.v << " " << c.etapaC;
    // The reject share of a defect label is compared with the specification limits.
    EXPECT_EQ(ParteEspecificacion(QStringLiteral("S"), 12.5, 10, 0), 2);
}

TEST(VisualCalculo, ColourEntriesForEveryStatusInBothStages)
{
    struct Caso {
        int s;
        int texto, fondoC, fondoOtra;
    };
    const Caso casos[] = {
        {0, 12, 2, 1}, {1, 14, 2, 1}, {2, 15, 2, 1}, {4, 12, 3, 1}, {5, 14, 3, 1}, {6, 15, 3, 1}, {8, 11, 2, 1},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(EntradasColorVisual(c.s, true), qMakePair(c.texto, c.fondoC)) << c.s;
        EXPECT_EQ(EntradasColorVisual(c.s, false), qMakePair(c.texto, c.fondoOtra)) << c.s;
    }
    EXPECT_EQ(EntradasColorVisual(0, true, true), qMakePair(11, 1));
}

TEST(VisualCalculo, DefectLabelShortAndLongForms)
{
    const QString corta = LeyendaDefectos(8, 1);
    EXPECT_EQ(corta, QStringLiteral(" 12.50 % "));
    EXPECT_FALSE(EsLeyendaLarga(corta, true));
    const QString larga = LeyendaLargaDefectos(8, 7, 1);
    EXPECT_EQ(larga, QStringLiteral(" n = 8\n A = 87.50 % \n R = 12.50 % "));
    EXPECT_TRUE(EsLeyendaLarga(larga, true));
    // No present value: 0 %, not a division fault.
    EXPECT_EQ(LeyendaDefectos(0, 0), QStringLiteral(" 0.00 % "));
}

TEST(VisualCalculo, MeasuredLabelLongFormByCapabilityKindAndSide)
{
    DatosLeyenda d;
    d.unidad = QStringLiteral("mm");
    d.n = QStringLiteral("25");
    d.maximo = QStringLiteral("12.90");
    d.media = QStringLiteral("12.40");
    d.minimo = QStringLiteral("11.80");
    d.sigmaR = QStringLiteral("0.21");
    d.sigmaT = QStringLiteral("0.30");
    d.s = QStringLiteral("0.22");
    d.Pp = QStringLiteral("1.10");
    d.Ppk = QStringLiteral("0.95");
    d.Cp = QStringLiteral("1.20");
    d.Cpk = QStringLiteral("1.05");
    d.Cpm = QStringLiteral("0.80");
    d.Cpmk = QStringLiteral("0.70");

    d.lado = QStringLiteral("S");
    d.ccpk = QStringLiteral("PP");
    EXPECT_EQ(LeyendaLargaMedida(d),
              QStringLiteral(" n = 25\n Max = 12.90 mm \n X = 12.40 mm \n s = 0.22 \n Ppk = 0.95"));

    d.lado = QStringLiteral("B");
    d.ccpk = QStringLiteral("CPM");
    EXPECT_EQ(LeyendaLargaMedida(d), QStringLiteral(" n = 25\n Max = 12.90 mm \n X = 12.40 mm \n Min = 11.80 mm \n"
                                                    " sigma = 0.30 \n Cpm = 0.80\n Cpmk = 0.70"));
    d.ccpk = QStringLiteral("CM");
    EXPECT_TRUE(LeyendaLargaMedida(d).endsWith(QStringLiteral(" Cm = 1.10\n Cmk = 0.95")));
    d.lado = QStringLiteral("I");
    d.ccpk = QStringLiteral("1/CP");
    EXPECT_EQ(LeyendaLargaMedida(d),
              QStringLiteral(" n = 25\n X = 12.40 mm \n Min = 11.80 mm \n sigma = 0.21 \n Cpk = 1.05"));
    d.ccpk = QStringLiteral("XX");
    EXPECT_EQ(LeyendaLargaMedida(d), QStringLiteral(" n = 25\n X = 12.40 mm \n Min = 11.80 mm \n"));

    EXPECT_FALSE(EsLeyendaLarga(LeyendaMedida(d.media, d.unidad), false));
    EXPECT_EQ(ValorDeLeyenda(LeyendaMedida(d.media, d.unidad)), QStringLiteral("12.40"));
    EXPECT_EQ(ValorDeLeyenda(QStringLiteral(" 12.50 % ")), QStringLiteral("12.50"));
}

TEST(VisualCalculo, OpenedLabelIsPulledBackInsideThePicture)
{
    const QRectF imagen(50, 80, 540, 400);  // right 590, bottom 480
    struct Caso {
        QRectF etiqueta;
        QPointF esperado;
    };
    const Caso casos[] = {
        {{560, 100, 100, 60}, {490, 100}},  // past the right edge
        {{100, 450, 100, 60}, {100, 418}},  // past the bottom: bottom - height - 2
        {{20, 100, 100, 60}, {50, 100}},    // left of the picture
        {{20, 100, 700, 60}, {50, 100}},    // wider than the picture: the left edge wins
        {{100, 100, 100, 60}, {100, 100}},  // inside: unchanged
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DentroDeImagen(c.etiqueta, imagen), c.esperado) << c.etiqueta.x() << "," << c.etiqueta.y();
}

} // namespace
} // namespace vt::mainwin

namespace vt::mainwin {
namespace {

TEST(VisualCalculo, EntryBoxTextIsCutToItsWidthAndJudgedAsTheGridDoes)
{
    using A = VeredictoCaptura::Accion;
    RegCaracteristica v;
    v.TipoAnalisis = QStringLiteral("V");
    v.TipoAncho = 1;
    v.CapturaMin = 0;
    v.CapturaMax = 100;
    v.FormatoValor = QStringLiteral("0.00");
    v.Decimales = 2;
    v.LadosLimite = QStringLiteral("B");
    const LimitesEnFecha lim{5, 50, 10, 40};

    const VeredictoCaptura ok = ValidaCajaVisual(v, QStringLiteral("12.3456"), lim);
    EXPECT_EQ(ok.accion, A::Guardar);
    EXPECT_EQ(ok.texto, QStringLiteral("12.35"));
    // Ten characters in a nine-character box: the tenth never counts.
    EXPECT_EQ(ValidaCajaVisual(v, QStringLiteral("12.345678x"), lim).texto, QStringLiteral("12.35"));
    for (const char* malo : {"abc", "12abc", "1..2"}) {
        const VeredictoCaptura r = ValidaCajaVisual(v, QString::fromLatin1(malo), lim);
        EXPECT_EQ(r.accion, A::Rechazar) << malo;
        EXPECT_EQ(r.etiquetas, unsigned(PieLInL | PieUInL)) << malo;
    }
    EXPECT_EQ(ValidaCajaVisual(v, QStringLiteral("101"), lim).etiquetas, unsigned(PieUInL));

    RegCaracteristica d = v;
    d.TipoAnalisis = QStringLiteral("D");
    const VeredictoCaptura x = ValidaCajaVisual(d, QStringLiteral("x"), lim);
    EXPECT_EQ(x.accion, A::Rechazar);
    EXPECT_EQ(x.etiquetas, unsigned(PieLInL | PieUInL));
    EXPECT_EQ(ValidaCajaVisual(d, QStringLiteral("A"), lim).accion, A::Guardar);
}

} // namespace
} // namespace vt::mainwin
