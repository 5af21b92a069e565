// The checks of an imported cell: a number stored in a number field is the
// number its column's format shows, however the cell was written.

#include "platform/db/DbTypes.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "sheet/Captura.h"
#include "sheet/ValidaImportacion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace vt;

namespace {

// What the capture path stores: the verdict's text in the column's format, read back.
std::optional<double> Referencia(const RegCaracteristica& car, const QString& texto)
{
    const std::optional<double> x = NumeroCapturado(texto);
    // Both limits are included, and they are checked on the number as read, before the format
    // rounds it: 999.9999 passes a maximum of 1000 and is then stored as 1000 under the format
    // 0.0.
    if (!x || *x < car.CapturaMin || *x > car.CapturaMax)
        return std::nullopt;
    // A format whose text is no number (a percentage) leaves the number read.
    const std::optional<double> f = NumeroCapturado(vb::Format(*x, car.FormatoValor));
    return f ? f : x;
}

// Comparing bytes tells -0.0 from 0.0, which == calls equal. The texts -0 and -0.000 below depend
// on this.
bool MismosBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ValidaCeldaImportada, ANumberInAnyWritingIsStoredAsItsColumnsFormatShowsIt)
{
    const char* mascaras[] = {"0.000", "####0.000", "0.0", "0", "#.##", "0.", "0.00%", "#,##0.00", "0.00E+00"};
    QStringList textos = {QStringLiteral("25.003"), QStringLiteral("25"),      QStringLiteral(" 7.25 "),
                          QStringLiteral("-1.5"),   QStringLiteral("+2.50"),   QStringLiteral("0"),
                          QStringLiteral("-0"),     QStringLiteral("-0.000"),  QStringLiteral(".5"),
                          QStringLiteral("5."),     QStringLiteral("25.0035"), QStringLiteral("1e3"),
                          QStringLiteral("0.0005"), QStringLiteral("999.9999"), QStringLiteral("1234567890123.45"),
                          QStringLiteral("123456789012345678"), QStringLiteral("12abc"), QStringLiteral("1,5"),
                          QStringLiteral("2000.5"), QStringLiteral("-2000.5")};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> valor(-1500, 1500);
    // The fixed seed repeats the same texts on each run. They have 0 to 5 decimals in turn, so k =
    // 8 gives 8 % 6 = 2. Values reach 1500 either way while the capture range ends at 1000, so
    // both accepted and refused numbers occur.
    for (int k = 0; k < 400; ++k)
        textos << QString::number(valor(gen), 'f', k % 6);
    for (const bool coma : {false, true}) {
        vb::Locale l = vb::CurrentLocale();
        l.decimal = coma ? u',' : u'.';
        vb::SetLocale(l);
        for (const char* m : mascaras) {
            RegCaracteristica car;
            car.TipoAnalisis = QStringLiteral("V");
            car.CapturaMin = -1000;
            car.CapturaMax = 1000;
            car.FormatoValor = QString::fromLatin1(m);
            // The text is taken by copy because it is rewritten for the decimal comma; the list
            // itself must keep its points for the next format.
            for (QString t : textos) {
                if (coma)
                    t.replace(u'.', u',');
                const CeldaImportada c = ValidaCeldaImportada(car, t, LimitesEnFecha{}, db::adtype::Double);
                const std::optional<double> r = Referencia(car, t);
                // A refused cell has no number to compare, so the verdicts must agree before the
                // values are looked at.
                ASSERT_EQ(c.rechazada, !r) << m << " " << t.toStdString();
                if (r) {
                    EXPECT_TRUE(MismosBits(c.valor.toDouble(), *r))
                        << m << " " << t.toStdString() << ": " << c.valor.toDouble() << " vs " << *r;
                }
            }
        }
    }
    vb::ResetLocale();
}

} // namespace
