// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_fields.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace cinequill {
namespace {

using planner::Plan;

// A field with a fixed place in its group, with one accessor into the plan. Each table entry fills
// exactly one of ref and intRef.
struct FixedField {
    const char* group;
    PlanField field;
    std::function<double&(Plan&)> ref;  // for plain doubles
    std::function<int&(Plan&)> intRef;  // for counts
};

// A length field: no decimals and no suffix, since the unit comes from the display unit. Labels
// are decoded as UTF-8 because some contain non-ASCII signs such as the degree sign.
PlanField length(const char* key, const char* label, double min, double max)
{
    return {QString::fromLatin1(key), QString::fromUtf8(label), true, min, max, 0, {}};
}

PlanField number(const char* key, const char* label, double min, double max, int decimals, const char* suffix = "")
{
    return {QString::fromLatin1(key), QString::fromUtf8(label), false, min, max, decimals, QString::fromUtf8(suffix)};
}

// The table is built once. Within a group, its order is the order planFields returns the fields
// in.
const std::vector<FixedField>& fixedFields()
{
    static const std::vector<FixedField> fields = {
        {"Room", length("room.lengthM", "Length (screen wall to back wall)", 1, 40), [](Plan& p) -> double& { return p.room.lengthM; }, {}},
        {"Room", length("room.widthM", "Width", 1, 40), [](Plan& p) -> double& { return p.room.widthM; }, {}},
        {"Room", length("room.heightM", "Height", 1, 12), [](Plan& p) -> double& { return p.room.heightM; }, {}},
        {"Room", number("room.rt60S", "Reverberation time RT60", 0.05, 5, 2, "s"), [](Plan& p) -> double& { return p.room.rt60S; }, {}},
        {"Screen & projector", number("screen.diagonalIn", "Screen diagonal", 20, 400, 0, "in"), [](Plan& p) -> double& { return p.screen.diagonalIn; }, {}},
        {"Screen & projector", number("screen.aspect", "Aspect ratio", 1, 3, 2, ": 1"), [](Plan& p) -> double& { return p.screen.aspect; }, {}},
        {"Screen & projector", length("screen.bottomM", "Screen bottom above floor", 0, 10), [](Plan& p) -> double& { return p.screen.bottomM; }, {}},
        {"Screen & projector", number("screen.gain", "Screen gain", 0.1, 5, 2), [](Plan& p) -> double& { return p.screen.gain; }, {}},
        {"Screen & projector", number("projector.throwRatio", "Throw ratio", 0.1, 10, 2, ": 1"), [](Plan& p) -> double& { return p.projector.throwRatio; }, {}},
        {"Screen & projector", number("projector.lumens", "Brightness", 50, 100000, 0, "lm"), [](Plan& p) -> double& { return p.projector.lumens; }, {}},
        {"Screen & projector", length("projector.lensHeightM", "Lens height above floor", 0.01, 12), [](Plan& p) -> double& { return p.projector.lensHeightM; }, {}},
        {"Screen & projector", number("projector.lensShiftMaxPct", "Lens shift range", 0, 300, 0, "%"), [](Plan& p) -> double& { return p.projector.lensShiftMaxPct; }, {}},
        {"Screen & projector", length("projector.bodyDepthM", "Projector body depth", 0, 3), [](Plan& p) -> double& { return p.projector.bodyDepthM; }, {}},
        {"Seating", length("seating.firstRowM", "First row, eyes to screen", 0.3, 40), [](Plan& p) -> double& { return p.seating.firstRowM; }, {}},
        {"Seating", number("seating.rows", "Rows", 1, 4, 0), {}, [](Plan& p) -> int& { return p.seating.rows; }},
        {"Seating", number("seating.seatsPerRow", "Seats per row", 1, 6, 0), {}, [](Plan& p) -> int& { return p.seating.seatsPerRow; }},
        {"Seating", number("seating.primaryRow", "Main listening row", 1, 4, 0), {}, [](Plan& p) -> int& { return p.seating.primaryRow; }},
        {"Seating", length("seating.seatWidthM", "Seat width", 0.2, 3), [](Plan& p) -> double& { return p.seating.seatWidthM; }, {}},
        {"Seating", length("seating.rowPitchM", "Row pitch", 0.3, 5), [](Plan& p) -> double& { return p.seating.rowPitchM; }, {}},
        {"Seating", length("seating.eyeUprightM", "Eye height, upright", 0.3, 2.5), [](Plan& p) -> double& { return p.seating.eyeUprightM; }, {}},
        {"Seating", length("seating.eyeReclinedM", "Eye height, reclined", 0.3, 2.5), [](Plan& p) -> double& { return p.seating.eyeReclinedM; }, {}},
        {"Seating", length("seating.reclineShiftM", "Eyes move back reclined", 0, 2), [](Plan& p) -> double& { return p.seating.reclineShiftM; }, {}},
        {"Seating", length("seating.headAboveEyeM", "Head top above eye", 0, 0.5), [](Plan& p) -> double& { return p.seating.headAboveEyeM; }, {}},
        {"Seating", length("seating.standingHeadM", "Head top, standing", 0.5, 2.5), [](Plan& p) -> double& { return p.seating.standingHeadM; }, {}},
        {"Standards", number("standards.maxTopElevationDeg", "Screen top, highest elevation", 1, 89, 0, "°"), [](Plan& p) -> double& { return p.standards.maxTopElevationDeg; }, {}},
        {"Standards", number("standards.minBrightnessFL", "Least brightness", 1, 100, 0, "fL"), [](Plan& p) -> double& { return p.standards.minBrightnessFL; }, {}},
        {"Standards", number("standards.referenceDb", "Reference level", 60, 120, 0, "dB"), [](Plan& p) -> double& { return p.standards.referenceDb; }, {}},
        {"Standards", number("standards.headroomDb", "Peak headroom", 0, 40, 0, "dB"), [](Plan& p) -> double& { return p.standards.headroomDb; }, {}},
        {"Standards", number("standards.sensitivityDb", "Speaker sensitivity (1 W, 1 m)", 70, 120, 0, "dB"), [](Plan& p) -> double& { return p.standards.sensitivityDb; }, {}},
    };
    return fields;
}

// Matches the most rows the "Rows" field allows.
constexpr int kMaxRows = 4;

// "seating.risersM.<row>" -> row (1-based), else 0.
int riserRow(const QString& key)
{
    static const QString prefix = QStringLiteral("seating.risersM.");
    // Returns 0 for anything that is not a riser key, so callers can test the result directly in
    // an if. "seating.risersM.3" gives 3, while "seating.risersM.5" and "seating.risersM.x" give
    // 0.
    if (!key.startsWith(prefix))
        return 0;
    bool ok = false;
    const int row = key.mid(prefix.size()).toInt(&ok);
    return ok && row >= 1 && row <= kMaxRows ? row : 0;
}

// "speakers.<role>.<xM|yM|zM>" -> the role and the axis (0, 1, 2).
std::optional<std::pair<planner::SpeakerRole, int>> speakerKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts[0] != QLatin1String("speakers"))
        return std::nullopt;
    const auto role = planner::roleFromName(parts[1].toStdString());
    // A key such as "speakers.<role>.yM" gives axis 1; an unknown last part gives −1, and the key
    // is rejected.
    const int axis = parts[2] == QLatin1String("xM") ? 0 : parts[2] == QLatin1String("yM") ? 1 : parts[2] == QLatin1String("zM") ? 2 : -1;
    if (!role || axis < 0)
        return std::nullopt;
    return std::make_pair(*role, axis);
}

double& axisOf(planner::PlanSpeaker& speaker, int axis)
{
    // Any axis other than 0 or 1 selects zM.
    return axis == 0 ? speaker.xM : axis == 1 ? speaker.yM : speaker.zM;
}

// A subwoofer's values: "subwoofers.<n>.<name>", n from 1.
struct SubwooferValue {
    const char* name;
    const char* label;
    double planner::PlanSubwoofer::*member;
};
// The table's order is the order of the fields in a subwoofer's group. Polarity has no field here.
constexpr SubwooferValue kSubwooferValues[] = {
    {"xM", "from left wall", &planner::PlanSubwoofer::xM},
    {"yM", "from screen wall", &planner::PlanSubwoofer::yM},
    {"zM", "above floor", &planner::PlanSubwoofer::zM},
    {"gainDb", "gain", &planner::PlanSubwoofer::gainDb},
    {"delayMs", "delay", &planner::PlanSubwoofer::delayMs},
};

// "subwoofers.2.gainDb" gives index 1 and the gainDb entry. The number is checked against
// kMaxSubwoofers only, not against how many subwoofers the plan has.
std::optional<std::pair<std::size_t, const SubwooferValue*>> subwooferKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts[0] != QLatin1String("subwoofers"))
        return std::nullopt;
    bool ok = false;
    const int number = parts[1].toInt(&ok);
    if (!ok || number < 1 || number > static_cast<int>(planner::kMaxSubwoofers))
        return std::nullopt;
    for (const SubwooferValue& value : kSubwooferValues) {
        if (parts[2] == QLatin1String(value.name))
            return std::make_pair(static_cast<std::size_t>(number - 1), &value);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<QString>& planGroups()
{
    // The fixed groups. Per-subwoofer groups are not listed here and are named "Subwoofer n"
    // instead.
    static const std::vector<QString> groups = {QStringLiteral("Room"), QStringLiteral("Screen & projector"),
                                                QStringLiteral("Seating"), QStringLiteral("Speakers"),
                                                QStringLiteral("Standards")};
    return groups;
}

bool isSubwooferGroup(const QString& group)
{
    // Accepts "Subwoofer 1" up to "Subwoofer 99" with no leading zero, then caps the number at
    // kMaxSubwoofers.
    static const QRegularExpression name(QStringLiteral("^Subwoofer ([1-9]\\d?)$"));
    const auto m = name.match(group);
    return m.hasMatch() && m.captured(1).toInt() <= static_cast<int>(planner::kMaxSubwoofers);
}

// Builds each group's field list for this plan and searches it, so a field is found only if the
// plan currently has it, such as a riser of an existing row.
std::optional<PlanField> findField(const Plan& plan, const QString& key)
{
    for (const QString& group : planGroups()) {
        for (PlanField& field : planFields(plan, group)) {
            if (field.key == key)
                return std::move(field);
        }
    }
    // A subwoofer's fields live in a group of their own, one per subwoofer.
    if (const auto sub = subwooferKey(key)) {
        // A subwoofer beyond the plan's effective count gives an empty group, and the key is not
        // found.
        for (PlanField& field : planFields(plan, QStringLiteral("Subwoofer %1").arg(sub->first + 1))) {
            if (field.key == key)
                return std::move(field);
        }
    }
    return std::nullopt;
}

// Turns a 0-based, index-style plan key into the field key the panel uses. For example,
// "seating.risersM[0]" becomes "seating.risersM.1", "subwoofers[1].gainDb" becomes
// "subwoofers.2.gainDb", and "speakers[2].yM" becomes that speaker's role plus ".yM". A speaker
// index past the plan's list, or any other key, is returned unchanged.
QString fieldKeyOfPlanKey(const Plan& plan, const QString& planKey)
{
    static const QRegularExpression riser(QStringLiteral("^seating\\.risersM\\[(\\d+)\\]$"));
    static const QRegularExpression speaker(QStringLiteral("^speakers\\[(\\d+)\\]\\.(xM|yM|zM|role)$"));
    static const QRegularExpression subwoofer(QStringLiteral("^subwoofers\\[(\\d+)\\]\\.(xM|yM|zM|gainDb|delayMs)$"));
    if (const auto m = riser.match(planKey); m.hasMatch())
        return QStringLiteral("seating.risersM.%1").arg(m.captured(1).toInt() + 1);
    if (const auto m = speaker.match(planKey); m.hasMatch()) {
        const auto index = static_cast<std::size_t>(m.captured(1).toInt());
        if (index < plan.speakers.size()) {
            const QString role = QString::fromLatin1(planner::roleName(plan.speakers[index].role).data(),
                                                     static_cast<qsizetype>(planner::roleName(plan.speakers[index].role).size()));
            // A speaker refused for its role has no field of its own: its first coordinate stands for it.
            const QString axis = m.captured(2) == QLatin1String("role") ? QStringLiteral("xM") : m.captured(2);
            return QStringLiteral("speakers.%1.%2").arg(role, axis);
        }
    }
    if (const auto m = subwoofer.match(planKey); m.hasMatch())
        return QStringLiteral("subwoofers.%1.%2").arg(m.captured(1).toInt() + 1).arg(m.captured(2));
    return planKey;
}

// Fixed fields come first, in table order, followed by the fields that depend on the plan. An
// unknown group gives an empty list.
std::vector<PlanField> planFields(const Plan& plan, const QString& group)
{
    std::vector<PlanField> result;
    for (const FixedField& fixed : fixedFields()) {
        if (group == QLatin1String(fixed.group))
            result.push_back(fixed.field);
    }
    if (group == QLatin1String("Seating")) {
        // One riser field per row of the plan, each from 0 to 3 m.
        for (int row = 1; row <= plan.seating.rows; ++row) {
            result.push_back({QStringLiteral("seating.risersM.%1").arg(row), QStringLiteral("Row %1 riser").arg(row), true,
                              0, 3, 0, {}});
        }
    }
    if (group == QLatin1String("Speakers")) {
        static const char* axes[] = {"xM", "yM", "zM"};
        static const char* axisNames[] = {"from left wall", "from screen wall", "above floor"};
        // A speaker stands inside the room: its range along each axis is the room's size.
        const double roomSize[] = {plan.room.widthM, plan.room.lengthM, plan.room.heightM};
        // In role order, however the plan lists them.
        std::vector<planner::PlanSpeaker> speakers = plan.speakers;
        // Sorts a copy by the role's enum value; the stable sort keeps the plan's order among
        // equal roles.
        std::stable_sort(speakers.begin(), speakers.end(), [](const planner::PlanSpeaker& a, const planner::PlanSpeaker& b) {
            return static_cast<int>(a.role) < static_cast<int>(b.role);
        });
        for (const planner::PlanSpeaker& speaker : speakers) {
            const QString role = QString::fromStdString(std::string(planner::roleName(speaker.role)));
            for (int axis = 0; axis < 3; ++axis) {
                // The range along each axis is 0 to the room's size. For example, in a 4.2 m wide
                // room the x field runs from 0 to 4.2.
                result.push_back({QStringLiteral("speakers.%1.%2").arg(role, QLatin1String(axes[axis])),
                                  QStringLiteral("%1 %2").arg(role, QLatin1String(axisNames[axis])), true, 0,
                                  roomSize[axis], 0, {}});
            }
        }
    }
    // "Subwoofer 2": that subwoofer's position, gain and delay (the default one while the plan
    // lists none).
    static const QString subwooferGroup = QStringLiteral("Subwoofer ");
    if (group.startsWith(subwooferGroup)) {
        // For a name that does not end in a number, toInt gives 0, and the group is rejected.
        const int number = group.mid(subwooferGroup.size()).toInt();
        if (number >= 1 && static_cast<std::size_t>(number) <= planner::effectiveSubwoofers(plan).size()) {
            for (const SubwooferValue& value : kSubwooferValues) {
                const QString key = QStringLiteral("subwoofers.%1.%2").arg(number).arg(QLatin1String(value.name));
                const QString label = QStringLiteral("Subwoofer %1 %2").arg(number).arg(QLatin1String(value.label));
                // Gain and delay use the planner's own ranges and one decimal; position values are
                // lengths from 0 to 40 m.
                if (value.member == &planner::PlanSubwoofer::gainDb)
                    result.push_back({key, label, false, planner::kMinSubwooferGainDb, planner::kMaxSubwooferGainDb, 1,
                                      QStringLiteral("dB")});
                else if (value.member == &planner::PlanSubwoofer::delayMs)
                    result.push_back({key, label, false, 0, planner::kMaxSubwooferDelayMs, 1, QStringLiteral("ms")});
                else
                    result.push_back({key, label, true, 0, 40, 0, {}});
            }
        }
    }
    return result;
}

// Lookup goes in this order: the fixed table, risers, speakers, then subwoofers. Counts are
// returned as doubles.
std::optional<double> fieldValue(const Plan& plan, const QString& key)
{
    Plan& mutablePlan = const_cast<Plan&>(plan);  // the accessors hand out references; nothing is written
    for (const FixedField& fixed : fixedFields()) {
        if (fixed.field.key == key)
            return fixed.ref ? fixed.ref(mutablePlan) : static_cast<double>(fixed.intRef(mutablePlan));
    }
    if (const int row = riserRow(key)) {
        const auto index = static_cast<std::size_t>(row - 1);
        // A riser the plan has not stored yet reads as 0.
        return index < plan.seating.risersM.size() ? plan.seating.risersM[index] : 0.0;
    }
    if (const auto speaker = speakerKey(key)) {
        // Reads the first speaker with the key's role.
        for (planner::PlanSpeaker& candidate : mutablePlan.speakers) {
            if (candidate.role == speaker->first)
                return axisOf(candidate, speaker->second);
        }
    }
    if (const auto sub = subwooferKey(key)) {
        // Reads from the effective list, so the default subwoofer has values while the plan lists
        // none.
        const auto subs = planner::effectiveSubwoofers(plan);
        if (sub->first < subs.size())
            return subs[sub->first].*(sub->second->member);
    }
    // An unknown key, or a speaker role the plan lacks, gives no value.
    return std::nullopt;
}

bool setFieldValue(Plan& plan, const QString& key, double value)
{
    for (const FixedField& fixed : fixedFields()) {
        if (fixed.field.key != key)
            continue;
        if (fixed.ref)
            fixed.ref(plan) = value;
        else
            fixed.intRef(plan) = static_cast<int>(std::lround(value));
        return true;
    }
    if (const int row = riserRow(key)) {
        const auto index = static_cast<std::size_t>(row - 1);
        // Grows the risers with zeros up to the row. With one stored riser, setting row 3 gives
        // [r1, 0, value].
        if (plan.seating.risersM.size() <= index)
            plan.seating.risersM.resize(index + 1, 0.0);
        plan.seating.risersM[index] = value;
        return true;
    }
    if (const auto speaker = speakerKey(key)) {
        // Only a speaker already in the plan can be set. A missing role falls through to the
        // subwoofer check and ends in false.
        for (planner::PlanSpeaker& candidate : plan.speakers) {
            if (candidate.role == speaker->first) {
                axisOf(candidate, speaker->second) = value;
                return true;
            }
        }
    }
    if (const auto sub = subwooferKey(key)) {
        // Editing the default subwoofer makes it the plan's own.
        auto subs = planner::effectiveSubwoofers(plan);
        if (sub->first >= subs.size())
            return false;
        subs[sub->first].*(sub->second->member) = value;
        plan.subwoofers = std::move(subs);
        return true;
    }
    // No key form matched, so the plan is left unchanged.
    return false;
}

}  // namespace cinequill
