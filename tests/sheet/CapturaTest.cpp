// The decisions of the capture path, called without a window.

#include "sheet/BanderasFila.h"
#include "sheet/Captura.h"

#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"

#include <QElapsedTimer>

#include <cstring>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(NumeroCapturado, AcceptsOnlyWholeNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12", 12.0},       {" -3.5 ", -3.5},  {"+.5", 0.5},     {"7.", 7.0},
        {"1E3", 1000.0},    {"2.5e-2", 0.025}, {"-1E+2", -100.0},
        {"abc", {}},        {"12abc", {}},     {"", {}},         {"-", {}},
        {".", {}},          {"1.2.3", {}},     {"1,5", {}},      {"1E", {}},
        {"1E+", {}},        {"E5", {}},        {"1 000", {}},    {"&H10", {}},
        {"(5)", {}},        {"5-", {}},        {"1e400", {}},    {"--1", {}},
        {"1{", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = NumeroCapturado(QString::fromLatin1(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

// The number of an accepted text is Val's to the last bit, at the edges of
// the double range and for texts with more digits than a double holds.
TEST(NumeroCapturado, GivesValsNumberBitForBit)
{
    const char* texts[] = {
        "0.1", "-0", "+0.0", "99.972", "24.993", "0.30000000000000004", "1.7976931348623157E308",
        "2.2250738585072014E-308", "2.2250738585072011e-308", "4.9406564584124654E-324", "1e-400", "-1e-330",
        "123456789012345678901234567890", "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993", "1.00000000000000011102230246251565404236316680908203125", "5.", ".5",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        const auto got = NumeroCapturado(text);
        ASSERT_TRUE(got);
        const double val = vb::Val(text);
        EXPECT_EQ(std::memcmp(&*got, &val, sizeof val), 0) << *got << " vs " << val;
    }
}

TEST(NumeroCapturado, FollowsTheInstallationsDecimalSign)
{
    vb::Locale l = vb::Locale::Default();
    l.decimal = QLatin1Char(',');
    l.grouping = QLatin1Char('.');
    vb::SetLocale(l);
    EXPECT_DOUBLE_EQ(*NumeroCapturado(QStringLiteral("3,25")), 3.25);
    EXPECT_FALSE(NumeroCapturado(QStringLiteral("3.25")));
    EXPECT_FALSE(NumeroCapturado(QStringLiteral("1.000,5")));
    vb::ResetLocale();
}

RegCaracteristica Columna(const char* kind, double min = 0, double max = 10)
{
    RegCaracteristica c;
    c.TipoAnalisis = QString::fromLatin1(kind);
    c.CapturaMin = min;
    c.CapturaMax = max;
    c.FormatoValor = QStringLiteral("####0.000");
    c.Decimales = 3;
    c.LadosLimite = QStringLiteral("B");
    c.Etapa = QStringLiteral("C");
    c.ModoCaptura = QStringLiteral("M");
    c.Posicion = 5;
    return c;
}

struct EditFixture : ::testing::Test {
    DerechosUsuarioT derechos;
    RegCaracteristica car = Columna("V");
    ContextoEdicion ctx;
    void SetUp() override
    {
        derechos.UsuTWMod = 30;
        derechos.derecho[int(Derecho::Capturar)] = true;
        ctx.col = 6;
        ctx.car = &car;
        ctx.derechos = &derechos;
        ctx.ahora = 46000.0;
        ctx.fechaFila = 46000.0 - 2.0 / 24;  // two hours old
        ctx.usuRColI = 1;
        ctx.usuRColF = 99;
    }
    PermisoEdicion ask()
    {
        bool adquirido = false;
        return AntesColEditOK(ctx, adquirido);
    }
};

TEST_F(EditFixture, TheEditWindowGuardsFilledCellsOnly)
{
    EXPECT_TRUE(ask().permitido) << "an empty cell of an old row";
    ctx.celdaConValor = true;
    const PermisoEdicion p = ask();
    EXPECT_FALSE(p.permitido);
    EXPECT_EQ(p.negativa, NegativaEdicion::VentanaTiempo);
    EXPECT_EQ(p.minutos, 30);
    ctx.fechaFila = ctx.ahora - 29.0 / 1440;
    EXPECT_TRUE(ask().permitido) << "inside the window";
    ctx.fechaFila = ctx.ahora - 2.0 / 24;
    ctx.col = 2;
    EXPECT_FALSE(ask().permitido) << "the window holds for reserved columns too";
    derechos.derecho[int(Derecho::Modificar)] = true;
    EXPECT_TRUE(ask().permitido) << "right 5 changes values at any time";
    ctx.col = 6;
    EXPECT_TRUE(ask().permitido);
}

// The window is measured from FECHA, the only time the sheet keeps: a row
// dated ahead of the clock has no age yet and stays outside the window of
// a user without right 5 until its date has passed.
TEST_F(EditFixture, ARowDatedAheadOfTheClockIsOutsideTheEditWindow)
{
    ctx.celdaConValor = true;
    const struct {
        const char* caso;
        double edad;  // days before now; negative: ahead of the clock
        bool derecho5;
        bool permitido;
    } casos[] = {
        {"two hours old", 2.0 / 24, false, false},
        {"29 minutes old", 29.0 / 1440, false, true},
        {"just now", 0, false, true},
        {"a minute ahead", -1.0 / 1440, false, false},
        {"tomorrow", -1, false, false},
        {"2099", 46000.0 - vb::DateSerial(2099, 6, 1), false, false},
        {"2099 with right 5", 46000.0 - vb::DateSerial(2099, 6, 1), true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        derechos.derecho[int(Derecho::Modificar)] = c.derecho5;
        ctx.fechaFila = ctx.ahora - c.edad;
        const PermisoEdicion p = ask();
        EXPECT_EQ(p.permitido, c.permitido);
        EXPECT_EQ(p.negativa, c.permitido ? NegativaEdicion::Ninguna : NegativaEdicion::VentanaTiempo);
        EXPECT_EQ(PuedeModificarFila(derechos, ctx.fechaFila, ctx.ahora), c.permitido);
    }
}

// Capture and the imports take a date up to a day ahead of the clock (a
// station whose clock or time zone runs ahead), never further.
TEST(FechaAdelantada, ADayAheadIsTheLastDateTaken)
{
    const double ahora = vb::DateSerial(2026, 12, 27) + vb::TimeSerial(23, 30, 0);
    const struct {
        double fecha;
        bool adelantada;
    } casos[] = {
        {ahora, false},
        {vb::DateSerial(2026, 12, 27), false},
        {vb::DateSerial(2026, 12, 28), false},
        {ahora + 1, false},
        {ahora + 1 + 1.0 / 86400, true},
        {vb::DateSerial(2026, 12, 29), true},
        {vb::DateSerial(2099, 6, 1), true},
        {vb::DateSerial(1999, 1, 1), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FechaAdelantada(c.fecha, ahora), c.adelantada) << vb::FormatDate(c.fecha, QStringLiteral("yyyy-mm-dd hh:mm:ss")).toStdString();
}

TEST_F(EditFixture, ColumnKindsAndTheUsersRange)
{
    ctx.usuRColI = 4;
    ctx.usuRColF = 6;
    car.Posicion = 6;
    EXPECT_TRUE(ask().permitido);
    car.Posicion = 7;
    EXPECT_EQ(ask().negativa, NegativaEdicion::Rango);
    car.Posicion = 4;
    car.ModoCaptura = QStringLiteral("C");
    car.Formula = QStringLiteral("[1]+[2]");
    EXPECT_EQ(ask().negativa, NegativaEdicion::Calculada);
    car.Formula = QStringLiteral("INC(1)");
    EXPECT_TRUE(ask().permitido);
    car.ModoCaptura = QStringLiteral("A");
    EXPECT_TRUE(ask().permitido) << "acquisition off: a typed column";
    ctx.adquisicionActiva = true;
    EXPECT_EQ(ask().negativa, NegativaEdicion::Adquisicion);
    bool adquirido = true;
    EXPECT_TRUE(AntesColEditOK(ctx, adquirido).permitido);
    EXPECT_FALSE(adquirido) << "the acquired value is consumed once";
    EXPECT_FALSE(AntesColEditOK(ctx, adquirido).permitido);
}

TEST(AntesEditar, NewRowLineAndRight6)
{
    using A = AccionAntesEditar;
    EXPECT_EQ(AntesEditar(false, QStringLiteral("4"), 'x', true), A::Cancelar);
    EXPECT_EQ(AntesEditar(true, QStringLiteral("4"), 0, true), A::Editar);
    EXPECT_EQ(AntesEditar(true, QString(), 0, true), A::Cancelar) << "a mouse click on the new-row line";
    EXPECT_EQ(AntesEditar(true, QString(), 13, true), A::Editar);
    EXPECT_EQ(AntesEditar(true, QString(), 'x', true), A::CrearFila);
    EXPECT_EQ(AntesEditar(true, QStringLiteral("  "), 'x', false), A::NegarSinCaptura)
        << "no empty row for a user who may not type";
    EXPECT_FALSE(PegarPermitido(true, true, true)) << "Ctrl+V on the new-row line";
    EXPECT_FALSE(PegarPermitido(false, true, false)) << "Ctrl+V without right 6";
    EXPECT_TRUE(PegarPermitido(false, true, true));
    EXPECT_FALSE(FechaF6Permitida(false, true, false, QStringLiteral("L")));
    EXPECT_FALSE(FechaF6Permitida(false, true, true, QStringLiteral("V")));
    EXPECT_TRUE(FechaF6Permitida(false, true, true, QStringLiteral("L")));
}

// The stamp is the longest form the column's text holds, in the locale's
// order, and nothing when no form fits.
TEST(SelloFechaHora, TheLongestFormTheColumnHolds)
{
    const double t = vb::DateSerial(2026, 12, 28) + vb::TimeSerial(3, 7, 9);
    struct Caso {
        vb::DateOrder orden;
        qint64 largo;
        const char* sello;
    } casos[] = {
        {vb::DateOrder::DMY, 0, "28/12/2026 03:07:09"},   {vb::DateOrder::DMY, 30, "28/12/2026 03:07:09"},
        {vb::DateOrder::DMY, 19, "28/12/2026 03:07:09"},  {vb::DateOrder::DMY, 18, "28/12/26 03:07"},
        {vb::DateOrder::DMY, 14, "28/12/26 03:07"},       {vb::DateOrder::DMY, 13, ""},
        {vb::DateOrder::MDY, 14, "12/28/26 03:07"},       {vb::DateOrder::YMD, 14, "26/12/28 03:07"},
    };
    for (const Caso& c : casos) {
        vb::Locale loc = vb::Locale::Default();
        loc.order = c.orden;
        vb::SetLocale(loc);
        EXPECT_EQ(SelloFechaHora(t, c.largo), QString::fromLatin1(c.sello)) << c.largo;
    }
    vb::ResetLocale();
}

TEST(ValidaCaptura, VerdictsOfNumbersAndDefects)
{
    using A = VeredictoCaptura::Accion;
    const LimitesEnFecha lim{2, 8, 3, 7};
    struct Case {
        const char* kind;
        const char* text;
        A accion;
        const char* stored;
        unsigned labels;
    };
    const Case cases[] = {
        {"V", "", A::Nulo, "", 0},
        {"V", "10", A::Guardar, "10.000", PieUSpL | PieUCoL},  // the upper bound is inside
        {"V", "0", A::Guardar, "0.000", PieLSpL | PieLCoL},
        {"V", "10.001", A::Rechazar, "", PieUInL},
        {"V", "-0.001", A::Rechazar, "", PieLInL},
        {"V", "abc", A::Rechazar, "", PieLInL | PieUInL},
        {"V", "12abc", A::Rechazar, "", PieLInL | PieUInL},
        {"V", "3.5", A::Guardar, "3.500", 0},
        {"V", "7.5", A::Guardar, "7.500", PieUCoL},
        {"V", "8", A::Guardar, "8.000", PieUCoL},  // equal to the limit: inside
        {"A", "2.5", A::Guardar, "2.500", PieLCoL},
        {"L", "4", A::Guardar, "4.000", 0},
        {"L", "0", A::Guardar, "0", 0},
        {"L", "x1", A::Rechazar, "", PieLInL | PieUInL},
        {"D", "A", A::Guardar, "A", 0},
        {"D", "Rayado", A::Guardar, "Rayado", 0},
        {"D", "a", A::Rechazar, "", PieLInL | PieUInL},
        {"D", "rechazo", A::Rechazar, "", PieLInL | PieUInL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " '" + c.text + "'");
        const VeredictoCaptura v = ValidaCaptura(Columna(c.kind), QString::fromLatin1(c.text), lim);
        EXPECT_EQ(v.accion, c.accion);
        EXPECT_EQ(v.etiquetas, c.labels);
        if (c.accion == A::Guardar) {
            EXPECT_EQ(v.texto, QString::fromLatin1(c.stored));
        }
        EXPECT_EQ(v.alarma, c.accion == A::Guardar && c.labels != 0);
    }
}

TEST(ValidaCaptura, AReadingColumnOverAValueListKeepsTheListsTexts)
{
    using A = VeredictoCaptura::Accion;
    const LimitesEnFecha lim{2, 8, 3, 7};
    RegCaracteristica l = Columna("L", 0, 0);
    l.ListaValores = QStringLiteral("ACABADO");
    struct Case {
        const char* text;
        A accion;
        const char* stored;
        unsigned labels;
    };
    const Case cases[] = {
        {"BR", A::Guardar, "BR", 0},
        {"  SA ", A::Guardar, "SA", 0},
        {"0", A::Guardar, "0", 0},
        {"3", A::Rechazar, "", PieUInL},      // a number still meets the bounds
        {"12abc", A::Rechazar, "", PieUInL},  // so does a text's leading number
        {"-1x", A::Rechazar, "", PieLInL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const VeredictoCaptura v = ValidaCaptura(l, QString::fromLatin1(c.text), lim);
        EXPECT_EQ(v.accion, c.accion);
        EXPECT_EQ(v.etiquetas, c.labels);
        if (c.accion == A::Guardar) {
            EXPECT_EQ(v.texto, QString::fromLatin1(c.stored));
        }
        EXPECT_FALSE(v.alarma);
    }
}

TEST(ValidaCaptura, SidesStageAndCriticality)
{
    const LimitesEnFecha lim{2, 8, 3, 7};
    RegCaracteristica c = Columna("V");
    c.Etapa = QStringLiteral("H");
    c.LadosLimite = QStringLiteral("S");
    EXPECT_EQ(ValidaCaptura(c, QStringLiteral("1"), lim).etiquetas, 0u) << "upper side only, history stage";
    EXPECT_EQ(ValidaCaptura(c, QStringLiteral("9"), lim).etiquetas, unsigned(PieUSpL));
    c.LadosLimite = QStringLiteral("X");
    EXPECT_EQ(ValidaCaptura(c, QStringLiteral("9"), lim).etiquetas, 0u);
    c.Criticidad = 3;
    c.LadosLimite = QStringLiteral("I");
    EXPECT_TRUE(ValidaCaptura(c, QStringLiteral("1"), lim).critica);
    EXPECT_FALSE(ValidaCaptura(c, QStringLiteral("5"), lim).critica);
    RegCaracteristica d = Columna("D");
    d.Criticidad = 3;
    EXPECT_TRUE(ValidaCaptura(d, QStringLiteral("R"), lim).critica);
    EXPECT_FALSE(ValidaCaptura(d, QStringLiteral("A"), lim).critica);
}

TEST(ValidaCaptura, MailAndChangeLogTexts)
{
    const CorreoAlarma m = CorreoCritico({QString(), QStringLiteral("a@x"), QString(), QStringLiteral("c@x"),
                                          QStringLiteral("d@x")},
                                         QStringLiteral("Prensa 1"), QStringLiteral("Tapa"),
                                         QStringLiteral("Diametro"), QStringLiteral("9.100"), QStringLiteral("mm"));
    EXPECT_EQ(m.Para, QStringLiteral("a@x; c@x; d@x"));
    EXPECT_EQ(m.Content, QStringLiteral("<Content3>"));
    EXPECT_EQ(m.Param1, QStringLiteral("Prensa 1"));
    EXPECT_EQ(m.Param2, QStringLiteral("Tapa"));
    EXPECT_EQ(m.Param3, QStringLiteral("Diametro 9.100 mm"));
    EXPECT_TRUE(CorreoCritico({}, {}, {}, {}, {}, {}).Para.isEmpty());

    const QString chg = QStringLiteral("Cambio"), a = QStringLiteral("a"), del = QStringLiteral("borrado");
    EXPECT_EQ(AccionCambio(chg, a, del, 12, QStringLiteral("C1"), QStringLiteral("3.500"), QStringLiteral("3.600")),
              QStringLiteral("Cambio N=12 C1 3.500 a 3.600"));
    EXPECT_EQ(AccionCambio(chg, a, del, 12, QStringLiteral("C1"), QStringLiteral("3.500"), QString()),
              QStringLiteral("Cambio N=12 C1 3.500 borrado"));
    EXPECT_TRUE(AccionCambio(chg, a, del, 12, QStringLiteral("C1"), QStringLiteral("3.500"),
                             QStringLiteral("3.500")).isEmpty());
    EXPECT_TRUE(AccionCambio(chg, a, del, 12, QStringLiteral("C1"), QString(), QString()).isEmpty());
}

TEST(ValidaResultado, CalculatedResultsByKind)
{
    using A = ResultadoCelda::Accion;
    const RegCaracteristica v = Columna("V");
    EXPECT_EQ(ValidaResultado(v, 3.5, QString()).texto, QStringLiteral("3.500"));
    EXPECT_EQ(ValidaResultado(v, 10.5, QString()).accion, A::Nulo);
    RegCaracteristica l = Columna("L");
    EXPECT_EQ(ValidaResultado(l, 0, QStringLiteral("4")).texto, QStringLiteral("4.000"));
    EXPECT_EQ(ValidaResultado(l, 0, QString()).accion, A::Nulo);
    EXPECT_EQ(ValidaResultado(l, 0, QStringLiteral("11")).accion, A::Nulo);
    l.FormulaCompilada = QStringLiteral("TIS(1)");
    EXPECT_EQ(ValidaResultado(l, 0, QStringLiteral("4")).texto, QStringLiteral("4"));
    EXPECT_EQ(ValidaResultado(l, 0, QStringLiteral("NOCHANGE")).accion, A::SinCambio);
    RegCaracteristica d = Columna("D");
    d.Equipo = QStringLiteral("MX8S");
    EXPECT_EQ(ValidaResultado(d, 0, QStringLiteral("R")).respuestaPuerto, QStringLiteral("St85\r"));
    EXPECT_EQ(ValidaResultado(d, 0, QStringLiteral("A")).respuestaPuerto, QStringLiteral("St82\r"));
    EXPECT_EQ(ValidaResultado(d, 0, QStringLiteral("Rayado")).accion, A::Nulo);
    EXPECT_EQ(ValidaResultado(Columna("X"), 1, QStringLiteral("1")).accion, A::SinCambio);
}

TEST(ColumnasRequeridas, ListsTheEmptyRequiredColumns)
{
    ArregloCaracteristicas cars(4);
    for (int i = 1; i <= 3; ++i) cars[i].Descripciones[2] = QStringLiteral("Col%1").arg(i);
    cars[1].Requerida = false;
    cars[2].Requerida = true;
    cars[3].Requerida = true;
    const QList<QVariant> filled{QVariant(), QVariant(), 4.5, QStringLiteral("A")};
    EXPECT_EQ(ColumnasRequeridas(cars, filled, 2, QStringLiteral("required")).columna, 0);
    const FaltaRequerida f =
        ColumnasRequeridas(cars, {QVariant(), QVariant(), QVariant(), QString()}, 2, QStringLiteral("required"));
    EXPECT_EQ(f.columna, 7) << "the cursor goes to the first missing column";
    EXPECT_EQ(f.texto, QStringLiteral("2 Col2 required!\n3 Col3 required!\n"));
}

TEST(BanderasFila, LimitBitsAndTheNewWord)
{
    const LimitesEnFecha lim{2, 8, 3, 7};
    RegCaracteristica v = Columna("V");
    EXPECT_EQ(BitsValor(v, 8.0, lim), bandera::FueraControl);
    EXPECT_EQ(BitsValor(v, 8.01, lim), bandera::FueraControl | bandera::FueraEspec);
    EXPECT_EQ(BitsValor(v, QStringLiteral("5"), lim), 0);
    EXPECT_EQ(BitsValor(v, QVariant(), lim), 0);
    v.Etapa = QStringLiteral("H");
    EXPECT_EQ(BitsValor(v, 100.0, lim), bandera::FueraEspec) << "history stage: no control bit";
    const RegCaracteristica d = Columna("D");
    EXPECT_EQ(BitsValor(d, QStringLiteral("rechazo"), lim), bandera::FueraEspec);
    EXPECT_EQ(BitsValor(d, QStringLiteral("Acepta"), lim), 0);

    EXPECT_EQ(NuevaBanderaFila(16, bandera::FueraEspec), 18);
    EXPECT_EQ(NuevaBanderaFila(16 | 4 | 1, 0), 20);
    EXPECT_EQ(NuevaBanderaFila(std::nullopt, 3), 3);
}

TEST(BanderasFila, MovingRangesAndSubgroups)
{
    // Moving ranges 10, 10.5, 14 against limits 0 to 10.5: only 14 is out.
    const std::vector<std::optional<double>> values{1.0, 11.0, std::nullopt, 0.5, 14.5};
    EXPECT_EQ(RangosFuera(values, 1, 0, 10.5), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(RangosFuera(values, 1, 10.2, 20), (std::vector<bool>{false, true, false, false, false}));
    // Subgroups of two non-null values: (1, 11) closes on the second row, (0.5, 14.5) on the last.
    EXPECT_EQ(RangosFuera(values, 2, 0, 12), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(RangosFuera(values, 2, 0, 9), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(RangosFuera(values, 2, 0, 14), (std::vector<bool>{false, false, false, false, false}));
}

TEST(BanderasFila, ReviewClicks)
{
    // A row without alarms cannot be marked; one with an alarm is marked, then unmarked.
    EXPECT_FALSE(RevisaFila(0, 16).cambia);
    const ClicRevision mark = RevisaFila(1, 32);
    EXPECT_EQ(mark.flags, 33);
    EXPECT_FALSE(mark.limpiado);
    const ClicRevision unmark = RevisaFila(33, 32);
    EXPECT_EQ(unmark.flags, 1);
    EXPECT_TRUE(unmark.limpiado);
    EXPECT_EQ(RevisaFila(256 | 16 | 2, 16).flags, 2) << "clearing keeps only the low eight bits";
    EXPECT_FALSE(RevisaFila(7, 0).cambia);
}

TEST(BanderasFila, CellAndRowColours)
{
    EXPECT_EQ(EstiloBanderas(0), (EstiloColor{12, 1}));
    EXPECT_EQ(EstiloBanderas(1), (EstiloColor{12, 3}));
    EXPECT_EQ(EstiloBanderas(4 | 2), (EstiloColor{13, 4}));
    EXPECT_EQ(EstiloBanderas(16 | 5), (EstiloColor{12, 5}));

    EXPECT_EQ(EstiloFila(2, 0), std::nullopt);
    EXPECT_EQ(EstiloFila(32 | 2, 32), std::nullopt) << "already reviewed by this supervisor";
    EXPECT_EQ(EstiloFila(16, 32), (EstiloColor{11, 1}));
    EXPECT_EQ(EstiloFila(16 | 3, 32), (EstiloColor{13, 3}));

    const LimitesEnFecha lim{2, 8, 3, 7};
    const RegCaracteristica v = Columna("V");
    EXPECT_EQ(EstiloCeldaCaracteristica(v, QString(), lim), std::nullopt);
    EXPECT_EQ(EstiloCeldaCaracteristica(v, QStringLiteral("5"), lim), (EstiloColor{12, 2}));
    EXPECT_EQ(EstiloCeldaCaracteristica(v, QStringLiteral("1"), lim), (EstiloColor{15, 3}));
    EXPECT_EQ(EstiloCeldaCaracteristica(v, QStringLiteral("9"), lim), (EstiloColor{14, 3}));
    EXPECT_EQ(EstiloCeldaCaracteristica(v, QStringLiteral("5"), lim, 4.0), (EstiloColor{12, 3}));
    RegCaracteristica d = Columna("D");
    d.Etapa = QStringLiteral("H");
    EXPECT_EQ(EstiloCeldaCaracteristica(d, QStringLiteral("R"), lim), (EstiloColor{13, 1}));
    EXPECT_EQ(EstiloCeldaCaracteristica(Columna("L"), QStringLiteral("5"), lim), std::nullopt);
}

TEST(BanderasFila, AcquisitionVerdicts)
{
    RegCaracteristica c = Columna("V");
    c.EspInf = 2;
    c.EspSup = 8;
    EXPECT_TRUE(ValorBuenoMX8(c, QStringLiteral("8")));  // MX8CS on the limit: good
    EXPECT_FALSE(ValorBuenoMX8(c, QStringLiteral("8.1")));
    EXPECT_FALSE(PulsoFueraEspec(c, 8));
    EXPECT_TRUE(PulsoFueraEspec(c, 1.9));
    c.LadosLimite = QStringLiteral("N");
    EXPECT_FALSE(ValorBuenoMX8(c, QStringLiteral("5")));
    EXPECT_TRUE(PulsoFueraEspec(c, 5)) << "any other side letter counts as out of specification";
    const RegCaracteristica d = Columna("D");
    EXPECT_TRUE(ValorBuenoMX8(d, QStringLiteral("a")));
    EXPECT_FALSE(ValorBuenoMX8(d, QStringLiteral("R")));
}

} // namespace
} // namespace vt

namespace vt {

TEST(ReintentaOcupado, ABusyRowIsRetriedForTheLimitThenReported)
{
    const db::DbException ocupado(db::DbError{db::err::Reentrancy, QStringLiteral("db"), QStringLiteral("busy")});
    int intentos = 0;
    ReintentaOcupado(
        [&] {
            if (++intentos < 3)
                throw ocupado;
        },
        5);
    EXPECT_EQ(intentos, 3);

    // Busy for good: given up after the limit, with the busy error.
    intentos = 0;
    QElapsedTimer reloj;
    reloj.start();
    try {
        ReintentaOcupado([&] { ++intentos, throw ocupado; }, 0.3);
        ADD_FAILURE() << "a row busy for good must be reported";
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.number(), db::err::Reentrancy);
    }
    EXPECT_GE(reloj.elapsed(), 300);
    EXPECT_LT(reloj.elapsed(), 3000);
    EXPECT_GT(intentos, 1);

    // Any other error passes at once.
    intentos = 0;
    EXPECT_THROW(ReintentaOcupado([&] { ++intentos, throw db::DbException(db::DbError{3021, {}, {}}); }, 5),
                 db::DbException);
    EXPECT_EQ(intentos, 1);
}

} // namespace vt
