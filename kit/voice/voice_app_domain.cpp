// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/voice_app_domain.h"

#include "core/raw_value_table.h"

namespace korvana {

namespace {

using SV = std::string_view;

struct DomainRow {
    VoiceAppDomain domain;
    SV rawValue;
    std::span<const SV> quickCommands;
    std::span<const VoiceIntent> intents;
    SV prompt;
};

// Each domain's quick commands resolve, in order, to its intents in order: the table test checks
// that no quick command is caught by an earlier intent.

// verdanest: garden and landscape planner
constexpr SV kVerdanestQuick[] = {"Plant hedge row", "Water the beds", "Show sun path"};
constexpr SV kVerdanestK1[] = {"plant", "hedge", "tree"};
constexpr SV kVerdanestK2[] = {"water", "irrigat", "sprinkler"};
constexpr SV kVerdanestK3[] = {"sun", "shade", "shadow"};
constexpr VoiceIntent kVerdanestIntents[] = {
    {kVerdanestK1, "place_planting", "plantings", "Placing a native hedge row along the garden border."},
    {kVerdanestK2, "run_irrigation", "irrigation", "Running the drip irrigation preview across every bed."},
    {kVerdanestK3, "toggle_sun_path", "sunPath", "Tracing today's sun path to reveal afternoon shade."},
};

// forgehaven: blacksmith workshop
constexpr SV kForgehavenQuick[] = {"Fire up the forge", "Quench the blade", "Sharpen edge"};
constexpr SV kForgehavenK1[] = {"forge", "fire", "heat"};
constexpr SV kForgehavenK2[] = {"quench", "cool", "oil"};
constexpr SV kForgehavenK3[] = {"sharpen", "grind", "hone"};
constexpr VoiceIntent kForgehavenIntents[] = {
    {kForgehavenK1, "heat_forge", "forgeHeat", "Bringing the forge up to welding heat."},
    {kForgehavenK2, "quench_blade", "quench", "Quenching the blade in warm oil for a hard edge."},
    {kForgehavenK3, "sharpen_edge", "edgeBevel", "Grinding a thirty-degree bevel on the cutting edge."},
};

// brickloom: brick model builder
constexpr SV kBrickloomQuick[] = {"Add a brick layer", "Snap to grid", "Count the pieces", "Rotate model"};
constexpr SV kBrickloomK1[] = {"brick", "layer", "stack"};
constexpr SV kBrickloomK2[] = {"snap", "grid", "align"};
constexpr SV kBrickloomK3[] = {"count", "piece", "inventory"};
constexpr SV kBrickloomK4[] = {"rotate", "turn", "spin"};
constexpr VoiceIntent kBrickloomIntents[] = {
    {kBrickloomK1, "add_brick_layer", "brickLayer", "Stacking a new brick layer on the build plate."},
    {kBrickloomK2, "toggle_grid_snap", "gridSnap", "Snapping every piece to the stud grid."},
    {kBrickloomK3, "count_pieces", "partsList", "Counting pieces for the parts list."},
    {kBrickloomK4, "rotate_model", "turntable", "Rotating the model a quarter turn on the turntable."},
};

// tidecraft: pools and water features
constexpr SV kTidecraftQuick[] = {"Fill the pool", "Drain water", "Add wave jets"};
constexpr SV kTidecraftK1[] = {"fill", "pool", "flood"};
constexpr SV kTidecraftK2[] = {"drain", "empty", "pump"};
constexpr SV kTidecraftK3[] = {"wave", "jet", "current"};
constexpr VoiceIntent kTidecraftIntents[] = {
    {kTidecraftK1, "fill_pool", "waterLevel", "Filling the pool to the skimmer line."},
    {kTidecraftK2, "drain_pool", "drain", "Draining the basin through the main pump."},
    {kTidecraftK3, "toggle_wave_jets", "waveJets", "Starting the counter-current wave jets."},
};

// skyvane: drone survey planner
constexpr SV kSkyvaneQuick[] = {"Take off", "Plan survey route", "Return home", "Check battery"};
constexpr SV kSkyvaneK1[] = {"take off", "launch", "lift"};
constexpr SV kSkyvaneK2[] = {"route", "survey", "waypoint"};
constexpr SV kSkyvaneK3[] = {"return", "home", "land"};
constexpr SV kSkyvaneK4[] = {"battery", "charge", "power"};
constexpr VoiceIntent kSkyvaneIntents[] = {
    {kSkyvaneK1, "launch_drone", "flightState", "Lifting off to a hover at ten metres."},
    {kSkyvaneK2, "plan_route", "surveyRoute", "Laying a lawnmower survey route over the site."},
    {kSkyvaneK3, "return_home", "homePoint", "Returning to the home point for a gentle landing."},
    {kSkyvaneK4, "check_battery", "batteryLevel", "Checking battery reserve for the remaining route."},
};

// hearthline: kitchen planner
constexpr SV kHearthlineQuick[] = {"Open the oven", "Light the hob", "Vent the hood"};
constexpr SV kHearthlineK1[] = {"oven", "bake", "roast"};
constexpr SV kHearthlineK2[] = {"hob", "burner", "flame"};
constexpr SV kHearthlineK3[] = {"vent", "hood", "extract"};
constexpr VoiceIntent kHearthlineIntents[] = {
    {kHearthlineK1, "open_oven", "ovenDoor", "Opening the wall oven to check door clearance."},
    {kHearthlineK2, "light_hob", "hobBurners", "Lighting the induction hob zones."},
    {kHearthlineK3, "toggle_extractor", "extractorHood", "Running the extractor hood at full draw."},
};

// luminaire: lighting designer
constexpr SV kLuminaireQuick[] = {"Warm white scene", "Dim to ten percent", "All lights off"};
constexpr SV kLuminaireK1[] = {"warm", "cool", "white"};
constexpr SV kLuminaireK2[] = {"dim", "bright", "percent"};
constexpr SV kLuminaireK3[] = {"off", "switch", "circuit"};
constexpr VoiceIntent kLuminaireIntents[] = {
    {kLuminaireK1, "set_color_temperature", "colorTemperature", "Setting the scene to a warm 2700 kelvin white."},
    {kLuminaireK2, "set_dimmer", "dimmerLevel", "Dimming the fixtures to ten percent output."},
    {kLuminaireK3, "toggle_power", "circuitPower", "Toggling every lighting circuit at the panel."},
};

// stratoscape: terrain sculptor
constexpr SV kStratoscapeQuick[] = {"Raise the ridge", "Carve a river", "Erode slopes", "Plant forest"};
constexpr SV kStratoscapeK1[] = {"raise", "ridge", "mountain"};
constexpr SV kStratoscapeK2[] = {"river", "carve", "channel"};
constexpr SV kStratoscapeK3[] = {"erode", "erosion", "weather"};
constexpr SV kStratoscapeK4[] = {"forest", "tree", "vegetat"};
constexpr VoiceIntent kStratoscapeIntents[] = {
    {kStratoscapeK1, "raise_terrain", "ridgeHeight", "Raising the ridge line by twenty metres."},
    {kStratoscapeK2, "carve_river", "riverChannel", "Carving a river channel down the valley floor."},
    {kStratoscapeK3, "run_erosion", "erosionPasses", "Running fifty hydraulic erosion passes."},
    {kStratoscapeK4, "scatter_forest", "forestDensity", "Scattering mixed forest across the lower slopes."},
};

// gearwright: garage and car workshop
constexpr SV kGearwrightQuick[] = {"Lift the car", "Rotate the tyres", "Open garage door"};
constexpr SV kGearwrightK1[] = {"lift", "jack", "raise"};
constexpr SV kGearwrightK2[] = {"tyre", "tire", "wheel"};
constexpr SV kGearwrightK3[] = {"door", "garage", "open"};
constexpr VoiceIntent kGearwrightIntents[] = {
    {kGearwrightK1, "raise_lift", "liftHeight", "Raising the two-post lift to working height."},
    {kGearwrightK2, "rotate_tyres", "tyreRotation", "Rotating tyres front to back for even wear."},
    {kGearwrightK3, "toggle_garage_door", "garageDoor", "Running the sectional garage door."},
};

// atelion: gallery and art studio
constexpr SV kAtelionQuick[] = {"Hang the canvas", "Spotlight artwork", "Measure wall"};
constexpr SV kAtelionK1[] = {"hang", "canvas", "frame"};
constexpr SV kAtelionK2[] = {"spot", "light", "glare"};
constexpr SV kAtelionK3[] = {"measure", "wall", "spacing"};
constexpr VoiceIntent kAtelionIntents[] = {
    {kAtelionK1, "hang_canvas", "canvasPlacement", "Hanging the canvas at a museum eye line of 145 centimetres."},
    {kAtelionK2, "aim_spotlights", "spotlights", "Aiming gallery spots at thirty degrees to avoid glare."},
    {kAtelionK3, "measure_wall", "wallSpacing", "Measuring even spacing across the feature wall."},
};

// cargobay: shared cargo and logistics
constexpr SV kCargobayQuick[] = {"Load the pallet", "Balance the hold", "Strap cargo", "Check weight"};
constexpr SV kCargobayK1[] = {"load", "pallet", "stow"};
constexpr SV kCargobayK2[] = {"balance", "trim", "centre"};
constexpr SV kCargobayK3[] = {"strap", "lash", "secure"};
constexpr SV kCargobayK4[] = {"weight", "scale", "mass"};
constexpr VoiceIntent kCargobayIntents[] = {
    {kCargobayK1, "load_pallet", "palletSlot", "Loading the next pallet into the forward slot."},
    {kCargobayK2, "balance_hold", "centreOfGravity", "Shifting cargo to centre the hold's gravity."},
    {kCargobayK3, "secure_cargo", "lashing", "Lashing every load with ratchet straps."},
    {kCargobayK4, "check_weight", "grossWeight", "Weighing the hold against the rated payload."},
};

// rigsmith: stage rigging and cabling
constexpr SV kRigsmithQuick[] = {"Fly the truss", "Run cable", "Focus movers"};
constexpr SV kRigsmithK1[] = {"truss", "fly", "hoist"};
constexpr SV kRigsmithK2[] = {"cable", "run", "snake"};
constexpr SV kRigsmithK3[] = {"focus", "mover", "beam"};
constexpr VoiceIntent kRigsmithIntents[] = {
    {kRigsmithK1, "fly_truss", "trussHeight", "Flying the main truss to trim height."},
    {kRigsmithK2, "route_cables", "cableRuns", "Routing the cable snake along the upstage edge."},
    {kRigsmithK3, "focus_movers", "moverFocus", "Focusing moving heads on the downstage centre mark."},
};

// floodplain: flood and drainage simulation
constexpr SV kFloodplainQuick[] = {"Raise water level", "Build levee", "Open floodgates"};
constexpr SV kFloodplainK1[] = {"water", "rise", "raise"};
constexpr SV kFloodplainK2[] = {"levee", "wall", "sandbag"};
constexpr SV kFloodplainK3[] = {"gate", "spill", "release"};
constexpr VoiceIntent kFloodplainIntents[] = {
    {kFloodplainK1, "raise_water", "waterLevel", "Raising the river stage by half a metre."},
    {kFloodplainK2, "build_levee", "leveeHeight", "Building a sandbag levee along the bank."},
    {kFloodplainK3, "open_floodgates", "floodgates", "Opening the floodgates to release the surge."},
};

// balancework: scales and load balancing
constexpr SV kBalanceworkQuick[] = {"Add a weight", "Tare the scale", "Level the beam"};
constexpr SV kBalanceworkK1[] = {"add", "weight", "mass"};
constexpr SV kBalanceworkK2[] = {"tare", "zero", "reset"};
constexpr SV kBalanceworkK3[] = {"level", "beam", "balance"};
constexpr VoiceIntent kBalanceworkIntents[] = {
    {kBalanceworkK1, "add_weight", "counterweight", "Adding a one-kilogram weight to the left pan."},
    {kBalanceworkK2, "tare_scale", "tare", "Taring the scale back to zero."},
    {kBalanceworkK3, "level_beam", "beamAngle", "Levelling the beam to a true horizontal."},
};

// trailhaul: towing and steering
constexpr SV kTrailhaulQuick[] = {"Hitch the trailer", "Reverse into bay", "Check mirrors"};
constexpr SV kTrailhaulK1[] = {"hitch", "trailer", "couple"};
constexpr SV kTrailhaulK2[] = {"reverse", "back", "bay"};
constexpr SV kTrailhaulK3[] = {"mirror", "blind", "check"};
constexpr VoiceIntent kTrailhaulIntents[] = {
    {kTrailhaulK1, "hitch_trailer", "hitch", "Coupling the trailer to the tow hitch."},
    {kTrailhaulK2, "reverse_into_bay", "reversePath", "Reversing the rig into the loading bay."},
    {kTrailhaulK3, "check_mirrors", "mirrorView", "Sweeping both mirrors for blind spots."},
};

// vaultline: wardrobe and storage planner
constexpr SV kVaultlineQuick[] = {"Add shelf", "Open drawers", "Fit hanging rail"};
constexpr SV kVaultlineK1[] = {"shelf", "shelves", "board"};
constexpr SV kVaultlineK2[] = {"drawer", "pull", "slide"};
constexpr SV kVaultlineK3[] = {"rail", "hang", "rod"};
constexpr VoiceIntent kVaultlineIntents[] = {
    {kVaultlineK1, "add_shelf", "shelfCount", "Adding an adjustable shelf at the next pin row."},
    {kVaultlineK2, "open_drawers", "drawerStack", "Opening the drawer stack to check swing room."},
    {kVaultlineK3, "fit_rail", "hangingRail", "Fitting a hanging rail at long-coat height."},
};

// cinequill: this application's home cinema
constexpr SV kCinequillQuick[] = {"Recline seats", "Blackout room lights", "Test Atmos heights", "Calibrate throw"};
constexpr SV kCinequillK1[] = {"recline", "seat", "chair"};
constexpr SV kCinequillK2[] = {"blackout", "light", "dim"};
constexpr SV kCinequillK3[] = {"atmos", "height", "speaker"};
constexpr SV kCinequillK4[] = {"throw", "projector", "calibrat"};
constexpr VoiceIntent kCinequillIntents[] = {
    {kCinequillK1, "toggle_recliners", "recliners",
     "Extending motorized theater recliners to check back-wall clearance."},
    {kCinequillK2, "toggle_blackout", "blackout", "Switching to cinema blackout mode to evaluate screen contrast."},
    {kCinequillK3, "toggle_atmos", "atmosBeams", "Displaying 7.1.4 Dolby Atmos ceiling elevation acoustic cones."},
    {kCinequillK4, "calibrate_throw", "throwRatio",
     "Optimizing 4K laser throw distance for reference forty-degree viewing angle."},
};

// sonvara: room acoustics
constexpr SV kSonvaraQuick[] = {"Place bass traps", "Measure reverb", "Add diffuser", "Show room modes"};
constexpr SV kSonvaraK1[] = {"bass", "trap", "corner"};
constexpr SV kSonvaraK2[] = {"reverb", "decay", "rt60"};
constexpr SV kSonvaraK3[] = {"diffus", "panel", "scatter"};
constexpr SV kSonvaraK4[] = {"mode", "standing", "resonan"};
constexpr VoiceIntent kSonvaraIntents[] = {
    {kSonvaraK1, "place_bass_traps", "bassTraps", "Placing floor-to-ceiling bass traps in all four corners."},
    {kSonvaraK2, "measure_reverb", "reverbTime", "Measuring RT60 decay across the octave bands."},
    {kSonvaraK3, "add_diffuser", "diffuserPanels", "Mounting a quadratic diffuser on the rear wall."},
    {kSonvaraK4, "show_room_modes", "roomModes", "Plotting axial room modes below two hundred hertz."},
};

// harborline: marina and waterfront
constexpr SV kHarborlineQuick[] = {"Dock the boat", "Raise the tide", "Light the pier"};
constexpr SV kHarborlineK1[] = {"dock", "moor", "berth"};
constexpr SV kHarborlineK2[] = {"tide", "tidal", "surge"};
constexpr SV kHarborlineK3[] = {"light", "lamp", "beacon"};
constexpr VoiceIntent kHarborlineIntents[] = {
    {kHarborlineK1, "dock_boat", "berth", "Mooring the boat at the nearest free berth."},
    {kHarborlineK2, "raise_tide", "tideLevel", "Raising the tide to the spring high-water mark."},
    {kHarborlineK3, "toggle_pier_lights", "pierLights", "Switching on the pier lamps and harbour beacon."},
};

constexpr DomainRow kDomains[kVoiceAppDomainCount] = {
    {VoiceAppDomain::verdanest, "verdanest", kVerdanestQuick, kVerdanestIntents,
     "Say plant hedge row, water the beds, or show sun path."},
    {VoiceAppDomain::forgehaven, "forgehaven", kForgehavenQuick, kForgehavenIntents,
     "Say fire up the forge, quench the blade, or sharpen edge."},
    {VoiceAppDomain::brickloom, "brickloom", kBrickloomQuick, kBrickloomIntents,
     "Say add a brick layer, snap to grid, count the pieces, or rotate model."},
    {VoiceAppDomain::tidecraft, "tidecraft", kTidecraftQuick, kTidecraftIntents,
     "Say fill the pool, drain water, or add wave jets."},
    {VoiceAppDomain::skyvane, "skyvane", kSkyvaneQuick, kSkyvaneIntents,
     "Say take off, plan survey route, return home, or check battery."},
    {VoiceAppDomain::hearthline, "hearthline", kHearthlineQuick, kHearthlineIntents,
     "Say open the oven, light the hob, or vent the hood."},
    {VoiceAppDomain::luminaire, "luminaire", kLuminaireQuick, kLuminaireIntents,
     "Say warm white scene, dim to ten percent, or all lights off."},
    {VoiceAppDomain::stratoscape, "stratoscape", kStratoscapeQuick, kStratoscapeIntents,
     "Say raise the ridge, carve a river, erode slopes, or plant forest."},
    {VoiceAppDomain::gearwright, "gearwright", kGearwrightQuick, kGearwrightIntents,
     "Say lift the car, rotate the tyres, or open garage door."},
    {VoiceAppDomain::atelion, "atelion", kAtelionQuick, kAtelionIntents,
     "Say hang the canvas, spotlight artwork, or measure wall."},
    {VoiceAppDomain::cargobay, "cargobay", kCargobayQuick, kCargobayIntents,
     "Say load the pallet, balance the hold, strap cargo, or check weight."},
    {VoiceAppDomain::rigsmith, "rigsmith", kRigsmithQuick, kRigsmithIntents,
     "Say fly the truss, run cable, or focus movers."},
    {VoiceAppDomain::floodplain, "floodplain", kFloodplainQuick, kFloodplainIntents,
     "Say raise water level, build levee, or open floodgates."},
    {VoiceAppDomain::balancework, "balancework", kBalanceworkQuick, kBalanceworkIntents,
     "Say add a weight, tare the scale, or level the beam."},
    {VoiceAppDomain::trailhaul, "trailhaul", kTrailhaulQuick, kTrailhaulIntents,
     "Say hitch the trailer, reverse into bay, or check mirrors."},
    {VoiceAppDomain::vaultline, "vaultline", kVaultlineQuick, kVaultlineIntents,
     "Say add shelf, open drawers, or fit hanging rail."},
    {VoiceAppDomain::cinequill, "cinequill", kCinequillQuick, kCinequillIntents,
     "Say recline seats, blackout room lights, test Atmos heights, or calibrate throw."},
    {VoiceAppDomain::sonvara, "sonvara", kSonvaraQuick, kSonvaraIntents,
     "Say place bass traps, measure reverb, add diffuser, or show room modes."},
    {VoiceAppDomain::harborline, "harborline", kHarborlineQuick, kHarborlineIntents,
     "Say dock the boat, raise the tide, or light the pier."},
};

const DomainRow& row(VoiceAppDomain domain)
{
    return kDomains[static_cast<std::size_t>(domain)];
}

}  // namespace

const std::array<VoiceAppDomain, kVoiceAppDomainCount>& allVoiceAppDomains()
{
    static const std::array<VoiceAppDomain, kVoiceAppDomainCount> all = [] {
        std::array<VoiceAppDomain, kVoiceAppDomainCount> a{};
        for (std::size_t i = 0; i < kVoiceAppDomainCount; ++i)
            a[i] = kDomains[i].domain;
        return a;
    }();
    return all;
}

std::string_view rawValue(VoiceAppDomain domain)
{
    return row(domain).rawValue;
}

std::optional<VoiceAppDomain> voiceAppDomainFromRawValue(std::string_view raw)
{
    return caseForRawValue(kDomains, raw, &DomainRow::domain);
}

std::span<const std::string_view> quickCommands(VoiceAppDomain domain)
{
    return row(domain).quickCommands;
}

std::span<const VoiceIntent> intentTable(VoiceAppDomain domain)
{
    return row(domain).intents;
}

std::string_view prompt(VoiceAppDomain domain)
{
    return row(domain).prompt;
}

}  // namespace korvana
