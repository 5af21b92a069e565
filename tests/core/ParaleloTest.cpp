/*
 * Checks how EnBloques splits a range into contiguous blocks and runs them on several threads,
 * with BloquesPara giving the number of blocks beforehand. The thread count is set through
 * FijaHilosCalculo and is shared by the whole process, so each test restores it on leaving.
 */
#include "core/Paralelo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace vt;

namespace {

// Restores the setting in its destructor, so it also happens when an ASSERT returns early from the
// test.
struct HilosRestaurados
{
    ~HilosRestaurados() { FijaHilosCalculo(0); }
};

} // namespace

TEST(Paralelo, BlocksCoverEveryItemOnceInOrderForAnyNumberOfThreads)
{
    HilosRestaurados r;
    for (int hilos : {1, 2, 3, 8, 16}) {
        FijaHilosCalculo(hilos);
        for (std::size_t total : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(1000), std::size_t(100003)}) {
            const std::size_t bloques = BloquesPara(total, 100);
            // Each block writes only its own slot, so these need no atomics; the items do, since a
            // wrong split could count one twice.
            std::vector<std::size_t> desdes(bloques), hastas(bloques);
            std::vector<std::atomic<int>> vistos(total);
            EnBloques(total, 100, [&](std::size_t b, std::size_t d, std::size_t h) {
                desdes[b] = d;
                hastas[b] = h;
                for (std::size_t i = d; i < h; ++i)
                    vistos[i].fetch_add(1);
            });
            for (std::size_t i = 0; i < total; ++i)
                ASSERT_EQ(vistos[i].load(), 1) << hilos << " threads, item " << i << " of " << total;
            for (std::size_t b = 0; b < bloques; ++b) {
                EXPECT_EQ(desdes[b], b == 0 ? 0 : hastas[b - 1]);
                // A block may be shorter than the minimum only when it is alone: 7 items with a
                // minimum of 100 make one block of 7.
                EXPECT_TRUE(hastas[b] - desdes[b] >= 100 || bloques == 1);
            }
            // With no blocks, hastas is empty and back() would be undefined.
            if (bloques) {
                EXPECT_EQ(hastas.back(), total);
            }
            EXPECT_LE(bloques, std::size_t(hilos));
        }
    }
}

TEST(Paralelo, ManyShortLoopsInARowEachFinishBeforeTheNextStarts)
{
    HilosRestaurados r;
    FijaHilosCalculo(8);
    std::vector<long> v(4096);
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        // The addition is not atomic, so rounds that overlapped could lose updates and break the
        // final sums.
        EnBloques(v.size(), 64, [&](std::size_t, std::size_t d, std::size_t h) {
            for (std::size_t i = d; i < h; ++i)
                v[i] += long(i);
        });
    }
    for (std::size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], 3000L * long(i));
}

TEST(Paralelo, AThrowingBlockReachesTheCallerAndANestedLoopRunsOnItsThread)
{
    HilosRestaurados r;
    FijaHilosCalculo(4);
    std::atomic<int> hechos{0};
    EXPECT_THROW(EnBloques(4000, 1000,
                           [&](std::size_t b, std::size_t, std::size_t) {
                               hechos.fetch_add(1);
                               if (b == 2)
                                   throw std::runtime_error("block 2");
                           }),
                 std::runtime_error);
    // Block 2 throws, yet all four blocks have run by the time the caller gets the exception.
    EXPECT_EQ(hechos.load(), 4);

    std::vector<long> sumas(4);
    EnBloques(4000, 1000, [&](std::size_t b, std::size_t d, std::size_t h) {
        long s = 0;
        // The inner loop stays on the outer block's thread, so plain s suffices; its indexes start
        // at zero and are shifted by d.
        EnBloques(h - d, 10, [&](std::size_t, std::size_t dd, std::size_t hh) {
            for (std::size_t i = d + dd; i < d + hh; ++i)
                s += long(i);
        });
        sumas[b] = s;
    });
    EXPECT_EQ(std::accumulate(sumas.begin(), sumas.end(), 0L), 3999L * 4000 / 2);

    // The loop still serves after an exception.
    std::atomic<long> total{0};
    EnBloques(4000, 1000, [&](std::size_t, std::size_t d, std::size_t h) { total += long(h - d); });
    EXPECT_EQ(total.load(), 4000);
}
