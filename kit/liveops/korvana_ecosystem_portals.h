// SPDX-License-Identifier: GPL-3.0-or-later
//
// The walk-in portals of the ecosystem hub: nine products of the suite, in display order, each
// with its preview page on the suite's web hub. Row 4 is Cinequill 3D itself.
//
//   auto rows = korvana::KorvanaEcosystemPortals::allDestinations("hub.example");
//   rows[4].webPreviewURL == "https://hub.example/app/cinequill3d"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct EcosystemPortalDestination {
    std::string id;
    std::string title;
    std::string doorwayPitch;
    std::string icon;
    std::string accentHex;
    std::string urlScheme;
    std::string webPreviewURL;

    bool operator==(const EcosystemPortalDestination&) const = default;
};

namespace KorvanaEcosystemPortals {
// The nine rows with preview pages on the given web hub host.
std::vector<EcosystemPortalDestination> allDestinations(std::string_view webHubHost);
}  // namespace KorvanaEcosystemPortals

}  // namespace korvana
