// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/live_ops_catalog_payload.h"

#include <nlohmann/json.hpp>

namespace korvana {

namespace {

using nlohmann::json;

bool readString(const json& object, const char* key, std::string& out)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

bool readInteger(const json& object, const char* key, std::int64_t& out)
{
    auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return false;
        out = it->get<std::int64_t>();
        return true;
    }
    if (it->is_number_float()) {
        // A float that holds a whole number (1.0) reads as that integer; 1.5 does not.
        const double v = it->get<double>();
        if (v >= -9.2233720368547758e18 && v < 9.2233720368547758e18 && v == static_cast<double>(static_cast<std::int64_t>(v))) {
            out = static_cast<std::int64_t>(v);
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<LiveOpsCatalogPayload> decodeLiveOpsCatalogPayload(std::string_view text)
{
    const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!root.is_object())
        return std::nullopt;
    LiveOpsCatalogPayload payload;
    if (!readInteger(root, "schemaVersion", payload.schemaVersion) || !readString(root, "seasonTitle", payload.seasonTitle))
        return std::nullopt;
    auto drops = root.find("drops");
    if (drops == root.end() || !drops->is_array())
        return std::nullopt;
    payload.drops.reserve(drops->size());
    for (const json& item : *drops) {
        if (!item.is_object())
            return std::nullopt;
        LiveOpsFeaturedDrop drop;
        if (!readString(item, "id", drop.id) || !readString(item, "title", drop.title) ||
            !readString(item, "subtitle", drop.subtitle) || !readString(item, "badge", drop.badge) ||
            !readString(item, "presetKey", drop.presetKey) || !readString(item, "priceLabel", drop.priceLabel))
            return std::nullopt;
        payload.drops.push_back(std::move(drop));
    }
    return payload;
}

LiveOpsCatalogPayload builtInLiveOpsSeason()
{
    return LiveOpsCatalogPayload{
        1,
        "Winter Studio Collection",
        {
            {"drop_nordic_oak", "Nordic Fluted Oak & Warm Brass",
             "Studio finish pack for Sonvara Pro, Loftline Rooms & Cindera Kiln", "SEASON DROP", "nordic_oak",
             "Included in Studio Pass"},
            {"drop_dolby_midnight", "Midnight Atmos Acoustics", "Acoustic walnut slat & laser calibration suite", "NEW",
             "midnight_atmos", "Included in Studio Pass"},
            {"drop_festival_cyan", "Electric Horizon Lighting Cue", "Synchronized concert beam & volumetric haze rig",
             "TRENDING", "electric_horizon", "Free Seasonal Drop"},
        },
    };
}

}  // namespace korvana
