// The customer's calendar ROL.TXT: any file, looked up by week and by month
// for a few typed years and weeks, fills its slots or tells what it missed;
// a lookup that finds nothing writes no slot.

#include "fuzz/FuzzEntries.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "reports/Calendario.h"

#include <cstdlib>

namespace vt::fuzz {

int RolTxt(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    Globales().reset();
    Parametros().reset();
    Globales().CarpetaJet = Scratch();
    WriteScratch(QStringLiteral("Morvel/ROL.TXT"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const char* const pedidos[][2] = {{"2016", "1"}, {"2016", "3"}, {"2017", "1"}, {"2016", "01"}, {"x", "y"}};
    for (const auto& p : pedidos) {
        for (const bool mensual : {false, true}) {
            ParamGraficaT& pg = Parametros().ParamGrafica;
            for (int n = 1; n <= 5; ++n)
                FechaIniSlot(pg, n) = FechaFinSlot(pg, n) = -n;
            ui::ScriptedUi ui;
            const QString ano = QLatin1String(p[0]), semana = QLatin1String(p[1]);
            const ResultadoRol r = mensual ? RolMeses(ano, semana) : RolSemanas(ano, semana);
            for (int n = 1; n <= 5; ++n)
                if (!r.encontrado && (FechaIniSlot(pg, n) != -n || FechaFinSlot(pg, n) != -n))
                    std::abort();
            if (r.encontrado && !r.previo && (FechaIniSlot(pg, 2) != 0 || FechaFinSlot(pg, 2) != 0))
                std::abort();
            // Two misses at most, each in one box.
            if (ui.shown().size() > 2)
                std::abort();
        }
    }
    return 0;
}

} // namespace vt::fuzz
