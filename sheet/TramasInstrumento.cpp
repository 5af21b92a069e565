#include "sheet/TramasInstrumento.h"

#include "core/stats/Estadistica.h"
#include "core/selection/Periodos.h"
#include "core/Utilidades.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

using Tipo = AccionTrama::Tipo;

// ---- Reading a frame by 1-based positions -------------------------------------------

QString Mid(const QString& s, qsizetype p, qsizetype n) { return TomaTrama(s, p, n); }

QString Rest(const QString& s, qsizetype p)
{
    if (p < 1)
        p = 1;
    return p > s.size() ? QString() : s.mid(p - 1);
}

// Position of the first occurrence, 0 when absent.
qsizetype InStr(const QString& s, const QString& label, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return s.indexOf(label, 0, cs) + 1;
}

QString At(const QString& s, qsizetype p) { return Mid(s, p, 1); }

// The byte a character stood for on the line.
int Code(QChar ch)
{
    unsigned char b = 0;
    if (cp1252::fromUnicode(ch, &b))
        return b;
    return ch.unicode() < 256 ? ch.unicode() : '?';
}

int CodeAt(const QString& s, qsizetype p) { return p >= 1 && p <= s.size() ? Code(s.at(p - 1)) : 0; }

// The leading number of a text; raises 6 when it is out of range.
double ValueOf(const QString& s) { return vb::Val(s); }

// A result beyond the double's range (a product or quotient of two readable
// numbers) is the runtime's overflow, as a number text beyond it is: the
// frame places nothing, rather than a datum "INF".
QString NumberText(double x)
{
    if (!std::isfinite(x))
        vb::Raise(vb::err::Overflow);
    return vb::CStr(x);
}

QString TwoDigits(double x) { return vb::Format(vb::Fix(x), QStringLiteral("00")); }

// The whole number of a text, as two digits.
QString WholeTwoDigits(const QString& s) { return TwoDigits(ValueOf(s)); }

// Positions of every comma, 1-based.
std::vector<qsizetype> Commas(const QString& s)
{
    std::vector<qsizetype> at;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i) == u',')
            at.push_back(i + 1);
    return at;
}

// Text between two 1-based positions, both excluded.
QString Between(const QString& s, qsizetype a, qsizetype b) { return Mid(s, a + 1, b - a - 1); }

// ---- Building actions ------------------------------------------------------------------

AccionTrama Cell(const QString& v, const QString& fecha = {}, const QString& operador = {})
{
    AccionTrama a;
    a.tipo = Tipo::Celda;
    a.valor = v;
    a.fecha = fecha;
    a.operador = operador;
    return a;
}

AccionTrama Datum(const QString& canal, const QString& v, bool literal = false)
{
    AccionTrama a;
    a.tipo = literal ? Tipo::DatoLiteral : Tipo::Dato;
    a.canal = canal;
    a.valor = v;
    return a;
}

AccionTrama Move(int filas, int columnas)
{
    AccionTrama a;
    a.tipo = Tipo::MueveCursor;
    a.filas = filas;
    a.columnas = columnas;
    return a;
}

AccionTrama Simple(Tipo t, const QString& v = {})
{
    AccionTrama a;
    a.tipo = t;
    a.valor = v;
    return a;
}

// Values into successive cells, then the cursor back on the first of them.
void Cells(AccionesTrama& out, const QStringList& values)
{
    for (const QString& v : values)
        out.push_back(Cell(v));
    if (values.size() > 1)
        out.push_back(Move(0, -int(values.size() - 1)));
}

struct Frame {
    const QString& f;
    int puerto;
    ContextoTrama& ctx;
    MemoriaTramas& mem;
    AccionesTrama& out;

    QString next() const
    {
        return ctx.siguienteTrama ? ctx.siguienteTrama() : QString::fromLatin1(kSinTerminador);
    }
};

using Rule = void (*)(Frame&);

// ---- Decoders --------------------------------------------------------------------------

// One hexadecimal byte from two digits; reading stops at the first
// character that is no digit, as the runtime's hexadecimal literal does.
int HexByte(const QString& two)
{
    int v = 0;
    for (QChar ch : two) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            break;
        v = v * 16 + d;
    }
    return v;
}

// The single-precision number of four bytes, least significant first, by
// the instrument's formula: exponents 0 and 255 get no special treatment
// (no denormals, infinities or NaNs), which is how the instrument's values
// have always been read.
double Hx1Value(const QString& f)
{
    const int b0 = HexByte(Mid(f, 4, 2));
    const int b1 = HexByte(Mid(f, 6, 2));
    const int b2 = HexByte(Mid(f, 8, 2));
    const int b3 = HexByte(Mid(f, 10, 2));
    const double mantissa = 1.0 + ((b2 & 127) * 65536.0 + b1 * 256.0 + b0) / 8388608.0;
    const int exponent = (b3 & 127) * 2 + ((b2 & 128) ? 1 : 0) - 127;
    const double v = std::ldexp(mantissa, exponent);
    return (b3 & 128) ? -v : v;
}

qint32 TLoadNumber(const QString& f, int p)
{
    return qint32(TLoadArmaDato(f, p).toUInt(nullptr, 16));
}

// The multiplexers' input (1 to 4) from the sign that carries it: "0", "1",
// "3"; "4", "5", "7"; "8", "9" and `third`; "<", "=", "?". 0 for any other.
int InputOfSign(const QString& d, const QString& third)
{
    if (d.size() != 1)
        return 0;
    if (QStringLiteral("013").contains(d))
        return 1;
    if (QStringLiteral("457").contains(d))
        return 2;
    if ((QStringLiteral("89") + third).contains(d))
        return 3;
    if (QStringLiteral("<=?").contains(d))
        return 4;
    return 0;
}

// The MIG-1 channel from characters 3 and 7.
QString Mig1Channel(const QString& f)
{
    const QString a = At(f, 3);
    const QString d = At(f, 7);
    int base;
    QString third;
    if (a == u"0") {
        base = 0;
        third = QStringLiteral(";");
    } else if (a == u"1") {
        base = 4;
        third = QStringLiteral(":");
    } else {
        return QStringLiteral("00");
    }
    const int e = InputOfSign(d, third);
    return e == 0 ? QStringLiteral("00") : TwoDigits(base + e);
}

// The MUX40 channel from characters 2, 3, 4 and 7.
QString Mux40Channel(const QString& f)
{
    const QString a = At(f, 2);
    const double b = ValueOf(At(f, 3));
    const QString c = At(f, 4);
    const QString d = At(f, 7);
    int group = 0;  // 1 to 9 for "1" to "9", 10 to 12 for "A" to "C"
    if (a.size() == 1 && a.at(0) >= u'1' && a.at(0) <= u'9')
        group = a.at(0).unicode() - '0';
    else if (a == u"A")
        group = 10;
    else if (a == u"B")
        group = 11;
    else if (a == u"C")
        group = 12;
    if (group == 0)
        return QStringLiteral("00");
    if (c != u"0") {
        const int e = InputOfSign(d, QStringLiteral(";"));
        // "A" to "C" continue the digits' series: 72, 80 and 88.
        return TwoDigits(8.0 * (group - 1) + 4 * b + e);
    }
    // "A" to "C": b + 19, 21, 23, the digits' series carried on.
    return TwoDigits(2.0 * (group - 1) + b + 1);
}

// "dd-mm-yyyy hh:nn" of a DP3DX or DP7 logger frame as a date text.
QString DpLoggerDate(const QString& f)
{
    const QString yy = Mid(f, 25, 2);
    const QString year = (ValueOf(yy) >= 80 ? QStringLiteral("19") : QStringLiteral("20")) + yy;
    const QString text = Mid(f, 22, 2) + u'-' + Mid(f, 19, 2) + u'-' + year + u' ' + Mid(f, 28, 2)
                         + u':' + Mid(f, 31, 2);
    return vb::GeneralDate(TextoAFecha(text));
}

// ---- Rules: single values into the current cell ----------------------------------------

void Sar81(Frame& x) { x.out.push_back(Cell(Mid(x.f, 1, 1) + Mid(x.f, 3, 8))); }
void Psion(Frame& x) { x.out.push_back(Cell(QuitaCaracter(x.f, 17))); }
void Sato1(Frame& x) { x.out.push_back(Cell(NumberText(ValueOf(Mid(x.f, 4, 4)) / 10))); }
void Tapbb(Frame& x) { x.out.push_back(Cell(NumberText(ValueOf(x.f) / 100))); }
void Tapc3(Frame& x) { x.out.push_back(Cell(NumberText(ValueOf(x.f) / 1000))); }

void Ohau2(Frame& x)
{
    const QString t = vb::Trim(x.f);
    if (!t.isEmpty())
        x.out.push_back(Cell(t));
}

void Alpha(Frame& x)
{
    if (!x.f.startsWith(u'A'))
        x.out.push_back(Cell(Rest(x.f, 2)));
}

void Ishid(Frame& x)
{
    // The instrument repeats its reading all the time; only the first four
    // seconds of every ten minutes count.
    const double s = vb::Round(x.ctx.segundos);
    if (x.f.startsWith(QStringLiteral("E2")) && std::fmod(s, 600.0) <= 3)
        x.out.push_back(Cell(NumberText(ValueOf(Mid(x.f, 3, 5)) / 10)));
}

void Metbd(Frame& x)
{
    if (TextoANumero(x.f) > 0)
        x.out.push_back(Cell(x.f));
}

void Pharm(Frame& x)
{
    if (TextoANumero(Mid(x.f, 1, 5)) > 0)
        x.out.push_back(Cell(Mid(x.f, 6, 8)));
}

void Afiii(Frame& x)
{
    const QString c = Mid(x.f, 1, 1);
    if (c == u"P" || c == u"V" || c == u" ")
        x.out.push_back(Cell(Mid(x.f, 2, 6)));
}

void Barc1(Frame& x)
{
    if (!x.f.contains(QStringLiteral("TT=")) && !x.f.contains(QStringLiteral("C39")))
        x.out.push_back(Cell(x.f));
}

void Qc300(Frame& x)
{
    if (x.f.size() >= 13)
        x.out.push_back(Cell(Mid(x.f, 3, 10)));
}

void Chyjl(Frame& x)
{
    if (vb::UCase(vb::Trim(Mid(x.f, 11, 2))) == u"G")
        x.out.push_back(Cell(vb::Trim(Mid(x.f, 1, 10))));
}

void St7dr(Frame& x)
{
    if (x.f.startsWith(u'X') || x.f.startsWith(u'Y'))
        x.out.push_back(Cell(Mid(x.f, 2, 11)));
}

// The pressure text after "PS=": a "+" sign is left out, a "-" kept.
bool DxdText(const QString& f, QString& text)
{
    const qsizetype p = InStr(f, QStringLiteral("PS="));
    if (p == 0)
        return false;
    text = At(f, p + 3) == u"+" ? Mid(f, p + 4, 7) : Mid(f, p + 3, 8);
    return true;
}

void Dxd(Frame& x)
{
    QString t;
    if (DxdText(x.f, t))
        x.out.push_back(Cell(t));
}

void Dxd2(Frame& x)
{
    // psi to inches of mercury: 14.696 psi are 760 mmHg, 25.4 mm an inch; the
    // factor is positive, though the indicator window's DXDC2 divides by -14.696;
    // readings of this instrument have always been stored so.
    QString t;
    if (DxdText(x.f, t))
        x.out.push_back(Cell(NumberText(ValueOf(t) * 760 / (14.696 * 25.4))));
}

struct PanaLayout {
    int valueAt, valueLen, unitAt, unitLen;
    bool unitTrimmedUpper;
};

void Pana(Frame& x, const PanaLayout& l)
{
    const QString v = vb::Trim(Mid(x.f, l.valueAt, l.valueLen));
    QString unit = Mid(x.f, l.unitAt, l.unitLen);
    if (l.unitTrimmedUpper)
        unit = vb::UCase(vb::Trim(unit));
    if (ValueOf(v) > 0 && (unit == u"MM" || unit == u"IN"))
        x.out.push_back(Cell(v));
}

void Pana1(Frame& x) { Pana(x, {11, 8, 22, 4, true}); }
void Pana2(Frame& x) { Pana(x, {14, 7, 22, 2, false}); }
void Pana3(Frame& x) { Pana(x, {25, 7, 38, 2, false}); }

// A value at a fixed offset after a label.
struct LabelRule {
    const char* label;
    int offset;
    int length;
};

void AfterLabel(Frame& x, const LabelRule& r)
{
    const qsizetype p = InStr(x.f, QString::fromLatin1(r.label));
    if (p > 0)
        x.out.push_back(Cell(Mid(x.f, p + r.offset, r.length)));
}

void Metpm(Frame& x) { AfterLabel(x, {"S  ", 3, 9}); }
void Msics(Frame& x) { AfterLabel(x, {"S S", 4, 10}); }

void T8530(Frame& x)
{
    const QString t = ReemplazaPrimero(Mid(x.f, 2, 8), QStringLiteral(","), QStringLiteral("."));
    if (ValueOf(t) > 0)
        x.out.push_back(Cell(t));
}

void T9481(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral(",0("));
    if (p > 0)
        x.out.push_back(Cell(NumberText(ValueOf(Mid(x.f, p + 3, 6)) / 100)));
}

void Gport(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral(","));
    if (p == 0)
        x.out.push_back(Cell(x.f));
    else
        x.out.push_back(Datum(Mid(x.f, p + 1, 2), Mid(x.f, 1, p - 1)));
}

void Dl10(Frame& x)
{
    // "8" and "90..." are the logger's end of transfer.
    if (x.f == u"8" || x.f.startsWith(QStringLiteral("90"))) {
        x.out.push_back(Simple(Tipo::CierraPuerto));
        x.out.push_back(Move(0, 1));
    } else {
        x.out.push_back(Cell(Mid(x.f, 1, 8)));
    }
}

void Pel10(Frame& x)
{
    // "00" frames are keep-alives; the reading is in the next one. Each
    // turn takes a frame off the buffer, so the loop ends with it.
    QString f = x.f;
    while (Mid(f, 2, 2) == u"00") {
        f = x.next();
        if (f == QLatin1String(kSinTerminador))
            return;
    }
    x.out.push_back(Cell(Rest(f, 2)));
}

void And(Frame& x)
{
    // Each frame announces the next; the announcement is taken off the
    // buffer even when the reading is an overload.
    const QString n = x.next();
    if (n == QLatin1String(kSinTerminador) || x.f == u"OL")
        return;
    x.out.push_back(Cell(n));
}

void Default(Frame& x) { x.out.push_back(Cell(Rest(x.f, std::max(1, x.ctx.inicioTrama)))); }

// ---- Rules: several values into successive cells ---------------------------------------

struct Slices {
    int at[3];
    int length;
    int count;
};

void FixedSlices(Frame& x, const Slices& s)
{
    QStringList v;
    for (int k = 0; k < s.count; ++k)
        v << Mid(x.f, s.at[k], s.length);
    Cells(x.out, v);
}

void Rob803(Frame& x) { FixedSlices(x, {{1, 10, 0}, 6, 2}); }
void Shim0(Frame& x) { FixedSlices(x, {{1, 11, 0}, 6, 2}); }
void Xrite(Frame& x) { FixedSlices(x, {{4, 14, 24}, 7, 3}); }

void TLoad(Frame& x)
{
    Cells(x.out, {NumberText(TLoadNumber(x.f, 1) / 100000.0), NumberText(TLoadNumber(x.f, 5) / 100.0),
                  NumberText(TLoadNumber(x.f, 9) / 100.0)});
}

// The fields between commas, and the rest after the last of `fields` commas.
void CommaFields(Frame& x, int fields)
{
    const auto c = Commas(x.f);
    if (int(c.size()) < fields)
        return;
    QStringList v;
    for (int k = 0; k + 1 < fields; ++k)
        v << Between(x.f, c[k], c[k + 1]);
    v << Rest(x.f, c[fields - 1] + 1);
    Cells(x.out, v);
}

void LfPeak(Frame& x) { CommaFields(x, 2); }
void LfPlus(Frame& x) { CommaFields(x, 4); }

void Kscou(Frame& x)
{
    QStringList v;
    for (const char* label : {"X", "Y", "Z"}) {
        const qsizetype p = InStr(x.f, QString::fromLatin1(label));
        if (p > 0)
            v << Mid(x.f, p + 2, 9);
    }
    Cells(x.out, v);
}

void Qmate(Frame& x)
{
    if (At(x.f, 2) != u" ")
        return;
    const double n = vb::Round((double(x.f.size()) - 18) / 11);
    for (int k = 1; k <= n; ++k) {
        // A value for a characteristic past the format's last has nowhere to go.
        if (x.ctx.indice + k - 1 > x.ctx.claves.size())
            break;
        AccionTrama a = Simple(Tipo::CaracteristicaRelativa, Mid(x.f, 11 * k + 9, 10));
        a.indice = k - 1;
        x.out.push_back(a);
    }
}

// ---- Rules: data with a channel ---------------------------------------------------------

void Tp844(Frame& x) { x.out.push_back(Datum(Mid(x.f, 1, 2), Rest(x.f, 3))); }
void Uwave(Frame& x) { x.out.push_back(Datum(Mid(x.f, 6, 2), Mid(x.f, 8, 12))); }

void Mux10(Frame& x)
{
    x.out.push_back(Datum(Mid(x.f, 1, 2), Rest(x.f, At(x.f, 4) == u"+" ? 5 : 4)));
}

void Dmx42(Frame& x) { x.out.push_back(Datum(Mid(x.f, 1, 2), Mid(x.f, 6, 9))); }

void Hx1(Frame& x)
{
    const double v = Hx1Value(x.f);
    x.out.push_back(Datum(Mid(x.f, 1, 2), QString(v < 0 ? u'-' : u'+')
                                              + vb::Format(std::fabs(v), QStringLiteral("0000.0000"))));
}

void Mux11(Frame& x)
{
    x.out.push_back(Datum(Mid(x.f, 1, 2), NumberText(TextoANumero(Rest(x.f, 4)) * TextoANumero(x.ctx.formula))));
}

void Mx8(Frame& x) { x.out.push_back(Datum(Mid(x.f, 1, 2), Rest(x.f, 4), true)); }
void Mx8n(Frame& x) { x.out.push_back(Datum(Mid(x.f, 1, 2), NumberText(TextoANumero(Rest(x.f, 4))), true)); }

void Mx8d(Frame& x)
{
    if (x.f.contains(u'.'))
        Mx8(x);
}

void Sylmux(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral("V"));
    if (p == 0)
        return;
    const QString v = At(x.f, p + 13) == u"+" ? Mid(x.f, p + 14, 12) : Mid(x.f, p + 13, 13);
    x.out.push_back(Datum(u'0' + At(x.f, p + 1), v));
}

void Focus(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral("Nm"));
    if (p == 0)
        return;
    const QString ch = WholeTwoDigits(Mid(x.f, p + 18, 2));
    x.out.push_back(Datum(ch, Mid(x.f, p - 5, 5)));
    x.out.push_back(Datum(ch, Mid(x.f, p + 32, 8)));
}

void Focug(Frame& x)
{
    const qsizetype q = InStr(x.f, QStringLiteral("Canal"));
    if (q > 0)
        x.mem.canalFocug = WholeTwoDigits(Mid(x.f, q + 9, 2));
    const qsizetype p = InStr(x.f, QStringLiteral("Nm"));
    if (p == 0)
        return;
    x.out.push_back(Datum(x.mem.canalFocug, Mid(x.f, p - 5, 5)));
    x.out.push_back(Datum(x.mem.canalFocug, Mid(x.f, p + 24, 8)));
}

void Miran(Frame& x)
{
    const qsizetype q = InStr(x.f, QStringLiteral("*STRT"));
    if (q > 0)
        x.mem.canalMiran = WholeTwoDigits(Mid(x.f, q + 6, 2));
    const qsizetype p = InStr(x.f, QStringLiteral("*CONC"));
    if (p > 0)
        x.out.push_back(Datum(x.mem.canalMiran, Mid(x.f, p + 11, 8)));
}

void Mig1(Frame& x) { x.out.push_back(Datum(Mig1Channel(x.f), Mid(x.f, 10, 8))); }
void Mig2(Frame& x) { x.out.push_back(Datum(WholeTwoDigits(At(x.f, 1)), Mid(x.f, 3, 8))); }

void Mig4Usb(Frame& x)
{
    const QString v = At(x.f, 6) == u"+" ? Mid(x.f, 7, 9) : Mid(x.f, 6, 10);
    x.out.push_back(Datum(Mid(x.f, 23, 2), v));
}

void Mux40(Frame& x) { x.out.push_back(Datum(Mux40Channel(x.f), Mid(x.f, 10, 8))); }

void Todlr(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral("NET"), Qt::CaseInsensitive);
    if (p > 0)
        x.out.push_back(Datum(TwoDigits(x.puerto), Mid(x.f, p + 3, 7)));
}

void Tdlrf(Frame& x)
{
    const QString& f = x.f;
    x.out.push_back(Simple(Tipo::CeldaFecha, Mid(f, 16, 2) + u'-' + Mid(f, 19, 2) + u'-' + Mid(f, 22, 4)
                                                 + u' ' + Mid(f, 7, 2) + u':' + Mid(f, 10, 2)));
    x.out.push_back(Datum(TwoDigits(x.puerto), Mid(f, 1, 5)));
}

void Serac(Frame& x)
{
    const qsizetype p = InStr(x.f, QStringLiteral("fr no="));
    const qsizetype q = InStr(x.f, QStringLiteral("<we>"));
    if (p > 0 && q > 0)
        x.out.push_back(Datum(WholeTwoDigits(At(x.f, p + 7)), SoloNumero(Mid(x.f, q + 4, 5))));
}

// ---- Rules: binary weights ----------------------------------------------------------------

void Bk725h(Frame& x)
{
    if (x.f.size() >= 5)
        x.out.push_back(Cell(NumberText((CodeAt(x.f, 5) + std::min(CodeAt(x.f, 4), 3) * 256) / 10.0)));
}

void Bk725t(Frame& x)
{
    if (x.f.size() >= 7)
        x.out.push_back(Cell(NumberText((CodeAt(x.f, 7) + std::min(CodeAt(x.f, 6), 97) * 256) / 10.0)));
}

// ---- Rules: data loggers --------------------------------------------------------------------

void Dp3dx(Frame& x)
{
    if (x.f.startsWith(QStringLiteral("Y02")))
        x.out.push_back(Cell(Mid(x.f, 10, 9), DpLoggerDate(x.f)));
}

void Dm510(Frame& x)
{
    const auto c = Commas(x.f);
    // A line of fewer fields holds no value.
    if (c.size() < 5)
        return;
    const QString fecha = Mid(x.f, 1, c[0] - 1);
    if (fecha == u"Date")
        return;
    const QString hora = Between(x.f, c[0], c[1]);
    const QString operador = Between(x.f, c[2], c[3]);
    x.out.push_back(
        Cell(Rest(x.f, c[4] + 1), fecha.isEmpty() ? QString() : fecha + u' ' + hora, operador));
}

void D3000(Frame& x)
{
    static const QString months = QStringLiteral("EneFebMarAbrMayJunJulAgoSepOctNovDic");
    const QString& f = x.f;
    if (const qsizetype p = InStr(f, QStringLiteral("Fecha")); p > 0) {
        // An unknown name (position 0) rounds to January.
        const double month = vb::Round((InStr(months, Mid(f, p + 10, 3)) + 2) / 3.0);
        x.mem.fechaD3000 = Mid(f, p + 14, 2) + u'-' + TwoDigits(month) + u'-' + Mid(f, p + 26, 4);
        x.mem.horaD3000 = Mid(f, p + 17, 2) + u':' + Mid(f, p + 20, 2);
        return;
    }
    if (f.contains(u'@')) {
        x.mem.nombreD3000 = vb::Trim(Mid(f, 2, 6));
        return;
    }
    if (f.contains(QStringLiteral("\x1b" "2")) || f.contains(QStringLiteral("Identificacion")))
        return;
    if (x.mem.nombreD3000.isEmpty())
        return;
    const qsizetype i = x.ctx.claves.indexOf(x.mem.nombreD3000);
    if (i < 0)
        return;
    const QString fecha = x.mem.fechaD3000 + u' ' + x.mem.horaD3000;
    // The line and each of its tails after a blank, until no blank remains.
    QString t = f;
    for (;;) {
        AccionTrama a = Simple(Tipo::Caracteristica, t);
        a.indice = int(i + 1);
        a.fecha = fecha;
        x.out.push_back(a);
        const qsizetype b = t.indexOf(u' ');
        if (b < 0)
            break;
        t = t.mid(b + 1);
    }
}

// ---- Rules: replies and port actions ----------------------------------------------------------

void Xthm1(Frame& x)
{
    Default(x);
    x.out.push_back(Simple(Tipo::Responde, QStringLiteral("STO0\r")));
}

void Sylvad(Frame& x)
{
    // Every reading we ask for with "?" comes back as the next frame.
    if (x.mem.saltaSylvad) {
        x.mem.saltaSylvad = false;
        return;
    }
    x.out.push_back(Cell(x.f));
    x.mem.saltaSylvad = true;
    x.out.push_back(Simple(Tipo::Responde, QStringLiteral("?\r")));
}

void Ignore(Frame&) {}

struct KeyRule {
    const char* key;
    Rule rule;
};

const KeyRule kRules[] = {
    {"SAR81", Sar81},   {"SARMC", Sar81},     {"PSION", Psion},     {"SATO1", Sato1},
    {"TAPBB", Tapbb},   {"TAPC3", Tapc3},     {"OHAU2", Ohau2},     {"ALPHA", Alpha},
    {"ISHID", Ishid},   {"METBD", Metbd},     {"PHARM", Pharm},     {"AFIII", Afiii},
    {"BARC1", Barc1},   {"QC300", Qc300},     {"QCIII", Qc300},     {"CHYJL", Chyjl},
    {"ST7DR", St7dr},   {"DXD", Dxd},         {"DXD2", Dxd2},       {"PANA1", Pana1},
    {"PANA2", Pana2},   {"PANA3", Pana3},     {"METPM", Metpm},     {"MSICS", Msics},
    {"T8530", T8530},   {"T9481", T9481},     {"GPORT", Gport},     {"DL-10", Dl10},
    {"PEL10", Pel10},   {"AND", And},         {"ROB803", Rob803},   {"SHIM0", Shim0},
    {"XRITE", Xrite},   {"TLOAD", TLoad},     {"LFPEAK", LfPeak},   {"LFPLUS", LfPlus},
    {"KSCOU", Kscou},   {"KSTEC", Kscou},     {"QMATE", Qmate},     {"TP844", Tp844},
    {"UWAVE", Uwave},   {"MUX10", Mux10},     {"DP1HS", Mux10},     {"DMX2B", Mux10},
    {"DMX2C", Mux10},   {"VERSA", Mux10},     {"MX8S", Mux10},      {"DMX4-2", Dmx42},
    {"HX1", Hx1},       {"MUX11", Mux11},     {"MX8", Mx8},         {"MX8DL", Mx8},
    {"MX8N", Mx8n},     {"MX8D", Mx8d},       {"SYLMUX", Sylmux},   {"SYLSWI", Sylmux},
    {"FOCUS", Focus},   {"FOCUG", Focug},     {"MIRAN", Miran},     {"MIG-1", Mig1},
    {"MIG-2", Mig2},    {"MX110", Mig2},      {"MX200", Mig2},      {"MIG-4USB", Mig4Usb},
    {"MIG-8USB", Mig4Usb}, {"MUX40", Mux40},  {"TODLR", Todlr},     {"TDLRF", Tdlrf},
    {"SERAC", Serac},   {"BK725H", Bk725h},   {"BK725T", Bk725t},   {"DP3DX", Dp3dx},
    {"DP7", Dp3dx},     {"DM510", Dm510},     {"D3000", D3000},     {"XTHM1", Xthm1},
    {"SYLVAD", Sylvad}, {"METDP", Ignore},    {"MUXBT", Ignore},    {"DMYTE", Ignore},
    {"GSE01", Ignore},  {"GSE02", Ignore},    {"DP310", Ignore},    {"DP310A", Ignore},
    {"DP310B", Ignore}, {"DP310C", Ignore},   {"DP310D", Ignore},   {"BRAUN", Ignore},
};

const QHash<QString, Rule>& RuleTable()
{
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        for (const KeyRule& r : kRules)
            t.insert(QString::fromLatin1(r.key), r.rule);
        return t;
    }();
    return table;
}

} // namespace

AccionesTrama LeeDirecto(const QString& trama, int puerto, ContextoTrama& contexto)
{
    AccionesTrama out;
    MemoriaTramas scratch;
    MemoriaTramas& mem = contexto.memoria ? *contexto.memoria : scratch;
    const Rule rule = RuleTable().value(vb::Trim(contexto.equipo), Default);
    Frame x{trama, puerto, contexto, mem, out};
    try {
        rule(x);
    } catch (const vb::VbError&) {
        // A number out of the runtime's range: the frame is unreadable and
        // places nothing, rather than half of its values.
        out.clear();
    }
    return out;
}

QStringList ClavesTramas()
{
    QStringList keys;
    for (const KeyRule& r : kRules)
        keys << QString::fromLatin1(r.key);
    return keys;
}

QString TraeSD(QString& buffer, int terminador, const QString& equipo)
{
    const QString key = vb::Trim(equipo);
    if (key == u"TLOAD" || key == u"BK725H" || key == u"BK725T") {
        QString frame;
        frame.swap(buffer);
        return frame;
    }
    QString frame;
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const QChar ch = buffer.at(i);
        const int code = Code(ch);
        if (code == terminador) {
            buffer.remove(0, i + 1);
            return frame;
        }
        if (code > 31 || code == 27)
            frame += ch;
        else if (code == 9)
            frame += u' ';
    }
    return QString::fromLatin1(kSinTerminador);
}

QString TLoadArmaDato(const QString& trama, int p)
{
    QString hex;
    for (int k = 3; k >= 0; --k)
        hex += QStringLiteral("%1").arg(CodeAt(trama, p + k), 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

QString TomaTrama(const QString& trama, qsizetype p, qsizetype n)
{
    if (n <= 0)
        return {};
    if (p < 1) {
        n += p - 1;
        p = 1;
        if (n <= 0)
            return {};
    }
    if (p > trama.size())
        return {};
    return trama.mid(p - 1, std::min(n, trama.size() - p + 1));
}

QString SoloNumero(const QString& texto)
{
    static const QString digits = QStringLiteral("-.0123456789");
    QString out;
    for (QChar ch : texto)
        if (digits.contains(ch))
            out += ch;
    return out;
}

} // namespace vt
