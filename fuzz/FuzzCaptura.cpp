// The number check of captured text and the verdict built on it, in the
// grid and in the visual capture's boxes.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "mainwin/VisualCalculo.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/Captura.h"
#include "sheet/ValidaImportacion.h"

#include <cstdlib>
#include <cstring>

namespace vt::fuzz {

// The whole input as a typed text, read under a "." and under a ","
// locale, judged as a variable and as a defect value, and checked as an
// imported cell.
int NumeroCaptura(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = Text(data, size);
    RegCaracteristica car;
    car.CapturaMin = -1E6;
    car.CapturaMax = 1E6;
    car.FormatoValor = QStringLiteral("####0.000");
    car.LadosLimite = QStringLiteral("B");
    car.Etapa = QStringLiteral("C");
    const LimitesEnFecha lim{-10, 10, -5, 5};
    for (QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        vb::Locale l = vb::Locale::Default();
        l.decimal = decimal;
        l.grouping = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        vb::SetLocale(l);
        const std::optional<double> numero = NumeroCapturado(text);
        // An accepted text under "." is one Val reads whole: the same bits.
        if (numero && decimal == QLatin1Char('.')) {
            const double val = vb::Val(text);
            if (std::memcmp(&*numero, &val, sizeof val) != 0)
                std::abort();
        }
        // An imported number is stored as its column's format shows it,
        // however the check reaches that number.
        car.TipoAnalisis = QStringLiteral("V");
        for (const char* mascara : {"####0.000", "0.0", "0"}) {
            car.FormatoValor = QString::fromLatin1(mascara);
            const CeldaImportada c = ValidaCeldaImportada(car, text, lim, db::adtype::Double);
            const QString t = vb::Trim(text);
            const std::optional<double> x = NumeroCapturado(t);
            if (t.isEmpty()) {
                if (c.rechazada || !c.valor.isNull())
                    std::abort();
            } else if (!x || *x < car.CapturaMin || *x > car.CapturaMax) {
                if (!c.rechazada)
                    std::abort();
            } else {
                const std::optional<double> f = NumeroCapturado(vb::Format(*x, car.FormatoValor));
                const double r = f ? *f : *x;
                const double v = c.valor.toDouble();
                if (c.rechazada || std::memcmp(&r, &v, sizeof r) != 0)
                    std::abort();
            }
        }
        car.FormatoValor = QStringLiteral("####0.000");
        for (const char* kind : {"V", "L", "D"}) {
            car.TipoAnalisis = QString::fromLatin1(kind);
            (void)ValidaCaptura(car, text, lim);
            // The visual capture's boxes cut the text to their width first.
            for (qint16 ancho : {1, 2, 3}) {
                car.TipoAncho = ancho;
                (void)mainwin::ValidaCajaVisual(car, text, lim);
            }
        }
    }
    vb::ResetLocale();
    return 0;
}

} // namespace vt::fuzz
