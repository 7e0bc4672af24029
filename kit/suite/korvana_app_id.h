// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaAppID: the fixed list of the suite's 24 products, in declared order, each with its
// bundle identifier (the raw value, also its JSON form), display name, 10-digit store
// identifier, symbol name and tagline. This application is `sonvaraPro`, ordinal 18.
//
//   korvana::rawValue(KorvanaAppID::sonvaraPro) == "com.korvana.sonvarapro"
//   korvana::appIDFromRawValue("com.korvana.sonvarapro") == KorvanaAppID::sonvaraPro
//   korvana::appStoreURL(KorvanaAppID::sonvaraPro) == "https://apps.korvana.studio/app/id6474031180"
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

enum class KorvanaAppID {
    auroraForge,
    giftoraStudio,
    ventaliaLab,
    horlogeCraft,
    stellaraOrbit,
    quotaplatePress,
    dominaraTable,
    millwrightCNC,
    aquaverdeTank,
    fairwayForge,
    bastionArena,
    loftlineRooms,
    cargoraFleet,
    cablewrightPro,
    floodgateSim,
    steerwellGarage,
    balancioScales,
    sagspanBridge,
    sonvaraPro,
    lumenvaleSky,
    shardcraftFX,
    matchpointArena,
    cinderaKiln,
    velatrixSail,
};

struct KorvanaAppInfo {
    KorvanaAppID app;
    std::string_view rawValue;
    std::string_view displayName;
    std::string_view appleAppID;
    std::string_view iconSymbol;
    std::string_view shortTagline;
};

// In declared order: kKorvanaApps[i].app has ordinal i.
inline constexpr std::array<KorvanaAppInfo, 24> kKorvanaApps{{
    {KorvanaAppID::auroraForge, "com.korvana.auroraforge", "Aurora Forge", "6474031005", "sparkles", "Holiday Light Show Designer in 3D"},
    {KorvanaAppID::giftoraStudio, "com.korvana.giftorastudio", "Giftora Studio", "6474031012", "gift.fill", "Gift Tree Room Stylist"},
    {KorvanaAppID::ventaliaLab, "com.korvana.ventalialab", "Ventalia Lab", "6474031029", "wind", "Wind Tunnel Rig Simulator"},
    {KorvanaAppID::horlogeCraft, "com.korvana.horlogecraft", "Horloge Craft", "6474031036", "clock.fill", "Watch Calibre Assembly Bench"},
    {KorvanaAppID::stellaraOrbit, "com.korvana.stellaraorbit", "Stellara Orbit", "6474031043", "sparkle", "Star System Orbit Builder"},
    {KorvanaAppID::quotaplatePress, "com.korvana.quotaplatepress", "Quotaplate Press", "6474031050", "printer.fill", "3D-Printed Quote Plate Studio"},
    {KorvanaAppID::dominaraTable, "com.korvana.dominaratable", "Dominara Table", "6474031067", "square.grid.3x3.fill", "Domino Chain Reaction Table"},
    {KorvanaAppID::millwrightCNC, "com.korvana.millwrightcnc", "Millwright CNC", "6474031074", "gearshape.2.fill", "CNC Workshop Toolpath Planner"},
    {KorvanaAppID::aquaverdeTank, "com.korvana.aquaverdetank", "Aquaverde Tank", "6474031081", "drop.fill", "Aquascape Tank Designer"},
    {KorvanaAppID::fairwayForge, "com.korvana.fairwayforge", "Fairway Forge", "6474031098", "flag.fill", "Golf Hole Course Architect"},
    {KorvanaAppID::bastionArena, "com.korvana.bastionarena", "Bastion Arena", "6474031104", "shield.lefthalf.filled", "Tower Defense Arena Builder"},
    {KorvanaAppID::loftlineRooms, "com.korvana.loftlinerooms", "Loftline Rooms", "6474031111", "house.fill", "Room Layout & Furniture Planner"},
    {KorvanaAppID::cargoraFleet, "com.korvana.cargorafleet", "Cargora Fleet", "6474031128", "shippingbox.fill", "Shared Cargo Loading Puzzles"},
    {KorvanaAppID::cablewrightPro, "com.korvana.cablewrightpro", "Cablewright Pro", "6474031135", "cable.connector", "Cable Run & Rack Planner"},
    {KorvanaAppID::floodgateSim, "com.korvana.floodgatesim", "Floodgate Sim", "6474031142", "water.waves", "Flood Barrier Simulation Lab"},
    {KorvanaAppID::steerwellGarage, "com.korvana.steerwellgarage", "Steerwell Garage", "6474031159", "steeringwheel", "Steering Geometry Garage"},
    {KorvanaAppID::balancioScales, "com.korvana.balancioscales", "Balancio Scales", "6474031166", "scalemass.fill", "Balance Scale Physics Puzzles"},
    {KorvanaAppID::sagspanBridge, "com.korvana.sagspanbridge", "Sagspan Bridge", "6474031173", "building.columns.fill", "Load Sag Bridge Builder"},
    {KorvanaAppID::sonvaraPro, "com.korvana.sonvarapro", "Sonvara Pro", "6474031180", "hifispeaker.2.fill", "3D Room Acoustics & Bass-Trap CAD Studio"},
    {KorvanaAppID::lumenvaleSky, "com.korvana.lumenvalesky", "Lumenvale Sky", "6474031197", "sun.horizon.fill", "Filmic Sky Lighting Studio"},
    {KorvanaAppID::shardcraftFX, "com.korvana.shardcraftfx", "Shardcraft FX", "6474031203", "burst.fill", "Voronoi Fracture Effects Lab"},
    {KorvanaAppID::matchpointArena, "com.korvana.matchpointarena", "Matchpoint Arena", "6474031210", "person.2.fill", "Peer-to-Peer Match Sandbox"},
    {KorvanaAppID::cinderaKiln, "com.korvana.cinderakiln", "Cindera Kiln", "6474031227", "flame.fill", "Ceramic Kiln & Glaze Studio"},
    {KorvanaAppID::velatrixSail, "com.korvana.velatrixsail", "Velatrix Sail", "6474031234", "sailboat.fill", "Sailboat Rigging Simulator"},
}};

// The app store's web host is a setting ("com.korvana.settings.app_store_host" in the local
// defaults store); this is its compiled default.
inline constexpr std::string_view kDefaultAppStoreHost = "apps.korvana.studio";

const KorvanaAppInfo& appInfo(KorvanaAppID app);
std::string_view rawValue(KorvanaAppID app);
std::string_view displayName(KorvanaAppID app);
std::string_view appleAppID(KorvanaAppID app);
std::string_view iconSymbol(KorvanaAppID app);
std::string_view shortTagline(KorvanaAppID app);
// "https://" + host + "/app/id" + appleAppID
std::string appStoreURL(KorvanaAppID app, std::string_view host = kDefaultAppStoreHost);
// Exact, case-sensitive match of one of the 24 raw values.
std::optional<KorvanaAppID> appIDFromRawValue(std::string_view raw);
// All 24 cases in declared order.
const std::array<KorvanaAppID, 24>& allKorvanaAppIDs();

}  // namespace korvana
