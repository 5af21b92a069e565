#include "core/Paralelo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <cstdint>
#include <utility>

namespace vt {

namespace {

thread_local bool t_enBloque = false;

int HilosDeLaMaquina()
{
    if (const char* e = std::getenv("VELTRANO_THREADS")) {
        const int n = std::atoi(e);
        if (n >= 1)
            return std::min(n, 256);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 256u));
}

std::atomic<int> g_pedidos{0}; // 0 = the machine's count

void Pausa()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Workers spin a little after a loop (charts run several loops within a
// millisecond, and waking a sleeping thread costs far more than that) and
// then sleep. A loop is published as one word, its number in the high bits
// and the places still open to workers in the low ones: a worker joins by
// taking a place of the loop number it saw, so a worker late for one loop
// can never join the next one before it is fully set up.
class Pool
{
public:
    static Pool& Instancia()
    {
        static Pool* p = new Pool; // never destroyed: workers may still sleep at exit
        return *p;
    }

    void Corre(std::size_t bloques, std::size_t total,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& cuerpo, int hilos)
    {
        AseguraTrabajadores(hilos - 1);
        cuerpo_ = &cuerpo;
        total_ = total;
        bloques_ = bloques;
        siguiente_.store(0, std::memory_order_relaxed);
        hechos_.store(0, std::memory_order_relaxed);
        error_ = nullptr;
        const std::uint64_t plazas = std::min<std::uint64_t>(std::uint64_t(hilos - 1), bloques - 1);
        ++numero_;
        {
            std::lock_guard<std::mutex> lk(m_);
            estado_.store((numero_ << 16) | plazas, std::memory_order_seq_cst);
        }
        despierta_.notify_all();
        Trabaja();
        for (int vueltas = 0; hechos_.load(std::memory_order_acquire) < bloques_; ++vueltas)
            vueltas < 4096 ? Pausa() : std::this_thread::yield();
        // Close the loop, then let every worker that got in leave it before
        // its body and counters can change.
        estado_.store(numero_ << 16, std::memory_order_seq_cst);
        while (dentro_.load(std::memory_order_seq_cst) != 0)
            Pausa();
        cuerpo_ = nullptr;
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void AseguraTrabajadores(int n)
    {
        for (; trabajadores_ < n; ++trabajadores_)
            std::thread([this] { Bucle(); }).detach();
    }

    void Bucle()
    {
        t_enBloque = true;
        std::uint64_t vista = 0;
        for (;;) {
            std::uint64_t e = estado_.load(std::memory_order_acquire);
            const auto inicio = std::chrono::steady_clock::now();
            for (int vueltas = 1; (e >> 16) == vista; ++vueltas) {
                Pausa();
                if (vueltas % 64 == 0 && std::chrono::steady_clock::now() - inicio > std::chrono::microseconds(200)) {
                    std::unique_lock<std::mutex> lk(m_);
                    despierta_.wait(lk, [&] { return (estado_.load(std::memory_order_seq_cst) >> 16) != vista; });
                }
                e = estado_.load(std::memory_order_acquire);
            }
            vista = e >> 16;
            dentro_.fetch_add(1, std::memory_order_seq_cst);
            bool dentro = false;
            while ((e >> 16) == vista && (e & 0xffff) != 0)
                if (estado_.compare_exchange_weak(e, e - 1, std::memory_order_seq_cst)) {
                    dentro = true;
                    break;
                }
            if (dentro)
                Trabaja();
            dentro_.fetch_sub(1, std::memory_order_seq_cst);
        }
    }

    void Trabaja()
    {
        const bool antes = t_enBloque;
        t_enBloque = true;
        for (;;) {
            const std::size_t b = siguiente_.fetch_add(1, std::memory_order_relaxed);
            if (b >= bloques_)
                break;
            const std::size_t desde = total_ * b / bloques_;
            const std::size_t hasta = total_ * (b + 1) / bloques_;
            try {
                (*cuerpo_)(b, desde, hasta);
            } catch (...) {
                std::lock_guard<std::mutex> lk(m_);
                if (!error_)
                    error_ = std::current_exception();
            }
            hechos_.fetch_add(1, std::memory_order_acq_rel);
        }
        t_enBloque = antes;
    }

    std::mutex m_;
    std::condition_variable despierta_;
    int trabajadores_ = 0;
    const std::function<void(std::size_t, std::size_t, std::size_t)>* cuerpo_ = nullptr;
    std::size_t total_ = 0, bloques_ = 0;
    std::atomic<std::size_t> siguiente_{0}, hechos_{0};
    std::atomic<int> dentro_{0};
    std::atomic<std::uint64_t> estado_{0};
    std::uint64_t numero_ = 0;
    std::exception_ptr error_;
};

std::mutex g_unLazo; // one loop at a time uses the pool

} // namespace

int HilosCalculo()
{
    static const int maquina = HilosDeLaMaquina();
    const int p = g_pedidos.load(std::memory_order_relaxed);
    return p >= 1 ? p : maquina;
}

void FijaHilosCalculo(int hilos)
{
    g_pedidos.store(std::max(0, std::min(hilos, 256)), std::memory_order_relaxed);
}

std::size_t BloquesPara(std::size_t total, std::size_t minimo)
{
    if (total == 0)
        return 0;
    const std::size_t porTamano = std::max<std::size_t>(1, total / std::max<std::size_t>(1, minimo));
    return std::min<std::size_t>(porTamano, std::size_t(HilosCalculo()));
}

void EnBloques(std::size_t total, std::size_t minimo,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& cuerpo)
{
    const std::size_t bloques = BloquesPara(total, minimo);
    if (bloques == 0)
        return;
    auto serie = [&] {
        for (std::size_t b = 0; b < bloques; ++b)
            cuerpo(b, total * b / bloques, total * (b + 1) / bloques);
    };
    if (bloques == 1 || t_enBloque) {
        serie();
        return;
    }
    std::unique_lock<std::mutex> lk(g_unLazo, std::try_to_lock);
    if (!lk.owns_lock()) {
        serie();
        return;
    }
    Pool::Instancia().Corre(bloques, total, cuerpo, HilosCalculo());
}

} // namespace vt
