// The instrument frame grammar: every key's frames become the actions the
// capture sheet carries out. Arithmetic decoders are checked against values
// worked out here from the instruments' own definitions.

#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "sheet/TramasInstrumento.h"

#include <QSet>

#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

namespace vt {
// How a failing comparison shows an action.
void PrintTo(const AccionTrama& a, std::ostream* os)
{
    *os << "{" << int(a.tipo) << " canal=[" << a.canal.toStdString() << "] valor=[" << a.valor.toStdString()
        << "] i=" << a.indice << " col=" << a.columnas << " fecha=[" << a.fecha.toStdString() << "] op=["
        << a.operador.toStdString() << "]}";
}
} // namespace vt

using namespace vt;
using Tipo = AccionTrama::Tipo;

namespace {

AccionTrama C(const QString& v, const QString& fecha = {}, const QString& operador = {})
{
    AccionTrama a;
    a.valor = v;
    a.fecha = fecha;
    a.operador = operador;
    return a;
}

AccionTrama D(const QString& canal, const QString& v, Tipo t = Tipo::Dato)
{
    AccionTrama a;
    a.tipo = t;
    a.canal = canal;
    a.valor = v;
    return a;
}

AccionTrama L(const QString& canal, const QString& v) { return D(canal, v, Tipo::DatoLiteral); }

AccionTrama Back(int k)
{
    AccionTrama a;
    a.tipo = Tipo::MueveCursor;
    a.columnas = -k;
    return a;
}

AccionTrama Of(Tipo t, const QString& v = {}, int indice = 0, const QString& fecha = {})
{
    AccionTrama a;
    a.tipo = t;
    a.valor = v;
    a.indice = indice;
    a.fecha = fecha;
    return a;
}

// A port whose later complete frames are `next`, then none.
struct Port {
    QStringList next;
    MemoriaTramas mem;
    ContextoTrama ctx;

    explicit Port(const QString& equipo, QStringList frames = {}) : next(std::move(frames))
    {
        ctx.equipo = equipo;
        ctx.indice = 1;
        ctx.claves = {QStringLiteral("PESO01"), QStringLiteral("LARGO"), QStringLiteral("ANCHO")};
        ctx.memoria = &mem;
        ctx.siguienteTrama = [this] {
            return next.isEmpty() ? QString::fromLatin1(kSinTerminador) : next.takeFirst();
        };
    }
    AccionesTrama read(const QString& frame, int port = 2) { return LeeDirecto(frame, port, ctx); }
};

QString Bytes(std::initializer_list<int> codes)
{
    QByteArray b;
    for (int c : codes)
        b.append(char(c));
    return cp1252::decode(b);
}

class Tramas : public ::testing::Test {
protected:
    void SetUp() override { vb::ResetLocale(); }
};

struct Case {
    const char* key;
    QString frame;
    AccionesTrama want;
    QStringList next = {};
};

// Frames of every key with a rule of its own, with the actions they give.
std::vector<Case> KeyCases()
{
    const QString none;
    return {
        {"SAR81", "A-12345678X", {C("A12345678")}},
        {"SARMC", "B 0012.500", {C("B0012.500")}},
        {"PSION", "12\x11" ".5\x11", {C("12.5")}},
        {"SATO1", "ST 0123xx", {C("12.3")}},
        {"TAPBB", "1234", {C("12.34")}},
        {"TAPC3", "1234", {C("1.234")}},
        {"OHAU2", "  5.5 ", {C("5.5")}},
        {"OHAU2", "   ", {}},
        {"ALPHA", "B12.3", {C("12.3")}},
        {"ALPHA", "A12.3", {}},
        {"METBD", "12.5", {C("12.5")}},
        {"METBD", "-1", {}},
        {"PHARM", "00001ABCDEFGHxx", {C("ABCDEFGH")}},
        {"PHARM", "00000ABCDEFGH", {}},
        {"AFIII", "P12.345x", {C("12.345")}},
        {"AFIII", " 1.5", {C("1.5")}},
        {"AFIII", "X12", {}},
        {"BARC1", "ABC123", {C("ABC123")}},
        {"BARC1", "TT=1", {}},
        {"BARC1", "xC39y", {}},
        {"QC300", "ab1234567890c", {C("1234567890")}},
        {"QCIII", "ab123456789", {}},
        {"CHYJL", "  12.34   g ", {C("12.34")}},
        {"CHYJL", "  12.34   kg", {}},
        {"ST7DR", "X12345678901extra", {C("12345678901")}},
        {"ST7DR", "Y1.5", {C("1.5")}},
        {"ST7DR", "Z1.5", {}},
        {"DXD", "PS=+012.345", {C("012.345")}},
        {"DXD", "PS=-012.345", {C("-012.345")}},
        {"DXD", "P=012.345", {}},
        // psi x 760 / (14.696 x 25.4) inHg: one atmosphere is 29.92, -1 psi is -2.036
        {"DXD2", "PS=+014.696", {C("29.9212598425197")}},
        {"DXD2", "PS=-001.000", {C("-2.03601387061239")}},
        {"PANA1", "ABCDEFGHIJ  12.345xxxmm  ", {C("12.345")}},
        {"PANA1", "ABCDEFGHIJ  12.345xxxCM  ", {}},
        {"PANA1", "ABCDEFGHIJ   0.000xxxMM  ", {}},
        {"PANA2", "ABCDEFGHIJKLM 12.345xIN", {C("12.345")}},
        {"PANA3", QString(24, u'x') + "  1.250xxxxxxMM", {C("1.250")}},
        {"METPM", "WT S  0012.3456 g", {C("0012.3456")}},
        {"MSICS", "ST S S 0012.34567", {C("0012.34567")}},
        {"T8530", "+0012,345x", {C("0012.345")}},
        {"T8530", "+0000,000x", {}},
        {"T9481", "AB,0(001234)", {C("12.34")}},
        {"GPORT", "12.5", {C("12.5")}},
        {"GPORT", "12.5,03", {D("03", "12.5")}},
        {"DL-10", "12345678901", {C("12345678")}},
        {"DL-10", "8", {Of(Tipo::CierraPuerto), Back(-1)}},
        {"DL-10", "90 end", {Of(Tipo::CierraPuerto), Back(-1)}},
        {"PEL10", "X0012", {C("5.5")}, {"X0034", "A5.5"}},
        {"PEL10", "X0012", {}, {}},
        {"PEL10", "X1.25", {C("1.25")}},
        {"AND", "N", {C("12.5")}, {"12.5"}},
        {"AND", "OL", {}, {"9"}},
        {"AND", "N", {}},
        {"ROB803", "111111xxx222222", {C("111111"), C("222222"), Back(1)}},
        {"SHIM0", "111111xxxx222222", {C("111111"), C("222222"), Back(1)}},
        {"XRITE", "xxx1111111xxx2222222xxx3333333", {C("1111111"), C("2222222"), C("3333333"), Back(2)}},
        {"LFPEAK", "a,1.5,2.5", {C("1.5"), C("2.5"), Back(1)}},
        {"LFPEAK", "a,1.5", {}},
        {"LFPLUS", "h,1,2,3,4,5", {C("1"), C("2"), C("3"), C("4,5"), Back(3)}},
        {"LFPLUS", "h,1,2,3", {}},
        {"KSCOU", "X 000001.00 Z 000003.00", {C("000001.00"), C("000003.00"), Back(1)}},
        {"KSTEC", "X 000001.00 Y 000002.00 Z 000003.00",
         {C("000001.00"), C("000002.00"), C("000003.00"), Back(2)}},
        {"KSTEC", "X 000001.00", {C("000001.00")}},
        {"KSTEC", "abc", {}},
        {"QMATE", "Q" + QString(18, u' ') + "1111111111x2222222222",
         {Of(Tipo::CaracteristicaRelativa, "1111111111", 0), Of(Tipo::CaracteristicaRelativa, "2222222222", 1)}},
        {"QMATE", "QX" + QString(38, u'1'), {}},
        {"TP844", "0312.5", {D("03", "12.5")}},
        {"UWAVE", "abcde07123456789012x", {D("07", "123456789012")}},
        {"MUX10", "01 +12.5", {D("01", "12.5")}},
        {"DP1HS", "01 -12.5", {D("01", "-12.5")}},
        {"DMX2B", "02 7", {D("02", "7")}},
        {"DMX2C", "03 +7", {D("03", "7")}},
        {"VERSA", "04 8", {D("04", "8")}},
        {"MX8S", "05 9", {D("05", "9")}},
        {"DMX4-2", "01xxx123456789x", {D("01", "123456789")}},
        {"MUX11", "01 2.5", {D("01", "10")}},
        {"MX8", "3 x12.5", {L("3 ", "12.5")}},
        {"MX8DL", "07 1.5", {L("07", "1.5")}},
        {"MX8N", "01 0012.50", {L("01", "12.5")}},
        {"MX8D", "01 12.5", {L("01", "12.5")}},
        {"MX8D", "01 125", {}},
        {"SYLMUX", "V3xxxxxxxxxxx+123456789012", {D("03", "123456789012")}},
        {"SYLSWI", "V5xxxxxxxxxxx-12345678901", {D("05", "-12345678901")}},
        {"SYLSWI", "no label", {}},
        {"FOCUS", "12.34Nm" + QString(16, u'.') + "07" + QString(12, u'.') + "00001.50",
         {D("07", "12.34"), D("07", "00001.50")}},
        {"FOCUS", "1.5Nm", {D("00", "1.5"), D("00", none)}},
        {"MIG-2", "3 12.5", {D("03", "12.5")}},
        {"MX110", "9 7.25", {D("09", "7.25")}},
        {"MX200", "x 7.25", {D("00", "7.25")}},
        {"MIG-4USB", "abcde+1234567891234567" "04", {D("04", "123456789")}},
        {"MIG-8USB", "abcde-123456789xxxxxxx" "08", {D("08", "-123456789")}},
        {"TODLR", "xxNET0012.5x", {D("02", "0012.5x")}},
        {"TODLR", "net 1.5", {D("02", " 1.5")}},
        {"TODLR", "1.5", {}},
        {"TDLRF", "12.50 14:35xxxx26/12/2026", {Of(Tipo::CeldaFecha, "26-12-2026 14:35"), D("02", "12.50")}},
        {"SERAC", "fr no= 3 <we>12.5g", {D("03", "12.5")}},
        {"SERAC", "fr no= 3 12.5", {}},
        {"XTHM1", "12.5", {C("12.5"), Of(Tipo::Responde, "STO0\r")}},
        {"DM510", "26/12/2026,10:15:00,x,Juan,y,12.5", {C("12.5", "26/12/2026 10:15:00", "Juan")}},
        {"DM510", ",10:15,x,Ana,y,3.5", {C("3.5", "", "Ana")}},
        {"DM510", "Date,Time,Id,Operator,Unit,Value", {}},
        {"DM510", "26/12/2026,10:15:00,x,Juan", {}},
    };
}

} // namespace

TEST_F(Tramas, EveryKeyTurnsItsFramesIntoActions)
{
    for (const Case& c : KeyCases()) {
        Port port(QString::fromLatin1(c.key), c.next);
        port.ctx.formula = QStringLiteral("4");
        EXPECT_EQ(port.read(c.frame), c.want) << c.key << " frame [" << c.frame.toStdString() << "]";
    }
}

TEST_F(Tramas, IgnoredKeysAndTheDefaultRule)
{
    for (const char* key : {"METDP", "MUXBT", "DMYTE", "GSE01", "GSE02", "DP310", "DP310A", "DP310B", "DP310C",
                            "DP310D", "BRAUN"}) {
        Port port(QString::fromLatin1(key));
        EXPECT_TRUE(port.read(QStringLiteral("01 12.5")).empty()) << key;
    }
    Port other(QStringLiteral("  ZZZ9 "));
    other.ctx.inicioTrama = 3;
    EXPECT_EQ(other.read(QStringLiteral("AB12.5")), AccionesTrama{C("12.5")});
    other.ctx.inicioTrama = 0;  // a start below 1 reads from the first character
    EXPECT_EQ(other.read(QStringLiteral("AB12.5")), AccionesTrama{C("AB12.5")});
    EXPECT_EQ(other.read(QStringLiteral("")), AccionesTrama{C("")});
    // Keys are compared exactly once trimmed.
    Port lower(QStringLiteral("dxd"));
    EXPECT_EQ(lower.read(QStringLiteral("PS=+012.345")), AccionesTrama{C("PS=+012.345")});
    Port xthm(QStringLiteral("XTHM1"));
    xthm.ctx.inicioTrama = 4;
    EXPECT_EQ(xthm.read(QStringLiteral("WT 7.5")), (AccionesTrama{C("7.5"), Of(Tipo::Responde, "STO0\r")}));
}

TEST_F(Tramas, EveryNamedKeyHasARowInTheTable)
{
    QSet<QString> covered;
    for (const Case& c : KeyCases())
        covered.insert(QString::fromLatin1(c.key));
    for (const char* k : {"ISHID", "TLOAD", "HX1", "BK725H", "BK725T", "DP3DX", "DP7", "D3000", "SYLVAD", "FOCUG",
                          "MIRAN", "MIG-1", "MUX40", "METDP", "MUXBT", "DMYTE", "GSE01", "GSE02", "DP310",
                          "DP310A", "DP310B", "DP310C", "DP310D", "BRAUN"})
        covered.insert(QString::fromLatin1(k));  // their own tests below and above
    const QStringList keys = ClavesTramas();
    for (const QString& key : keys)
        EXPECT_TRUE(covered.contains(key)) << key.toStdString();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

TEST_F(Tramas, IshidTakesOnlyTheFirstSecondsOfEveryTenMinutes)
{
    Port port(QStringLiteral("ISHID"));
    const double at = 10 * 3600 + 20 * 60;
    for (double s : {at + 5, at + 4, at + 599}) {
        port.ctx.segundos = s;
        EXPECT_TRUE(port.read(QStringLiteral("E201234")).empty()) << s;
    }
    for (double s : {at + 2, at, at + 3.4}) {
        port.ctx.segundos = s;
        EXPECT_EQ(port.read(QStringLiteral("E201234")), AccionesTrama{C("123.4")}) << s;
    }
    port.ctx.segundos = at;
    EXPECT_TRUE(port.read(QStringLiteral("E1 01234")).empty());
}

TEST_F(Tramas, Hx1ReadsSinglePrecisionBytesLeastSignificantFirst)
{
    auto frameOf = [](std::uint32_t bits) {
        QString hex;
        for (int k = 0; k < 4; ++k)
            hex += QStringLiteral("%1").arg((bits >> (8 * k)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral("01 ") + hex;
    };
    Port port(QStringLiteral("HX1"));
    EXPECT_EQ(port.read(QStringLiteral("01 0000803F")), AccionesTrama{D("01", "+0001.0000")});
    for (float f : {1.0f, -2.5f, 1234.5678f, 0.001f, -9999.25f, 3.0e-30f, 7.5e6f}) {
        const QString want = QString(f < 0 ? u'-' : u'+')
                             + vb::Format(std::fabs(double(f)), QStringLiteral("0000.0000"));
        EXPECT_EQ(port.read(frameOf(std::bit_cast<std::uint32_t>(f))), AccionesTrama{D("01", want)}) << f;
    }
    // Exponents 0 and 255 follow the same formula: 0 is (1 + m) x 2^-127,
    // never zero or a denormal; 255 is (1 + m) x 2^128, never infinite.
    const double tiny = (1.0 + 5.0 / 8388608.0) / std::pow(2.0, 127);
    EXPECT_EQ(port.read(QStringLiteral("01 05000000")),
              AccionesTrama{D("01", "+" + vb::Format(tiny, QStringLiteral("0000.0000")))});
    const double huge = (1.0 + 8388607.0 / 8388608.0) * std::pow(2.0, 128);
    EXPECT_EQ(port.read(QStringLiteral("01 FFFFFFFF")),
              AccionesTrama{D("01", "-" + vb::Format(huge, QStringLiteral("0000.0000")))});
    const double two128 = std::pow(2.0, 128);
    EXPECT_EQ(port.read(QStringLiteral("01 0000807F")),
              AccionesTrama{D("01", "+" + vb::Format(two128, QStringLiteral("0000.0000")))});
    // A short frame reads its missing bytes as zeros: 2^-127.
    EXPECT_EQ(port.read(QStringLiteral("01")), AccionesTrama{D("01", "+0000.0000")});
}

TEST_F(Tramas, TLoadReadsThreeLittleEndianIntegers)
{
    const std::int32_t values[][3] = {
        {12345678, -250, 100},
        {std::int32_t(0x9F80817Fu), std::int32_t(0x8A9B8C8Du), -1},
        {0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
    };
    Port port(QStringLiteral("TLOAD"));
    for (const auto& v : values) {
        QByteArray raw;
        for (std::int32_t n : v)
            for (int k = 0; k < 4; ++k)
                raw.append(char((std::uint32_t(n) >> (8 * k)) & 0xFF));
        const QString frame = cp1252::decode(raw);
        EXPECT_EQ(port.read(frame), (AccionesTrama{C(vb::CStr(v[0] / 100000.0)), C(vb::CStr(v[1] / 100.0)),
                                                   C(vb::CStr(v[2] / 100.0)), Back(2)}))
            << v[0] << " " << v[1] << " " << v[2];
    }
    EXPECT_EQ(TLoadArmaDato(QStringLiteral("ABCD"), 1), QStringLiteral("44434241"));
    EXPECT_EQ(TLoadArmaDato(QStringLiteral("AB"), 1), QStringLiteral("00004241"));
    EXPECT_EQ(TLoadArmaDato(Bytes({0x80, 0x9F, 0x81, 0x00}), 1), QStringLiteral("00819F80"));
    // A short frame: the missing bytes are zeros.
    EXPECT_EQ(port.read(Bytes({0x10, 0x27})), (AccionesTrama{C("0.1"), C("0"), C("0"), Back(2)}));
}

TEST_F(Tramas, BinaryWeightsFromByteCodes)
{
    Port h(QStringLiteral("BK725H"));
    EXPECT_EQ(h.read(Bytes({1, 2, 3, 5, 0x10})), AccionesTrama{C("78.4")});   // (16 + 3 x 256) / 10
    EXPECT_EQ(h.read(Bytes({1, 2, 3, 2, 0x9A})), AccionesTrama{C("66.6")});   // (154 + 2 x 256) / 10
    EXPECT_TRUE(h.read(Bytes({1, 2, 3, 2})).empty());
    Port t(QStringLiteral("BK725T"));
    EXPECT_EQ(t.read(Bytes({1, 2, 3, 4, 5, 0x85, 0xFF})), AccionesTrama{C("2508.7")});  // (255 + 97 x 256) / 10
    EXPECT_EQ(t.read(Bytes({1, 2, 3, 4, 5, 10, 0})), AccionesTrama{C("256")});          // (0 + 10 x 256) / 10
    EXPECT_TRUE(t.read(Bytes({1, 2, 3, 4, 5, 6})).empty());
}

TEST_F(Tramas, Mig1ChannelTable)
{
    struct Row {
        char a;
        const char* digits;
        const char* channels;  // the channel of each digit, two characters each
    } rows[] = {
        {'0', "01345789;<=?:2A", "010101020202030303040404000000"},
        {'1', "01345789:<=?;2A", "050505060606070707080808000000"},
        {'2', "0", "00"},
    };
    Port port(QStringLiteral("MIG-1"));
    for (const Row& r : rows)
        for (int k = 0; r.digits[k]; ++k) {
            const QString frame = QStringLiteral("xx") + QChar(r.a) + "xxx" + QChar(r.digits[k]) + "xx00012.50";
            const QString want = QString::fromLatin1(r.channels + 2 * k, 2);
            EXPECT_EQ(port.read(frame), AccionesTrama{D(want, "00012.50")}) << r.a << r.digits[k];
        }
}

TEST_F(Tramas, Mux40ChannelRule)
{
    // Base of each module letter when character 4 is not "0" (groups of 8)
    // and when it is "0" (groups of 2).
    const struct {
        char a;
        int base8;
        int base2;
    } modules[] = {{'1', 0, 1},   {'2', 8, 3},   {'3', 16, 5},  {'4', 24, 7},  {'5', 32, 9},  {'6', 40, 11},
                   {'7', 48, 13}, {'8', 56, 15}, {'9', 64, 17}, {'A', 72, 19}, {'B', 80, 21}, {'C', 88, 23}};
    const struct {
        char d;
        int e;
    } signs[] = {{'0', 1}, {'1', 1}, {'3', 1}, {'4', 2}, {'5', 2}, {'7', 2}, {'8', 3},
                 {'9', 3}, {';', 3}, {'<', 4}, {'=', 4}, {'?', 4}, {'2', 0}, {':', 0}};
    Port port(QStringLiteral("MUX40"));
    auto frame = [](char a, char b, char c, char d) {
        return QStringLiteral("X") + QChar(a) + QChar(b) + QChar(c) + "xx" + QChar(d) + "xx00012.50";
    };
    for (const auto& m : modules)
        for (int b : {0, 3}) {
            for (const auto& s : signs) {
                const QString want = vb::Format(m.base8 + 4 * b + s.e, QStringLiteral("00"));
                EXPECT_EQ(port.read(frame(m.a, char('0' + b), '1', s.d)), AccionesTrama{D(want, "00012.50")})
                    << m.a << b << s.d;
            }
            const QString want = vb::Format(m.base2 + b, QStringLiteral("00"));
            EXPECT_EQ(port.read(frame(m.a, char('0' + b), '0', '5')), AccionesTrama{D(want, "00012.50")})
                << m.a << b;
        }
    for (char a : {'0', 'D', 'a', ' '})
        EXPECT_EQ(port.read(frame(a, '1', '1', '1')), AccionesTrama{D("00", "00012.50")}) << a;
}

TEST_F(Tramas, DpLoggersDateTheirRowsOnBothSidesOfYear80)
{
    auto frame = [](const char* yy) {
        return QStringLiteral("Y02xxxxxx0012.5000") + "12/26/" + yy + " 14:35";
    };
    for (const char* key : {"DP3DX", "DP7"}) {
        Port port(QString::fromLatin1(key));
        const struct {
            const char* yy;
            int year;
        } years[] = {{"79", 2079}, {"80", 1980}, {"99", 1999}, {"00", 2000}};
        for (const auto& y : years) {
            const QString want = vb::GeneralDate(vb::DateSerial(y.year, 12, 26) + vb::TimeSerial(14, 35, 0));
            EXPECT_EQ(port.read(frame(y.yy)), AccionesTrama{C("0012.5000", want)}) << key << y.yy;
        }
        EXPECT_TRUE(port.read(QStringLiteral("Y03xxxxxx0012.5000")).empty());
    }
}

TEST_F(Tramas, D3000RemembersDateAndNameAcrossLines)
{
    Port port(QStringLiteral("D3000"));
    auto dateLine = [](const QString& month) {
        return QStringLiteral("Fecha     ") + month + " 26 14:35    2026";
    };
    // A value line before any "@" line goes nowhere.
    EXPECT_TRUE(port.read(QStringLiteral("12.5 13.5")).empty());
    const char* months[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    for (int m = 0; m < 12; ++m) {
        EXPECT_TRUE(port.read(dateLine(QString::fromLatin1(months[m]))).empty());
        EXPECT_EQ(port.mem.fechaD3000, QStringLiteral("26-%1-2026").arg(m + 1, 2, 10, QLatin1Char('0')))
            << months[m];
    }
    port.read(dateLine(QStringLiteral("Xyz")));
    EXPECT_EQ(port.mem.fechaD3000, QStringLiteral("26-01-2026"));
    EXPECT_EQ(port.mem.horaD3000, QStringLiteral("14:35"));
    EXPECT_TRUE(port.read(QStringLiteral("@LARGO xx")).empty());
    EXPECT_EQ(port.mem.nombreD3000, QStringLiteral("LARGO"));
    const QString when = QStringLiteral("26-01-2026 14:35");
    EXPECT_EQ(port.read(QStringLiteral("12.5 13.5 14")),
              (AccionesTrama{Of(Tipo::Caracteristica, "12.5 13.5 14", 2, when),
                             Of(Tipo::Caracteristica, "13.5 14", 2, when), Of(Tipo::Caracteristica, "14", 2, when)}));
    EXPECT_TRUE(port.read(QStringLiteral("\x1b" "2 header")).empty());
    EXPECT_TRUE(port.read(QStringLiteral("Identificacion 7")).empty());
    // The memory is shared by every port and key of the window.
    Port other(QStringLiteral("D3000"));
    other.ctx.memoria = &port.mem;
    EXPECT_EQ(other.read(QStringLiteral("9")), AccionesTrama{Of(Tipo::Caracteristica, "9", 2, when)});
    port.read(QStringLiteral("@NADA"));
    EXPECT_TRUE(port.read(QStringLiteral("9")).empty());
}

TEST_F(Tramas, RememberedChannelsAndTheSylvadAlternation)
{
    Port focug(QStringLiteral("FOCUG"));
    const QString reading = QStringLiteral("12.34Nm") + QString(22, u'.') + "00002.50";
    EXPECT_EQ(focug.read(reading), (AccionesTrama{D("", "12.34"), D("", "00002.50")}));
    EXPECT_TRUE(focug.read(QStringLiteral("Canal    05")).empty());
    EXPECT_EQ(focug.read(reading), (AccionesTrama{D("05", "12.34"), D("05", "00002.50")}));

    Port miran(QStringLiteral("MIRAN"));
    miran.ctx.memoria = &focug.mem;
    EXPECT_TRUE(miran.read(QStringLiteral("*STRT 09")).empty());
    EXPECT_EQ(miran.read(QStringLiteral("*CONC      00012.50")), AccionesTrama{D("09", "00012.50")});
    EXPECT_EQ(focug.mem.canalFocug, QStringLiteral("05"));

    Port sylvad(QStringLiteral("SYLVAD"));
    const AccionesTrama taken{C("1.5"), Of(Tipo::Responde, "?\r")};
    EXPECT_EQ(sylvad.read(QStringLiteral("1.5")), taken);
    EXPECT_TRUE(sylvad.read(QStringLiteral("echo")).empty());
    EXPECT_EQ(sylvad.read(QStringLiteral("1.5")), taken);
}

TEST_F(Tramas, QmateDropsValuesPastTheLastCharacteristic)
{
    Port port(QStringLiteral("QMATE"));
    port.ctx.indice = 3;
    const QString frame = "Q" + QString(18, u' ') + "1111111111x2222222222";
    EXPECT_EQ(port.read(frame), AccionesTrama{Of(Tipo::CaracteristicaRelativa, "1111111111", 0)});
    // (51 - 18) / 11 = 3 values; (45 - 18) / 11 rounds to 2.
    port.ctx.indice = 1;
    EXPECT_EQ(port.read("Q" + QString(50, u' ')).size(), 3u);
    EXPECT_EQ(port.read("Q" + QString(44, u' ')).size(), 2u);
}

TEST_F(Tramas, AnyFrameUnderAnyKeyGivesActionsOrNothing)
{
    QStringList frames = {"", "x", " ", ",", "Nm", "PS=", "V", "*CONC", "fr no=<we>", "Fecha", "@", "\x1b",
                          "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                          "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                          "99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                          "9999999999999999999999999999999999999999999999999999999",
                          "1e999", "&HFFFFFFFFFFFF", QString(5000, u' '), QString(3000, u'1')};
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    frames << cp1252::decode(every);
    QStringList keys = ClavesTramas();
    keys << QStringLiteral("UNKNOWN");
    for (const QString& key : keys)
        for (const QString& f : frames) {
            Port port(key, {f, QStringLiteral("00"), f});
            EXPECT_NO_THROW(port.read(f)) << key.toStdString();
        }
    // A value out of the runtime's range makes the frame unreadable, not a half reading.
    Port tapbb(QStringLiteral("TAPBB"));
    EXPECT_TRUE(tapbb.read(QStringLiteral("1e999")).empty());
}

// A result that leaves the double's range is the runtime's overflow: the
// frame places nothing, as a number text beyond the range does for every
// key; a result at the edge of the range is still a value.
TEST_F(Tramas, AResultBeyondTheDoublesRangePlacesNothing)
{
    struct Scaled {
        const char* key;
        QString frame;
        QString formula;
        AccionesTrama want;
    };
    const std::vector<Scaled> cases = {
        {"MUX11", "01 1E308", "4", {}},
        {"MUX11", "01 -1E308", "4", {}},
        {"MUX11", "01 2.5", "1E308", {}},
        {"MUX11", "01 1e999", "2", {}},  // read as the largest double, then doubled
        {"MUX11", "01 1e999", "1", {D("01", "1.797E+308")}},
        {"MUX11", "01 1.5", "1E308", {D("01", "1.5E+308")}},
        {"MUX11", "01 -1.5", "1E308", {D("01", "-1.5E+308")}},
        {"MUX11", "01 1E308", "", {D("01", "0")}},
        {"MUX11", "01 1E308", "0.5", {D("01", "5E+307")}},
        {"DXD2", "PS=1E308", "", {}},
        {"DXD2", "PS=1E305", "", {C("2.03601387061239E+305")}},
        {"TAPBB", "1e999", "", {}},
        {"SATO1", "xxx1e99", "", {C("1E+98")}},
    };
    for (const Scaled& c : cases) {
        Port port(QString::fromLatin1(c.key));
        port.ctx.formula = c.formula;
        EXPECT_EQ(port.read(c.frame), c.want)
            << c.key << " frame [" << c.frame.toStdString() << "] formula [" << c.formula.toStdString() << "]";
    }
}

TEST_F(Tramas, TraeSDCutsFramesAtTheTerminator)
{
    // A frame split over two receive events is read once its terminator is in.
    QString buffer = QStringLiteral("12");
    EXPECT_EQ(TraeSD(buffer, 10, QStringLiteral("DXD")), QString::fromLatin1(kSinTerminador));
    EXPECT_EQ(buffer, QStringLiteral("12"));
    buffer += QStringLiteral(".5\tkg\r\n\x1b" "A\x01\n3");
    EXPECT_EQ(TraeSD(buffer, 10, QStringLiteral("DXD")), QStringLiteral("12.5 kg"));
    EXPECT_EQ(TraeSD(buffer, 10, QStringLiteral("DXD")), QStringLiteral("\x1b" "A"));
    EXPECT_EQ(buffer, QStringLiteral("3"));
    // Terminators are compared by their byte: 0x85 is "…" in the code page.
    buffer = Bytes({'7', 0x85, '8'});
    EXPECT_EQ(TraeSD(buffer, 0x85, QStringLiteral("DXD")), QStringLiteral("7"));
    // Binary frames take the whole buffer, control bytes and terminators included.
    for (const char* key : {"TLOAD", "BK725H", " BK725T "}) {
        buffer = Bytes({0x00, 0x0A, 0x0D, 0x9F});
        EXPECT_EQ(TraeSD(buffer, 10, QString::fromLatin1(key)), Bytes({0x00, 0x0A, 0x0D, 0x9F})) << key;
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST_F(Tramas, SoloNumeroKeepsSignsPointsAndDigits)
{
    EXPECT_EQ(SoloNumero(QStringLiteral("a-1.5 kg+2")), QStringLiteral("-1.52"));
    EXPECT_EQ(SoloNumero(QString()), QString());
}
