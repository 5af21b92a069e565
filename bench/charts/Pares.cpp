// The timed pairs of bench_charts, on the bench programs' shared pairs.

#include "ChartsBench.h"

void vt::bench::RegistraPar(const std::string& nombre, std::function<std::pair<Pasada, Pasada>()> prepara, int pares)
{
    RegistraPar(
        nombre,
        [prepara] {
            const auto [a, b] = prepara();
            return Lados{{}, a, {}, b};
        },
        pares, true);
}
