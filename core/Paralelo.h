#pragma once

// Loops over a million rows can use the machine's cores. The event loop
// still calls a plain function: it returns only when every block is done,
// so nothing outside the loop sees a second thread.
//
// A caller must give the same results whatever the blocks are: the block
// layout follows the number of threads, which a test or a setting can
// change (FijaHilosCalculo(1) runs every block on the calling thread).

#include <cstddef>
#include <functional>

namespace vt {

// Threads a loop may use, the caller's included (at least 1).
int HilosCalculo();

// 0 = one per core of the machine (the default); 1 = no second thread.
// The environment variable VELTRANO_THREADS, read once, gives the default.
void FijaHilosCalculo(int hilos);

// Number of blocks EnBloques will cut `total` items into when each block
// must hold at least `minimo` of them (0 when total is 0).
std::size_t BloquesPara(std::size_t total, std::size_t minimo);

// Runs cuerpo(bloque, desde, hasta) for consecutive blocks [desde, hasta)
// covering [0, total), BloquesPara(total, minimo) of them, on the calling
// thread and the pool. Block b always covers the same items for a given
// count, so per-block partial results can be kept in a vector indexed by b
// and combined in block order. A call from inside a block, or while
// another thread is running a loop, runs serially on the calling thread.
// The first exception a block throws reaches the caller once every block
// has stopped.
void EnBloques(std::size_t total, std::size_t minimo,
               const std::function<void(std::size_t bloque, std::size_t desde, std::size_t hasta)>& cuerpo);

} // namespace vt
