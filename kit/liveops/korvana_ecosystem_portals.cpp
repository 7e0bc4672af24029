// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/korvana_ecosystem_portals.h"

#include <array>

namespace korvana {

namespace {

struct PortalRow {
    const char* id;
    const char* title;
    const char* doorwayPitch;
    const char* icon;
    const char* accentHex;
    const char* urlScheme;
    const char* slug;
};

constexpr std::array<PortalRow, 9> kPortals{{
    {"loftline", "Loftline Rooms", "Step into a sunlit loft and rearrange every piece", "house.fill", "#F97316",
     "loftlinerooms://open", "loftline-rooms"},
    {"aquaverde", "Aquaverde Tank", "Lean over the reef tank and aquascape the shallows", "drop.fill", "#14B8A6",
     "aquaverdetank://open", "aquaverde-tank"},
    {"steerwell", "Steerwell Garage", "Roll into the garage bay and align the front axle", "steeringwheel", "#EF4444",
     "steerwellgarage://open", "steerwell-garage"},
    {"lumenvale", "Lumenvale Sky", "Climb to the rooftop and grade a golden-hour sky", "sun.horizon.fill", "#F59E0B",
     "lumenvalesky://open", "lumenvale-sky"},
    {"cinequill", "Cinequill 3D", "Head downstairs to the 135\" 7.1.4 Dolby Atmos cinema", "tv.and.hifispeaker.fill",
     "#EAB308", "cinequill3d://open", "cinequill3d"},
    {"sonvara", "Sonvara Pro", "Tune bass traps and diffusers in the listening room", "hifispeaker.2.fill",
     "#0EA5E9", "sonvarapro://open", "sonvara-pro"},
    {"cargora", "Cargora Fleet", "Board the dockside crane and stack a shared load", "shippingbox.fill", "#22C55E",
     "cargorafleet://open", "cargora-fleet"},
    {"cindera", "Cindera Kiln", "Fire up the kiln and glaze a ceramic series", "flame.fill", "#F43F5E",
     "cinderakiln://open", "cindera-kiln"},
    {"harborglass", "Harborglass Atelier", "Walk the glassblowing floor and shape a lantern", "lightbulb.fill",
     "#A855F7", "harborglass://open", "harborglass-atelier"},
}};

}  // namespace

std::vector<EcosystemPortalDestination> KorvanaEcosystemPortals::allDestinations(std::string_view webHubHost)
{
    std::vector<EcosystemPortalDestination> rows;
    rows.reserve(kPortals.size());
    for (const auto& r : kPortals) {
        rows.push_back({r.id, r.title, r.doorwayPitch, r.icon, r.accentHex, r.urlScheme,
                        "https://" + std::string(webHubHost) + "/app/" + r.slug});
    }
    return rows;
}

}  // namespace korvana
