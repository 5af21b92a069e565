// The timed pairs of bench_charts: both sides of a ratio measured in turn
// within one run, and the median of the iterations' ratios.

#include "ChartsBench.h"

#include <algorithm>
#include <chrono>

namespace {

std::map<std::string, std::vector<double>>& Razones()
{
    static std::map<std::string, std::vector<double>> r;
    return r;
}

double Mide(const vt::bench::Pasada& p)
{
    const auto t0 = std::chrono::steady_clock::now();
    p();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

void vt::bench::RegistraPar(const std::string& nombre, std::function<std::pair<Pasada, Pasada>()> prepara, int pares)
{
    benchmark::RegisterBenchmark(("Par/" + nombre).c_str(), [nombre, prepara](benchmark::State& state) {
        const auto [a, b] = prepara();
        // One pass of each outside the timing: the first one fills the
        // results' buffers and starts the computing threads.
        a();
        b();
        std::vector<double>& r = Razones()[nombre];
        r.clear();
        bool primeroA = true;
        for (auto _ : state) {
            double ta = 0, tb = 0;
            if (primeroA) {
                ta = Mide(a);
                tb = Mide(b);
            } else {
                tb = Mide(b);
                ta = Mide(a);
            }
            primeroA = !primeroA;
            state.SetIterationTime(ta + tb);
            if (tb > 0)
                r.push_back(ta / tb);
        }
        state.counters["median ratio"] = Mediana(r);
    })
        ->UseManualTime()
        ->Iterations(pares)
        ->Unit(benchmark::kMillisecond);
}

double vt::bench::MedianaPar(const std::string& nombre)
{
    const auto it = Razones().find(nombre);
    return it == Razones().end() ? 0 : Mediana(it->second);
}
