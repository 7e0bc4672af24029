// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzzes the blueprint reader: arbitrary bytes either fail to read or give a document that
// writes, reads back equal and writes the identical bytes again.
#include "blueprint/korvana_3d_blueprint.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto blueprint = korvana::blueprintFromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!blueprint)
        return 0;
    const auto json = korvana::blueprintToJSON(*blueprint);
    if (!json)
        std::abort();
    const auto again = korvana::blueprintFromJSON(*json);
    if (!again || !(*again == *blueprint) || korvana::blueprintToJSON(*again) != json)
        std::abort();
    return 0;
}
