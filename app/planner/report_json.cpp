// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report_json.h"

namespace cinequill::planner {

namespace {

using korvana::JsonArray;
using korvana::JsonObject;
using korvana::JsonValue;

// An absent check is written as JSON null rather than left out, so each object keeps the same keys
// whether or not the check applies.
JsonValue optionalNumber(const std::optional<double>& value)
{
    return value ? JsonValue(*value) : JsonValue(nullptr);
}

// Copies the view into an owned std::string, so the JSON value holds its own text and does not
// depend on the storage behind the view.
std::string name(std::string_view text)
{
    return std::string(text);
}

JsonObject seatJson(const SeatReport& seat)
{
    // Each seat's speaker entry carries only the role, the angles, the distance, clear and ok;
    // inRange, behindScreen and blockedBy from SeatSpeakerReport are not written here.
    JsonArray speakers;
    for (const auto& s : seat.speakers)
        speakers.emplace_back(JsonObject{{"role", name(roleName(s.role))},
                                         {"azimuthDeg", s.azimuthDeg},
                                         {"elevationDeg", s.elevationDeg},
                                         {"distanceM", s.distanceM},
                                         {"clear", s.clear},
                                         {"ok", s.ok}});
    // beamClearanceM is written as an object for every seat, and only its members go null where
    // the head is not under the beam, unlike the sightline, which is null as a whole in row 1.
    return {{"row", seat.row},
            {"seat", seat.seat},
            {"xM", seat.xM},
            {"yM", seat.yM},
            {"eyeZM", seat.eyeZM},
            {"viewingAngleDeg", seat.viewingAngleDeg},
            {"thx", seat.thx},
            {"smpte", seat.smpte},
            {"topElevationDeg", seat.topElevationDeg},
            {"topElevationOk", seat.topElevationOk},
            // Nobody sits in front of the first row: the whole clearance is null there.
            {"sightlineClearanceM",
             seat.row == 1 ? JsonValue(nullptr)
                           : JsonValue(JsonObject{{"upright", optionalNumber(seat.sightlineClearanceM.upright)},
                                                  {"reclined", optionalNumber(seat.sightlineClearanceM.reclined)}})},
            {"beamClearanceM",
             JsonObject{{"upright", optionalNumber(seat.beamClearanceM.upright)},
                        {"reclined", optionalNumber(seat.beamClearanceM.reclined)},
                        {"standing", optionalNumber(seat.beamClearanceM.standing)}}},
            {"speakers", std::move(speakers)}};
}

}  // namespace

// Builds one JSON array per report vector, keeping that vector's order (seats row-major, speakers
// in role order, modes ascending), then assembles the top-level object; the key order in the
// written bytes comes from the canonical writer, not from the order of this initializer.
JsonValue reportToJson(const PlanReport& report)
{
    // A short alias for the projector block, used only in the "projector" object below.
    const auto& p = report.projector;
    JsonArray rows;
    for (const auto& row : report.rows)
        rows.emplace_back(
            JsonObject{{"row", row.row}, {"riserM", row.riserM}, {"riserNeededM", optionalNumber(row.riserNeededM)}});
    JsonArray seats;
    for (const auto& seat : report.seats)
        seats.emplace_back(seatJson(seat));
    JsonArray speakers;
    for (const auto& s : report.speakers)
        speakers.emplace_back(JsonObject{{"role", name(roleName(s.role))},
                                         {"xM", s.xM},
                                         {"yM", s.yM},
                                         {"zM", s.zM},
                                         {"amplifierW", s.amplifierW}});
    JsonArray modes;
    for (const auto& m : report.roomModes)
        modes.emplace_back(JsonObject{{"nL", m.nL},
                                      {"nW", m.nW},
                                      {"nH", m.nH},
                                      {"frequencyHz", m.frequencyHz},
                                      {"kind", name(modeKindName(m.kind))}});
    JsonArray reflections;
    for (const auto& r : report.reflections)
        reflections.emplace_back(JsonObject{{"role", name(roleName(r.role))},
                                            {"surface", name(surfaceName(r.surface))},
                                            {"xM", r.point.x},
                                            {"yM", r.point.y},
                                            {"zM", r.point.z},
                                            {"delayMs", r.delayMs}});
    // The arrays are moved into the object because they are not used again after this point.
    return JsonObject{
        {"screen", JsonObject{{"widthM", report.screen.widthM},
                              {"heightM", report.screen.heightM},
                              {"bottomM", report.screen.bottomM},
                              {"topM", report.screen.topM}}},
        {"projector", JsonObject{{"throwDistanceM", p.throwDistanceM},
                                 {"fitsInRoom", p.fitsInRoom},
                                 {"lensShiftPct", p.lensShiftPct},
                                 {"lensShiftOk", p.lensShiftOk},
                                 {"brightnessFL", p.brightnessFL},
                                 {"brightnessNits", p.brightnessNits},
                                 {"brightnessOk", p.brightnessOk}}},
        {"rows", std::move(rows)},
        {"seats", std::move(seats)},
        {"speakers", std::move(speakers)},
        {"roomModes", std::move(modes)},
        {"schroederHz", report.schroederHz},
        {"reflections", std::move(reflections)},
    };
}

// The JsonValue tree is built in full first and then handed to writeCanonicalJson, whose optional
// result is returned unchanged.
std::optional<std::string> writeReportJson(const PlanReport& report)
{
    return korvana::writeCanonicalJson(reportToJson(report));
}

}  // namespace cinequill::planner
