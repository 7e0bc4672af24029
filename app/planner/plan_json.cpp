// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/plan_json.h"

#include "core/canonical_json.h"
#include "core/json_read.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace cinequill::planner {

namespace {

using nlohmann::json;

// Reads members into a copy of the defaults and remembers the first fault; the caller hands the
// copy out only when there was none.
class Reader {
public:
    // The first fault as "key: why". Once it is set, every later fail is ignored, so the message
    // names the earliest bad key in reading order.
    std::optional<std::string> error;

    bool ok() const { return !error; }
    // Keeps only the first message. Later readers still run, but each returns early on !ok(), so
    // nothing after the first fault changes the result.
    void fail(const std::string& key, const std::string& why)
    {
        if (!error)
            error = key + ": " + why;
    }

    // The member as an object, or nothing when absent (a fault when it is something else).
    const json* section(const json& parent, const std::string& name, const std::string& key)
    {
        // An absent section gives null, which number and boolean treat as nothing to read, so
        // every field of that section keeps its default. A present non-object, such as {"room":5},
        // is a fault.
        const json* member = korvana::jsonMember(parent, name);
        if (member && !member->is_object()) {
            fail(key, "must be an object");
            return nullptr;
        }
        return member;
    }

    // Reads nothing when there is no object or an earlier fault exists, and leaves field at its
    // default when the member is absent. A value jsonAsFloat64 will not give is refused: a JSON
    // number gets "must be a finite number", anything else (string, true, null, array) "must be a
    // number".
    void number(const json* object, const std::string& prefix, const char* name, double& field)
    {
        if (!object || !ok())
            return;
        const json* member = korvana::jsonMember(*object, name);
        if (!member)
            return;
        const auto value = korvana::jsonAsFloat64(*member);
        if (!value) {
            fail(prefix + name, member->is_number() ? "must be a finite number" : "must be a number");
            return;
        }
        field = *value;
    }

    // Only JSON true or false is taken; 1 and "yes" are refused rather than converted.
    void boolean(const json* object, const std::string& prefix, const char* name, bool& field)
    {
        if (!object || !ok())
            return;
        const json* member = korvana::jsonMember(*object, name);
        if (!member)
            return;
        if (!member->is_boolean()) {
            fail(prefix + name, "must be true or false");
            return;
        }
        field = member->get<bool>();
    }

    void whole(const json* object, const std::string& prefix, const char* name, int& field)
    {
        // Starts from the current value so that an absent member leaves field unchanged. The !ok()
        // test below also catches a fault raised inside number.
        double value = field;
        number(object, prefix, name, value);
        if (!ok())
            return;
        // 3.0 passes as 3 and 2.5 is refused. The 1e9 bound keeps the cast below within the range
        // of a 32-bit int. Limits such as 1 to 4 rows are left to validatePlan.
        if (value != std::floor(value))
            fail(prefix + name, "must be a whole number");
        else if (std::abs(value) > 1e9)
            fail(prefix + name, "is out of range");
        else
            field = static_cast<int>(value);
    }
};

// Unlike other keys, each speaker must name a role and all three axes; nothing defaults. Whether
// the role belongs to the layout, or repeats an earlier one, is checked afterwards by
// validatePlan.
void readSpeakers(Reader& reader, const json& root, Plan& plan)
{
    const json* list = korvana::jsonMember(root, "speakers");
    if (!list)
        return;
    if (!list->is_array()) {
        reader.fail("speakers", "must be an array");
        return;
    }
    // number reports failure only through the reader, so the loop tests ok() before each item. A
    // speaker pushed after a failed axis is harmless, because a plan with an error is never
    // returned.
    for (std::size_t i = 0; i < list->size() && reader.ok(); ++i) {
        const std::string key = "speakers[" + std::to_string(i) + "]";
        const json& item = (*list)[i];
        if (!item.is_object()) {
            reader.fail(key, "must be an object");
            return;
        }
        PlanSpeaker speaker;
        const json* role = korvana::jsonMember(item, "role");
        if (!role || !role->is_string()) {
            reader.fail(key + ".role", role ? "must be a string" : "is missing");
            return;
        }
        const auto parsed = roleFromName(role->get<std::string>());
        if (!parsed) {
            reader.fail(key + ".role", "unknown role (FL C FR FWL FWR SL SR BL BR TFL TFR TML TMR TRL TRR)");
            return;
        }
        speaker.role = *parsed;
        // Checked before reading, so a missing axis is reported as "is missing" instead of
        // silently staying at 0.
        for (const char* axis : {"xM", "yM", "zM"}) {
            if (!korvana::jsonMember(item, axis)) {
                reader.fail(key + "." + axis, "is missing");
                return;
            }
        }
        reader.number(&item, key + ".", "xM", speaker.xM);
        reader.number(&item, key + ".", "yM", speaker.yM);
        reader.number(&item, key + ".", "zM", speaker.zM);
        plan.speakers.push_back(speaker);
    }
}

void readLayout(Reader& reader, const json& root, Plan& plan)
{
    const json* member = korvana::jsonMember(root, "speakerLayout");
    if (!member || !reader.ok())
        return;
    // A non-string such as 714 or null is turned into nullopt, so it gets the same message as an
    // unknown name like "7.2.4".
    const auto layout = member->is_string() ? layoutFromName(member->get<std::string>()) : std::nullopt;
    if (!layout) {
        reader.fail("speakerLayout", "must be one of 5.1 5.1.2 5.1.4 7.1 7.1.2 7.1.4 9.1.6");
        return;
    }
    plan.speakerLayout = *layout;
}

// Follows the parser through the document, so that where it stops, the key it was reading is
// known: a number too large for a double ends the parse without a value to look at.
class KeyPath : public nlohmann::json_sax<json> {
public:
    // Holds a path such as "seating.risersM[2]" for {"seating":{"risersM":[0,0.3,1e400]}}. The
    // outer object frame carries key seating, the inner one risersM, and the array frame has
    // counted two values.
    std::optional<std::string> overflowKey;  // set when the parse stopped at such a number
    std::string overflowToken;

    // Every finished scalar counts as one value of the enclosing array, if there is one.
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    // Each object or array opens a frame. A frame's key or index stays at the member being read
    // until that member's value is finished.
    bool start_object(std::size_t) override
    {
        m_frames.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& name) override
    {
        m_frames.back().key = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        m_frames.push_back({true, 0, {}});
        return true;
    }
    bool end_array() override { return close(); }
    // Records a path only when the outermost container is an object. Top-level "1e999" or
    // "[1e999]" therefore gets the generic message. Returning false stops the parse at the fault.
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override
    {
        // 406: a number that does not fit a double (1e999).
        if (error.id == 406 && !m_frames.empty() && !m_frames.front().array) {
            overflowKey = path();
            overflowToken = token;
        }
        return false;
    }

private:
    struct Frame {
        bool array;
        // Counts only finished values, so while the value at position i is being read this equals
        // i.
        std::size_t index;  // values read so far in an array
        std::string key;    // the member being read in an object
    };
    std::vector<Frame> m_frames;

    // A finished value advances the index of the array that holds it. Inside an object nothing
    // needs counting, because key already names the member.
    bool value()
    {
        if (!m_frames.empty() && m_frames.back().array)
            ++m_frames.back().index;
        return true;
    }
    bool close()
    {
        // A finished container is popped and then counted as one value of its parent. For example,
        // in [{…},{…}] the second object is read with its array's index at 1.
        m_frames.pop_back();
        return value();
    }
    std::string path() const
    {
        // Joins object keys with dots and writes array positions in brackets, as in
        // "speakers[1].yM".
        std::string out;
        for (const Frame& frame : m_frames) {
            if (frame.array) {
                out += "[" + std::to_string(frame.index) + "]";
            } else {
                if (!out.empty())
                    out += '.';
                out += frame.key;
            }
        }
        return out;
    }
};

// Why bytes that are not a plan's JSON were refused: the key of a number too large for a
// double, or that they are not JSON.
std::string notJsonReason(std::string_view bytes)
{
    // Runs only after parseJson has refused the bytes. This second pass exists solely to find the
    // key where an overflowing number stopped the parse.
    KeyPath path;
    json::sax_parse(bytes.begin(), bytes.end(), &path);
    if (path.overflowKey)
        return *path.overflowKey + ": must be a finite number, not " + path.overflowToken;
    return "the plan is not valid JSON";
}

// Axes are required as for speakers. gainDb, delayMs and polarity keep their defaults (0, 0, +1)
// when absent. The count limit and the gain and delay ranges are left to validatePlan.
void readSubwoofers(Reader& reader, const json& root, Plan& plan)
{
    const json* list = korvana::jsonMember(root, "subwoofers");
    if (!list)
        return;
    if (!list->is_array()) {
        reader.fail("subwoofers", "must be an array");
        return;
    }
    for (std::size_t i = 0; i < list->size() && reader.ok(); ++i) {
        const std::string key = "subwoofers[" + std::to_string(i) + "]";
        const json& item = (*list)[i];
        if (!item.is_object()) {
            reader.fail(key, "must be an object");
            return;
        }
        PlanSubwoofer sub;
        for (const char* axis : {"xM", "yM", "zM"}) {
            if (!korvana::jsonMember(item, axis)) {
                reader.fail(key + "." + axis, "is missing");
                return;
            }
        }
        reader.number(&item, key + ".", "xM", sub.xM);
        reader.number(&item, key + ".", "yM", sub.yM);
        reader.number(&item, key + ".", "zM", sub.zM);
        reader.number(&item, key + ".", "gainDb", sub.gainDb);
        reader.number(&item, key + ".", "delayMs", sub.delayMs);
        // Read as a double so that 0.5 or 2 earn "must be 1 or -1" rather than a whole-number
        // message. A string "-1" already fails in number.
        double polarity = sub.polarity;
        reader.number(&item, key + ".", "polarity", polarity);
        if (reader.ok() && polarity != 1 && polarity != -1)
            reader.fail(key + ".polarity", "must be 1 or -1");
        // Any value stored after a fault is never handed out, because the whole plan is refused.
        sub.polarity = polarity < 0 ? -1 : 1;
        plan.subwoofers.push_back(sub);
    }
}

// Builds a local list and assigns it only when every entry reads. A given list replaces the
// default {0, 0.3} entirely, and [] leaves no risers. Negative heights are refused later by
// validatePlan.
void readRisers(Reader& reader, const json* seating, Plan& plan)
{
    if (!seating || !reader.ok())
        return;
    const json* list = korvana::jsonMember(*seating, "risersM");
    if (!list)
        return;
    if (!list->is_array()) {
        reader.fail("seating.risersM", "must be an array");
        return;
    }
    std::vector<double> risers;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string key = "seating.risersM[" + std::to_string(i) + "]";
        const auto value = korvana::jsonAsFloat64((*list)[i]);
        if (!value) {
            reader.fail(key, (*list)[i].is_number() ? "must be a finite number" : "must be a number");
            return;
        }
        risers.push_back(*value);
    }
    plan.seating.risersM = std::move(risers);
}

}  // namespace

PlanReadResult readPlanJson(std::string_view bytes)
{
    // A document that is not JSON at all is refused before any key is read; notJsonReason only
    // words the message.
    const auto root = korvana::parseJson(bytes);
    if (!root)
        return {std::nullopt, notJsonReason(bytes)};
    if (!root->is_object())
        return {std::nullopt, "the plan must be a JSON object"};

    Reader r;
    Plan plan;
    // schemaVersion is optional, but when given it must equal kPlanSchemaVersion. 1.0 passes,
    // while 2 and "1" are refused.
    if (const json* version = korvana::jsonMember(*root, "schemaVersion")) {
        const auto v = korvana::jsonAsFloat64(*version);
        if (!v)
            r.fail("schemaVersion", "must be a number");
        else if (*v != kPlanSchemaVersion)
            r.fail("schemaVersion", "this planner reads version " + std::to_string(kPlanSchemaVersion));
    }

    // Sections are read in a fixed order, and that order decides which key a document with several
    // faults is refused for.
    const json* room = r.section(*root, "room", "room");
    r.number(room, "room.", "lengthM", plan.room.lengthM);
    r.number(room, "room.", "widthM", plan.room.widthM);
    r.number(room, "room.", "heightM", plan.room.heightM);
    r.number(room, "room.", "rt60S", plan.room.rt60S);

    const json* screen = r.section(*root, "screen", "screen");
    r.number(screen, "screen.", "diagonalIn", plan.screen.diagonalIn);
    r.number(screen, "screen.", "aspect", plan.screen.aspect);
    r.number(screen, "screen.", "bottomM", plan.screen.bottomM);
    r.number(screen, "screen.", "gain", plan.screen.gain);
    r.boolean(screen, "screen.", "acousticallyTransparent", plan.screen.acousticallyTransparent);

    const json* projector = r.section(*root, "projector", "projector");
    r.number(projector, "projector.", "throwRatio", plan.projector.throwRatio);
    r.number(projector, "projector.", "lumens", plan.projector.lumens);
    r.number(projector, "projector.", "lensHeightM", plan.projector.lensHeightM);
    r.number(projector, "projector.", "lensShiftMaxPct", plan.projector.lensShiftMaxPct);
    r.number(projector, "projector.", "bodyDepthM", plan.projector.bodyDepthM);

    const json* seating = r.section(*root, "seating", "seating");
    auto& s = plan.seating;
    r.number(seating, "seating.", "firstRowM", s.firstRowM);
    r.whole(seating, "seating.", "rows", s.rows);
    r.whole(seating, "seating.", "seatsPerRow", s.seatsPerRow);
    r.number(seating, "seating.", "seatWidthM", s.seatWidthM);
    r.number(seating, "seating.", "rowPitchM", s.rowPitchM);
    readRisers(r, seating, plan);
    r.number(seating, "seating.", "eyeUprightM", s.eyeUprightM);
    r.number(seating, "seating.", "eyeReclinedM", s.eyeReclinedM);
    r.number(seating, "seating.", "reclineShiftM", s.reclineShiftM);
    r.number(seating, "seating.", "headAboveEyeM", s.headAboveEyeM);
    r.number(seating, "seating.", "standingHeadM", s.standingHeadM);
    r.whole(seating, "seating.", "primaryRow", s.primaryRow);

    const json* standards = r.section(*root, "standards", "standards");
    auto& st = plan.standards;
    r.number(standards, "standards.", "maxTopElevationDeg", st.maxTopElevationDeg);
    r.number(standards, "standards.", "minBrightnessFL", st.minBrightnessFL);
    r.number(standards, "standards.", "referenceDb", st.referenceDb);
    r.number(standards, "standards.", "headroomDb", st.headroomDb);
    r.number(standards, "standards.", "sensitivityDb", st.sensitivityDb);

    // Speakers and subwoofers are skipped once a fault exists, since their loops would only stop
    // at once.
    readLayout(r, *root, plan);
    if (r.ok())
        readSpeakers(r, *root, plan);
    if (r.ok())
        readSubwoofers(r, *root, plan);
    if (!r.ok())
        return {std::nullopt, *r.error};
    // Type faults are reported before any range fault, even one in an earlier section.
    // validatePlan sees only a fully read plan, so checks that relate fields, such as row 2
    // against the room's length, compare final values.
    if (auto invalid = validatePlan(plan))
        return {std::nullopt, *invalid};
    return {std::move(plan), {}};
}

// Writes every key, including empty speakers and subwoofers lists, so reading the result gives
// back an equal plan. The order of keys here does not matter, since the tests show the canonical
// writer emits them sorted.
std::optional<std::string> writePlanJson(const Plan& plan)
{
    using korvana::JsonArray;
    using korvana::JsonObject;
    JsonObject room{{"lengthM", plan.room.lengthM},
                    {"widthM", plan.room.widthM},
                    {"heightM", plan.room.heightM},
                    {"rt60S", plan.room.rt60S}};
    JsonObject screen{{"diagonalIn", plan.screen.diagonalIn},
                      {"aspect", plan.screen.aspect},
                      {"bottomM", plan.screen.bottomM},
                      {"gain", plan.screen.gain},
                      {"acousticallyTransparent", plan.screen.acousticallyTransparent}};
    const auto& p = plan.projector;
    JsonObject projector{{"throwRatio", p.throwRatio},
                         {"lumens", p.lumens},
                         {"lensHeightM", p.lensHeightM},
                         {"lensShiftMaxPct", p.lensShiftMaxPct},
                         {"bodyDepthM", p.bodyDepthM}};
    const auto& s = plan.seating;
    JsonArray risers;
    for (double riser : s.risersM)
        risers.emplace_back(riser);
    JsonObject seating{{"firstRowM", s.firstRowM},
                       {"rows", s.rows},
                       {"seatsPerRow", s.seatsPerRow},
                       {"seatWidthM", s.seatWidthM},
                       {"rowPitchM", s.rowPitchM},
                       {"risersM", std::move(risers)},
                       {"eyeUprightM", s.eyeUprightM},
                       {"eyeReclinedM", s.eyeReclinedM},
                       {"reclineShiftM", s.reclineShiftM},
                       {"headAboveEyeM", s.headAboveEyeM},
                       {"standingHeadM", s.standingHeadM},
                       {"primaryRow", s.primaryRow}};
    const auto& st = plan.standards;
    JsonObject standards{{"maxTopElevationDeg", st.maxTopElevationDeg},
                         {"minBrightnessFL", st.minBrightnessFL},
                         {"referenceDb", st.referenceDb},
                         {"headroomDb", st.headroomDb},
                         {"sensitivityDb", st.sensitivityDb}};
    JsonArray speakers;
    for (const auto& speaker : plan.speakers)
        speakers.emplace_back(JsonObject{{"role", std::string(roleName(speaker.role))},
                                         {"xM", speaker.xM},
                                         {"yM", speaker.yM},
                                         {"zM", speaker.zM}});
    JsonArray subwoofers;
    for (const auto& sub : plan.subwoofers)
        subwoofers.emplace_back(JsonObject{{"xM", sub.xM},
                                           {"yM", sub.yM},
                                           {"zM", sub.zM},
                                           {"gainDb", sub.gainDb},
                                           {"delayMs", sub.delayMs},
                                           {"polarity", sub.polarity}});
    JsonObject doc{{"schemaVersion", kPlanSchemaVersion},
                   {"room", std::move(room)},
                   {"screen", std::move(screen)},
                   {"projector", std::move(projector)},
                   {"seating", std::move(seating)},
                   {"standards", std::move(standards)},
                   {"speakerLayout", std::string(layoutName(plan.speakerLayout))},
                   {"speakers", std::move(speakers)},
                   {"subwoofers", std::move(subwoofers)}};
    // The result is whatever writeCanonicalJson gives, so a failure there surfaces to the caller
    // as nothing.
    return korvana::writeCanonicalJson(doc);
}

}  // namespace cinequill::planner
