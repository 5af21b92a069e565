#pragma once

// The timed pairs of the bench programs: both sides of a ratio measured in
// turn within one run (which goes first alternates), so that a loaded
// machine slows both alike, and the figure is the median of the
// iterations' ratios first / second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

// One pass of one side of a timed figure, its data set up when it was made.
using Pasada = std::function<void()>;

// The two sides of a ratio, each after an untimed step of its own (none
// where it is empty).
struct Lados {
    Pasada antesA, a, antesB, b;
};

// The ratios of every pair run so far, by the pair's name.
inline std::map<std::string, std::vector<double>>& Razones()
{
    static std::map<std::string, std::vector<double>> r;
    return r;
}

inline double Mide(const Pasada& p)
{
    const auto t0 = std::chrono::steady_clock::now();
    p();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The pair's run "Par/" + `nombre`: `prepara` makes the two sides when the
// run starts; with `calienta` one pass of each runs untimed first (it fills
// the results' buffers and starts the computing threads); then `pares`
// iterations each time one pass of either side.
inline void RegistraPar(const std::string& nombre, std::function<Lados()> prepara, int pares, bool calienta)
{
    benchmark::RegisterBenchmark(("Par/" + nombre).c_str(), [nombre, prepara, calienta](benchmark::State& state) {
        const Lados l = prepara();
        if (calienta) {
            l.a();
            l.b();
        }
        const auto lado = [](const Pasada& antes, const Pasada& p) {
            if (antes)
                antes();
            return Mide(p);
        };
        std::vector<double>& r = Razones()[nombre];
        r.clear();
        bool primeroA = true;
        for (auto _ : state) {
            double ta = 0, tb = 0;
            if (primeroA) {
                ta = lado(l.antesA, l.a);
                tb = lado(l.antesB, l.b);
            } else {
                tb = lado(l.antesB, l.b);
                ta = lado(l.antesA, l.a);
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

// The median of the pair's ratios first / second; 0 when it did not run.
inline double MedianaPar(const std::string& nombre)
{
    const auto it = Razones().find(nombre);
    return it == Razones().end() ? 0 : Mediana(it->second);
}

} // namespace vt::bench
