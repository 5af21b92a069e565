#pragma once

// Bit-for-bit comparison of computed charts: a computation split over
// threads must give every double, word and count a single thread gives,
// to the last bit (signed zeros and NaNs included).

#include "charts/Series.h"
#include "core/Paralelo.h"

#include <cstring>
#include <vector>

namespace vt::test {

// Gives the computations back the machine's threads when a test that set
// a count ends.
struct HilosRestaurados {
    ~HilosRestaurados() { FijaHilosCalculo(0); }
};

template <typename T>
bool MismosBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

inline bool MismosBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <typename T>
bool MismosBits(const Tabla<T>& a, const Tabla<T>& b)
{
    if (a.puntos() != b.puntos() || a.columnas() != b.columnas())
        return false;
    const size_t items = size_t(a.puntos() + 1) * size_t(a.columnas() + 1);
    return items == 0 || std::memcmp(a.fila(0), b.fila(0), items * sizeof(T)) == 0;
}

} // namespace vt::test
