// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass_json.h"

#include "planner/report_json.h"

#include <variant>

namespace cinequill::planner {

namespace {

using korvana::JsonArray;
using korvana::JsonObject;
using korvana::JsonValue;

JsonArray numbers(const std::vector<double>& values)
{
    // Copies each value in order. kBassSilenceDb's -300 is finite, so silent levels are written
    // like any other.
    return JsonArray(values.begin(), values.end());
}

JsonArray subwoofersJson(const std::vector<PlanSubwoofer>& subs)
{
    JsonArray out;
    for (const auto& sub : subs)
        out.emplace_back(subwooferJson(sub));
    return out;
}

}  // namespace

JsonObject subwooferJson(const PlanSubwoofer& sub)
{
    // Each PlanSubwoofer field used here becomes a key of the same name, in both the
    // configurations and the suggestions.
    return {{"xM", sub.xM},         {"yM", sub.yM},           {"zM", sub.zM},
            {"gainDb", sub.gainDb}, {"delayMs", sub.delayMs}, {"polarity", sub.polarity}};
}

JsonValue bassToJson(const std::optional<BassReport>& bass)
{
    // A missing bass becomes JSON null rather than an omitted key.
    if (!bass)
        return nullptr;
    JsonArray seats;
    for (const auto& seat : bass->seats)
        seats.emplace_back(JsonObject{{"row", seat.row}, {"seat", seat.seat}, {"levelsDb", numbers(seat.levelsDb)}});
    JsonArray configurations;
    for (const auto& c : bass->configurations)
        configurations.emplace_back(JsonObject{{"name", c.name},
                                               {"subwoofers", subwoofersJson(c.subwoofers)},
                                               {"spatialStdDb", c.figures.spatialStdDb},
                                               {"maxMinusMinDb", c.figures.maxMinusMinDb},
                                               {"meanLevelDb", c.figures.meanLevelDb},
                                               {"mlpDeviationDb", c.figures.mlpDeviationDb}});
    JsonArray suggestions;
    for (const auto& s : bass->suggestions)
        suggestions.emplace_back(JsonObject{{"count", s.subwoofers.size()},
                                            {"subwoofers", subwoofersJson(s.subwoofers)},
                                            {"spatialStdDb", s.figures.spatialStdDb},
                                            {"maxMinusMinDb", s.figures.maxMinusMinDb},
                                            {"meanLevelDb", s.figures.meanLevelDb}});
    const auto& f = bass->figures;
    return JsonObject{{"frequenciesHz", numbers(bass->frequenciesHz)},
                      {"seats", std::move(seats)},
                      {"mlpLevelsDb", numbers(bass->mlpLevelsDb)},
                      {"spatialStdDb", f.spatialStdDb},
                      {"maxMinusMinDb", f.maxMinusMinDb},
                      {"meanLevelDb", f.meanLevelDb},
                      {"mlpDeviationDb", f.mlpDeviationDb},
                      {"configurations", std::move(configurations)},
                      {"suggestions", std::move(suggestions)}};
}

std::optional<std::string> writeReportJson(const PlanReport& report, const std::optional<BassReport>& bass)
{
    JsonValue doc = reportToJson(report);
    // std::get throws std::bad_variant_access if the report's JSON is not an object. The object is
    // copied out so the bass key can be added.
    auto object = std::get<JsonObject>(doc.storage());
    // Assigning replaces any bass key reportToJson may already have written.
    object["bass"] = bassToJson(bass);
    // writeCanonicalJson yields nothing when a number is not finite, and that result is returned
    // as it is.
    return korvana::writeCanonicalJson(object);
}

}  // namespace cinequill::planner
