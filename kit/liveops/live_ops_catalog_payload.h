// SPDX-License-Identifier: GPL-3.0-or-later
//
// The live-ops catalog's records and their strict JSON reading: a season title and its featured
// content drops. Every listed key is required (in the payload and in each drop) and must have
// its JSON type; other keys are ignored.
//
//   auto payload = korvana::decodeLiveOpsCatalogPayload(R"({"schemaVersion":1,"seasonTitle":"Spring",
//                                                         "drops":[]})");
//   payload->seasonTitle == "Spring"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct LiveOpsFeaturedDrop {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string badge;
    std::string presetKey;
    std::string priceLabel;

    bool operator==(const LiveOpsFeaturedDrop&) const = default;
};

struct LiveOpsCatalogPayload {
    std::int64_t schemaVersion = 0;
    std::string seasonTitle;
    std::vector<LiveOpsFeaturedDrop> drops;

    bool operator==(const LiveOpsCatalogPayload&) const = default;
};

// Nothing for malformed JSON, a missing key, a key of the wrong type or a non-integral version.
std::optional<LiveOpsCatalogPayload> decodeLiveOpsCatalogPayload(std::string_view json);

// The season every process starts with, so the hub is never empty.
LiveOpsCatalogPayload builtInLiveOpsSeason();

}  // namespace korvana
