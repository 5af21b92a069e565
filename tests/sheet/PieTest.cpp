// What the footer shows of a column and the headings' sample-due colours.

#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "sheet/Pie.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Checks the values behind the footer and the headings: number formats, limit labels and their
// colours, button visibility, the text and port action of acquisition columns, and the colour and
// date of the last sample. Columna builds the characteristic that the footer tests share, with two
// decimals and capture bounds 20 and 30; each test varies the analysis type, the limit sides or
// the stage, or edits the record further. Its key and description carry trailing blanks so that
// trimming is exercised. Only the last test needs a recordset, which it builds in memory.
RegCaracteristica Columna(const char* tipo, const char* lados, const char* etapa = " ")
{
    RegCaracteristica c;
    c.ClaveCar = QStringLiteral("DIAM    ");
    c.Descripciones[1] = QStringLiteral("Diámetro ");
    c.Posicion = 3;
    c.Unidad = QStringLiteral("mm");
    c.TipoAnalisis = QLatin1String(tipo);
    c.LadosLimite = QLatin1String(lados);
    c.Etapa = QLatin1String(etapa);
    c.Decimales = 2;
    c.FormatoValor = QStringLiteral("0.00");
    c.CapturaMin = 20;
    c.CapturaMax = 30;
    return c;
}

TEST(FormatoNumero, LargeValuesTurnScientificBeyondNineHundredMillion)
{
    // The switch depends on magnitude, not sign: 999999999 keeps the column's own format on both
    // sides of zero, while -1000000000 already turns scientific.
    EXPECT_EQ(FormatoNumero(1234567890, QStringLiteral("####0.00")), vb::Format(1234567890, QStringLiteral("0.000#E-#")));
    EXPECT_TRUE(FormatoNumero(1234567890, QStringLiteral("####0.00")).contains(u'E'));
    EXPECT_EQ(FormatoNumero(999999999, QStringLiteral("0")), QStringLiteral("999999999"));
    EXPECT_EQ(FormatoNumero(-999999999, QStringLiteral("0")), QStringLiteral("-999999999"));
    EXPECT_TRUE(FormatoNumero(-1000000000, QStringLiteral("0")).contains(u'E'));
    EXPECT_EQ(FormatoNumero(25.004, QStringLiteral("0.00")), QStringLiteral("25.00"));
}

TEST(LimitesPie, SidesAndKindsChooseTheLabelsShown)
{
    // The four limits are lower and upper specification, then lower and upper control.
    const LimitesEnFecha lim{24.95, 25.05, 24.97, 25.03};
    const PieColumna b = LimitesPie(Columna("V", "B"), 25, lim);
    // The position is padded to two places, key and description lose their trailing blanks, and
    // the nominal 25 takes the column's format, giving "25.00".
    EXPECT_EQ(b.PieNomb, QStringLiteral(" 3. DIAM  Diámetro (25.00 mm)"));
    EXPECT_TRUE(b.verLSpL && b.verUSpL && b.verControl && b.verOpEspec);
    EXPECT_EQ(b.PieLSpL, QStringLiteral("24.95"));
    EXPECT_EQ(b.PieUInL, QStringLiteral("30.00"));
    const PieColumna s = LimitesPie(Columna("V", "S"), 25, lim);
    EXPECT_FALSE(s.verLSpL);
    EXPECT_TRUE(s.verUSpL);
    const PieColumna l = LimitesPie(Columna("L", "B"), 25, lim);
    EXPECT_FALSE(l.verControl);
    const PieColumna d = LimitesPie(Columna("D", "B"), 25, lim);
    // Type "D" shows fixed letters where other types show the capture bounds, so 20 and 30 do not
    // appear.
    EXPECT_EQ(d.PieLInL, QStringLiteral("R"));
    EXPECT_EQ(d.PieUInL, QStringLiteral("A"));
    EXPECT_FALSE(LimitesPie(Columna("V", "N"), 25, lim).verOpEspec);
    // Attribute counts without decimals show one.
    RegCaracteristica a = Columna("A", "S");
    a.Decimales = 0;
    EXPECT_EQ(FormatoPie(a), QStringLiteral("####0.0"));
}

TEST(ColorLimites, ControlLabelsWarnWhenTheyLieOutsideTheSpecification)
{
    // The first number of a control label's pair tells where the limit lies: 12 within the
    // specification, 15 below its lower limit, 14 above its upper one, 11 when that side is not
    // checked. In the last case the lower control limit 25 exceeds 20 and gets 14, while 30
    // exceeds it too but keeps 11.
    const struct {
        const char* lados;
        const char* etapa;
        LimitesEnFecha lim;
        ColoresLimites esperado;
    } casos[] = {
        // Control limits inside the specification limits, set-up stage.
        {"B", " ", {24.95, 25.05, 24.97, 25.03}, {{12, 1}, {12, 1}, {12, 1}, {12, 1}}},
        // The lower control limit below the lower specification limit.
        {"B", "C", {24.95, 25.05, 24.90, 25.03}, {{12, 2}, {12, 3}, {15, 2}, {12, 2}}},
        // The upper control limit above the upper specification limit.
        {"S", "C", {0, 1.6, 0.1, 1.7}, {{12, 3}, {12, 2}, {11, 2}, {14, 2}}},
        // Only the lower side is checked for "I"; the upper keeps colour 11.
        {"I", " ", {10, 20, 25, 30}, {{12, 1}, {12, 1}, {14, 1}, {11, 1}}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColorLimites(Columna("V", c.lados, c.etapa), c.lim), c.esperado) << c.lados << c.etapa;
}

TEST(VisiblePie, ButtonsFollowTheRights)
{
    DerechosUsuarioT d;
    d.derecho[1] = true;
    d.derecho[6] = true;
    VisibilidadPie v = VisiblePie(true, d, false);
    EXPECT_TRUE(v.etiquetas && v.cmdConf && v.cmdVisual);
    EXPECT_FALSE(VisiblePie(true, d, true).cmdVisual);
    // This right takes the button away instead of granting it. It stays set for the last call,
    // where the first argument alone already hides everything.
    d.derecho[9] = true;
    EXPECT_FALSE(VisiblePie(true, d, false).cmdVisual);
    v = VisiblePie(false, d, false);
    EXPECT_FALSE(v.etiquetas || v.cmdConf || v.cmdVisual);
}

TEST(PieForm, AcquisitionColumnsTellTheirLinkAndPortAction)
{
    RegCaracteristica c = Columna("V", "B");
    c.ModoCaptura = QStringLiteral("A");
    c.Equipo = QStringLiteral("CALIB1");
    c.TipoCom = QStringLiteral("RS-232");
    c.Puerto = 2;
    c.ParametrosCom = QStringLiteral("9600,N,8,1");
    c.TeclaTras = QStringLiteral("DOWN");
    // The "off" text appears only when the second argument is false; the "ch" text shows up in
    // neither result for this serial column.
    EXPECT_EQ(TextoPieForm(c, true, QStringLiteral("ch"), QStringLiteral("off")),
              QStringLiteral(" CALIB1 COM2:9600,N,8,1 {down}"));
    EXPECT_EQ(TextoPieForm(c, false, QStringLiteral("ch"), QStringLiteral("off")),
              QStringLiteral(" CALIB1 COM2:9600,N,8,1 off {down}"));
    // The open device and its parameters are compared without regard to case or trailing blanks,
    // so "calib1 " still counts as CALIB1. A real difference in either one asks for a reopen.
    EXPECT_EQ(AccionPuertoPie(c, true, QStringLiteral("calib1 "), QStringLiteral("9600,n,8,1")), AccionPuerto::Abrir);
    EXPECT_EQ(AccionPuertoPie(c, true, QStringLiteral("CALIB2"), QStringLiteral("9600,N,8,1")), AccionPuerto::Reabrir);
    EXPECT_EQ(AccionPuertoPie(c, true, QStringLiteral("CALIB1"), QStringLiteral("4800,N,8,1")), AccionPuerto::Reabrir);
    EXPECT_EQ(AccionPuertoPie(c, false, QString(), QString()), AccionPuerto::Ninguna);
    c.Equipo = QStringLiteral("CLOSE");
    EXPECT_EQ(AccionPuertoPie(c, true, QString(), QString()), AccionPuerto::Cerrar);
    c.Equipo = QStringLiteral("MICRO1");
    // Over TCP/IP a different device name does not lead to a reopen, as it did for the serial port
    // above.
    c.TipoCom = QStringLiteral("TCP/IP");
    EXPECT_EQ(AccionPuertoPie(c, true, QStringLiteral("OTHER"), QString()), AccionPuerto::Abrir);
}

TEST(PlanUpdate, HeadingColourBySampleAgeAndTheLastSampleSearch)
{
    // Red starts as soon as the age reaches the full interval, not after it.
    EXPECT_EQ(ColorPlan(6, 10), PlanVerde);
    EXPECT_EQ(ColorPlan(8, 10), PlanAmbar);
    EXPECT_EQ(ColorPlan(10, 10), PlanRojo);

    db::Recordset rs;
    rs.AppendField(QStringLiteral("N"), db::adtype::Integer);
    rs.AppendField(QStringLiteral("Fecha"), db::adtype::Date);
    rs.AppendField(QStringLiteral("X"), db::adtype::Double);
    rs.AppendField(QStringLiteral("Y"), db::adtype::Double);
    rs.OpenFabricated();
    const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
    for (int i = 1; i <= 250; ++i) {
        rs.AddNew();
        rs.setValue(0, i);
        rs.setValue(1, t0.addSecs(60LL * i));
        // X has a value only in row 10 and Y only in row 240, so one search succeeds near the end
        // and the other gives up before reaching its value.
        rs.setValue(2, i == 10 ? QVariant(1.0) : QVariant());
        rs.setValue(3, i == 240 ? QVariant(2.0) : QVariant());
        rs.Update();
    }
    // Adding rows moves the cursor, so it is put on row 1 to give the position check below a known
    // start.
    rs.MoveFirst();
    // Fields count from 0, so 3 is Y. Row i is dated i minutes after t0, which makes the expected
    // date name the row found: 240.
    EXPECT_DOUBLE_EQ(UltimaMuestra(rs, 3), vb::ToDate(t0.addSecs(60 * 240)));
    // 200 rows without a value: the 201st from the end gives its date.
    EXPECT_DOUBLE_EQ(UltimaMuestra(rs, 2), vb::ToDate(t0.addSecs(60 * 50)));
    EXPECT_EQ(rs.AbsolutePosition(), 1) << "the search reads by position";
    db::Recordset corto;
    corto.AppendField(QStringLiteral("N"), db::adtype::Integer);
    corto.AppendField(QStringLiteral("Fecha"), db::adtype::Date);
    corto.AppendField(QStringLiteral("X"), db::adtype::Double);
    corto.OpenFabricated();
    for (int i = 1; i <= 5; ++i) {
        corto.AddNew();
        corto.setValue(0, i);
        corto.setValue(1, t0);
        corto.Update();
    }
    // With fewer than 201 rows and no value, the search runs out and returns a fixed early date.
    // The rows are dated 2026, so it cannot have come from one of them.
    EXPECT_DOUBLE_EQ(UltimaMuestra(corto, 2), vb::DateSerial(2020, 1, 1));
}

} // namespace
} // namespace vt
