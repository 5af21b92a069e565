// One fuzz program: the entry named by VT_FUZZ_TARGET under libFuzzer.
#include "fuzz/FuzzEntries.h"

#include <cstdio>
#include <cstdlib>

namespace {
vt::fuzz::Entry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    entry = vt::fuzz::FindTarget(VT_FUZZ_TARGET);
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry named %s\n", VT_FUZZ_TARGET);
        std::abort();
    }
    vt::fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return entry(data, size);
}
