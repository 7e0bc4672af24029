// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the LZFSE decoder; whatever it accepts must survive a round trip
// through our encoder. Output is capped well inside the fuzzer's memory limit.
#include "reel/lzfse.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kLimit = 64 << 20;
    const auto decoded = korvana::lzfse::decode({data, size}, kLimit);
    if (decoded) {
        const auto again = korvana::lzfse::decode(korvana::lzfse::encode(*decoded), decoded->size());
        if (!again || *again != *decoded)
            std::abort();
    }
    return 0;
}
