// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/plan.h"

#include "planner/geometry.h"
#include "planner/text_format.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace cinequill::planner {

namespace {

// Each role's underlying value indexes this array (roleName casts it, roleFromName maps index i
// back through kSpeakerRoles), so the order of these names must follow the SpeakerRole enumerators
// one for one.
constexpr std::array<std::string_view, 15> kRoleNames = {"FL",  "C",   "FR",  "FWL", "FWR", "SL",  "SR", "BL",
                                                         "BR",  "TFL", "TFR", "TML", "TMR", "TRL", "TRR"};
// Indexed by the SpeakerLayout value in the same way; the message in validatePlan repeats these
// names literally and has to be kept in step with them.
constexpr std::array<std::string_view, 7> kLayoutNames = {"5.1", "5.1.2", "5.1.4", "7.1", "7.1.2", "7.1.4", "9.1.6"};

using R = SpeakerRole;
// The role lists below keep the order of kRoleNames, so recommendedLayout emits roles in the same
// order that effectiveSpeakers sorts given speakers into.
constexpr R k5_1[] = {R::FL, R::C, R::FR, R::SL, R::SR};
constexpr R k5_1_2[] = {R::FL, R::C, R::FR, R::SL, R::SR, R::TML, R::TMR};
constexpr R k5_1_4[] = {R::FL, R::C, R::FR, R::SL, R::SR, R::TFL, R::TFR, R::TRL, R::TRR};
constexpr R k7_1[] = {R::FL, R::C, R::FR, R::SL, R::SR, R::BL, R::BR};
constexpr R k7_1_2[] = {R::FL, R::C, R::FR, R::SL, R::SR, R::BL, R::BR, R::TML, R::TMR};
constexpr R k7_1_4[] = {R::FL, R::C, R::FR, R::SL, R::SR, R::BL, R::BR, R::TFL, R::TFR, R::TRL, R::TRR};
constexpr R k9_1_6[] = {R::FL,  R::C,   R::FR,  R::FWL, R::FWR, R::SL,  R::SR, R::BL,
                        R::BR,  R::TFL, R::TFR, R::TML, R::TMR, R::TRL, R::TRR};

// Guards every cast of a layout into kLayoutNames; a value past the table would otherwise index
// out of bounds.
bool knownLayout(SpeakerLayout layout)
{
    return static_cast<std::size_t>(layout) < kLayoutNames.size();
}

// std::clamp wants low <= high; a room narrower than the margins pins to the low end.
double pin(double value, double low, double high)
{
    // With W = 0.15, X(v) gives max(0.1, min(v, 0.05)) = 0.1 whatever v is.
    return std::max(low, std::min(value, high));
}

// A printed length with its unit.
std::string metres(const std::string& number)
{
    return number + " m";
}

// Collects only the first failure: fail ignores later calls, and each check does nothing once an
// error is held, so validatePlan reports the earliest failing key in the order it checks them.
struct Checker {
    std::optional<std::string> error;

    bool failed() const { return error.has_value(); }
    void fail(const std::string& key, const std::string& why)
    {
        if (!error)
            error = key + ": " + why;
    }
    void finite(const std::string& key, double value)
    {
        if (!failed() && !std::isfinite(value))
            fail(key, "must be a finite number");
    }
    // Runs finite first, so NaN or infinity gets the finite message rather than the sign message.
    void positive(const std::string& key, double value)
    {
        finite(key, value);
        if (!failed() && !(value > 0))
            fail(key, "must be greater than 0, not " + shortNumber(value, [](double v) { return v > 0; }));
    }
    // A length in metres: finite and no longer than any room.
    void length(const std::string& key, double value)
    {
        finite(key, value);
        if (!failed() && value > kMaxLengthM)
            fail(key, "must be at most " + fixed(kMaxLengthM, 0) + " m, not " +
                          shortNumber(value, [](double v) { return v > kMaxLengthM; }));
    }
    void positiveLength(const std::string& key, double value)
    {
        positive(key, value);
        length(key, value);
    }
    // A negative value stops at the sign message; length then adds nothing because the checker has
    // already failed.
    void notNegativeLength(const std::string& key, double value)
    {
        finite(key, value);
        if (!failed() && value < 0)
            fail(key, "must not be negative, not " + shortNumber(value, [](double v) { return v < 0; }));
        length(key, value);
    }
    // No finiteness test is needed here because the values are ints; the range is inclusive at
    // both ends.
    void count(const std::string& key, int value, int low, int high)
    {
        if (!failed() && (value < low || value > high))
            fail(key, "must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                          std::to_string(value));
    }
    // A coordinate of something that stands in the room: 0 to size.
    void inside(const std::string& key, double value, double size)
    {
        // A value exactly 0 or exactly size is inside; the negative and too-large cases build
        // different messages.
        finite(key, value);
        if (failed() || (value >= 0 && value <= size))
            return;
        if (value < 0) {
            fail(key, metres(fixedKeeping(value, 2, [](double v) { return v < 0; })) + " is outside the room (0 to " +
                          metres(fixed(size, 2)) + ")");
            return;
        }
        const auto [shown, room] = fixedPair(value, size, 2, std::greater<>());
        fail(key, metres(shown) + " is outside the room (0 to " + metres(room) + ")");
    }
};

// Stops at the first bad speaker. The role is range-checked before roleName is called with it,
// because roleName indexes kRoleNames without a bound check.
void checkSpeakers(Checker& c, const Plan& plan)
{
    const auto& room = plan.room;
    for (std::size_t i = 0; i < plan.speakers.size() && !c.failed(); ++i) {
        const auto& s = plan.speakers[i];
        const std::string key = "speakers[" + std::to_string(i) + "]";
        if (static_cast<std::size_t>(s.role) >= kRoleNames.size()) {
            c.fail(key + ".role", "unknown role");
            break;
        }
        // Membership is tested before duplicates, so a role foreign to the layout is reported as
        // such even if it also repeats.
        if (!layoutHasRole(plan.speakerLayout, s.role)) {
            c.fail(key + ".role", std::string(roleName(s.role)) + " is not a speaker of the " +
                                      std::string(layoutName(plan.speakerLayout)) + " layout (" +
                                      layoutRoleNames(plan.speakerLayout) + ")");
            break;
        }
        // Compares against every earlier speaker, so the second occurrence of a role is the one
        // reported; the position checks that follow are then skipped because the checker has
        // failed.
        for (std::size_t j = 0; j < i && !c.failed(); ++j) {
            if (plan.speakers[j].role == s.role)
                c.fail(key + ".role", std::string(roleName(s.role)) + " is listed twice");
        }
        c.inside(key + ".xM", s.xM, room.widthM);
        c.inside(key + ".yM", s.yM, room.lengthM);
        c.inside(key + ".zM", s.zM, room.heightM);
    }
}

void checkSubwoofers(Checker& c, const Plan& plan)
{
    const auto& room = plan.room;
    // The count is checked before any entry, so an over-long list reports only its size.
    if (plan.subwoofers.size() > kMaxSubwoofers) {
        c.fail("subwoofers", "at most " + std::to_string(kMaxSubwoofers) + " subwoofers, not " +
                                 std::to_string(plan.subwoofers.size()));
        return;
    }
    for (std::size_t i = 0; i < plan.subwoofers.size() && !c.failed(); ++i) {
        const auto& s = plan.subwoofers[i];
        const std::string key = "subwoofers[" + std::to_string(i) + "]";
        c.inside(key + ".xM", s.xM, room.widthM);
        c.inside(key + ".yM", s.yM, room.lengthM);
        c.inside(key + ".zM", s.zM, room.heightM);
        c.finite(key + ".gainDb", s.gainDb);
        const auto gainOk = [](double v) { return v >= kMinSubwooferGainDb && v <= kMaxSubwooferGainDb; };
        if (!c.failed() && !gainOk(s.gainDb))
            c.fail(key + ".gainDb", "must be " + shortNumber(kMinSubwooferGainDb) + " to " +
                                        shortNumber(kMaxSubwooferGainDb) + ", not " + shortNumber(s.gainDb, gainOk));
        c.finite(key + ".delayMs", s.delayMs);
        const auto delayOk = [](double v) { return v >= 0 && v <= kMaxSubwooferDelayMs; };
        if (!c.failed() && !delayOk(s.delayMs))
            c.fail(key + ".delayMs",
                   "must be 0 to " + shortNumber(kMaxSubwooferDelayMs) + ", not " + shortNumber(s.delayMs, delayOk));
        if (!c.failed() && s.polarity != 1 && s.polarity != -1)
            c.fail(key + ".polarity", "must be 1 or -1, not " + std::to_string(s.polarity));
    }
}

}  // namespace

std::string_view roleName(SpeakerRole role)
{
    return kRoleNames[static_cast<std::size_t>(role)];
}

// A linear search over the name table; the match is case-sensitive and exact, and an unknown name
// gives nothing.
std::optional<SpeakerRole> roleFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
        if (kRoleNames[i] == name)
            return kSpeakerRoles[i];
    }
    return std::nullopt;
}

// Returns -1 for a left-side role, 1 for a right-side role and 0 for C; a value outside the
// enumerators also falls through to 0.
int roleSide(SpeakerRole role)
{
    switch (role) {
    case SpeakerRole::FL:
    case SpeakerRole::FWL:
    case SpeakerRole::SL:
    case SpeakerRole::BL:
    case SpeakerRole::TFL:
    case SpeakerRole::TML:
    case SpeakerRole::TRL:
        return -1;
    case SpeakerRole::FR:
    case SpeakerRole::FWR:
    case SpeakerRole::SR:
    case SpeakerRole::BR:
    case SpeakerRole::TFR:
    case SpeakerRole::TMR:
    case SpeakerRole::TRR:
        return 1;
    case SpeakerRole::C:
        break;
    }
    return 0;
}

// An unknown layout prints as "?" instead of indexing past the table.
std::string_view layoutName(SpeakerLayout layout)
{
    return knownLayout(layout) ? kLayoutNames[static_cast<std::size_t>(layout)] : std::string_view("?");
}

std::optional<SpeakerLayout> layoutFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kLayoutNames.size(); ++i) {
        if (kLayoutNames[i] == name)
            return kSpeakerLayouts[i];
    }
    return std::nullopt;
}

// An unknown layout yields an empty span, so layoutHasRole is false for every role and
// layoutRoleNames is empty.
std::span<const SpeakerRole> layoutRoles(SpeakerLayout layout)
{
    switch (layout) {
    case SpeakerLayout::Layout5_1:
        return k5_1;
    case SpeakerLayout::Layout5_1_2:
        return k5_1_2;
    case SpeakerLayout::Layout5_1_4:
        return k5_1_4;
    case SpeakerLayout::Layout7_1:
        return k7_1;
    case SpeakerLayout::Layout7_1_2:
        return k7_1_2;
    case SpeakerLayout::Layout7_1_4:
        return k7_1_4;
    case SpeakerLayout::Layout9_1_6:
        return k9_1_6;
    }
    return {};
}

bool layoutHasRole(SpeakerLayout layout, SpeakerRole role)
{
    const auto roles = layoutRoles(layout);
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// Joins the layout's role names with single spaces, e.g. "FL C FR SL SR" for 5.1.
std::string layoutRoleNames(SpeakerLayout layout)
{
    std::string out;
    for (const SpeakerRole role : layoutRoles(layout)) {
        if (!out.empty())
            out += ' ';
        out += roleName(role);
    }
    return out;
}

// Runs the checks in a fixed order: room, screen, projector, seating, standards and layout; then
// fit checks that rely on those numbers being sound; and last the speakers and subwoofers. It
// returns the first message as "key: reason", or nothing when the plan passes.
std::optional<std::string> validatePlan(const Plan& plan)
{
    Checker c;
    const auto& room = plan.room;
    c.positiveLength("room.lengthM", room.lengthM);
    c.positiveLength("room.widthM", room.widthM);
    c.positiveLength("room.heightM", room.heightM);
    c.positive("room.rt60S", room.rt60S);

    const auto& screen = plan.screen;
    c.positive("screen.diagonalIn", screen.diagonalIn);
    c.finite("screen.aspect", screen.aspect);
    if (!c.failed() && !(screen.aspect >= 1 && screen.aspect <= 3))
        c.fail("screen.aspect",
               "must be 1 to 3, not " + shortNumber(screen.aspect, [](double v) { return v >= 1 && v <= 3; }));
    c.notNegativeLength("screen.bottomM", screen.bottomM);
    c.positive("screen.gain", screen.gain);

    const auto& projector = plan.projector;
    c.positive("projector.throwRatio", projector.throwRatio);
    c.positive("projector.lumens", projector.lumens);
    c.finite("projector.lensHeightM", projector.lensHeightM);
    // Compared with room.heightM, which has already been checked above, so the ceiling in the
    // message is a sound number.
    if (!c.failed() && !(projector.lensHeightM > 0 && projector.lensHeightM <= room.heightM)) {
        const auto [lens, ceiling] = fixedPair(projector.lensHeightM, room.heightM, 2,
                                               [](double lens, double h) { return lens > 0 && lens <= h; });
        c.fail("projector.lensHeightM", "must be above 0 and at most the room's height (" + metres(ceiling) +
                                            "), not " + metres(lens));
    }
    c.finite("projector.lensShiftMaxPct", projector.lensShiftMaxPct);
    c.length("projector.bodyDepthM", projector.bodyDepthM);

    const auto& seating = plan.seating;
    c.positiveLength("seating.firstRowM", seating.firstRowM);
    c.count("seating.rows", seating.rows, 1, 4);
    c.count("seating.seatsPerRow", seating.seatsPerRow, 1, 6);
    c.positiveLength("seating.seatWidthM", seating.seatWidthM);
    c.positiveLength("seating.rowPitchM", seating.rowPitchM);
    for (std::size_t i = 0; i < seating.risersM.size(); ++i)
        c.notNegativeLength("seating.risersM[" + std::to_string(i) + "]", seating.risersM[i]);
    c.positiveLength("seating.eyeUprightM", seating.eyeUprightM);
    c.positiveLength("seating.eyeReclinedM", seating.eyeReclinedM);
    c.length("seating.reclineShiftM", seating.reclineShiftM);
    c.positiveLength("seating.headAboveEyeM", seating.headAboveEyeM);
    c.positiveLength("seating.standingHeadM", seating.standingHeadM);
    // The upper bound is the row count; if rows itself failed, this check is skipped along with
    // every later one.
    c.count("seating.primaryRow", seating.primaryRow, 1, seating.rows);

    const auto& standards = plan.standards;
    c.finite("standards.maxTopElevationDeg", standards.maxTopElevationDeg);
    c.finite("standards.minBrightnessFL", standards.minBrightnessFL);
    c.finite("standards.referenceDb", standards.referenceDb);
    c.finite("standards.headroomDb", standards.headroomDb);
    c.finite("standards.sensitivityDb", standards.sensitivityDb);
    if (!c.failed() && !knownLayout(plan.speakerLayout))
        c.fail("speakerLayout", "must be one of 5.1 5.1.2 5.1.4 7.1 7.1.2 7.1.4 9.1.6");
    // Returning here keeps screenGeometry and rowEyeDistance from being fed non-finite or zero
    // inputs.
    if (c.failed())
        return c.error;

    // Whether things fit in the room, once every number is sound.
    const ScreenGeometry image = screenGeometry(plan);
    // Only one of the width and top failures is reported; a screen too wide hides one that is also
    // too tall.
    if (image.widthM > room.widthM) {
        const auto [screenWidth, roomWidth] = fixedPair(image.widthM, room.widthM, 2, std::greater<>());
        c.fail("screen.diagonalIn", "the screen (" + metres(screenWidth) + " wide) is wider than the room (" +
                                        metres(roomWidth) + ")");
    } else if (image.topM > room.heightM) {
        const auto [top, ceiling] = fixedPair(image.topM, room.heightM, 2, std::greater<>());
        c.fail("screen.bottomM",
               "the screen's top (" + metres(top) + ") is above the ceiling (" + metres(ceiling) + ")");
    }
    // rowEyeDistance is computed even after a screen failure, but it is only used when nothing has
    // failed yet.
    const double lastEye = rowEyeDistance(plan, seating.rows);
    if (!c.failed() && lastEye >= room.lengthM) {
        const auto [eyes, length] = fixedPair(lastEye, room.lengthM, 2, std::greater_equal<>());
        // The key blamed is firstRowM when the first row alone already reaches the back wall;
        // otherwise it is the pitch that pushed the last row out.
        c.fail(seating.firstRowM >= room.lengthM ? "seating.firstRowM" : "seating.rowPitchM",
               "row " + std::to_string(seating.rows) + "'s eyes (" + metres(eyes) +
                   " from the screen) are not inside the room (" + metres(length) + " long)");
    }
    // E.g. 4 seats of 0.70 m make a 2.80 m row, which fails in a 2.50 m wide room.
    const double rowWidth = seating.seatsPerRow * seating.seatWidthM;
    if (!c.failed() && rowWidth > room.widthM) {
        const auto [row, width] = fixedPair(rowWidth, room.widthM, 2, std::greater<>());
        c.fail("seating.seatWidthM", "a row (" + metres(row) + ") is wider than the room (" + metres(width) + ")");
    }
    if (!c.failed())
        checkSpeakers(c, plan);
    if (!c.failed())
        checkSubwoofers(c, plan);
    return c.error;
}

// Positions each role of the plan's layout from the main listening position (x0, y0, ear height
// e). y is measured from the screen wall, and each offset is chosen so that the speaker sits at a
// set azimuth or elevation from that ear before pinning. Pinning to the walls can pull angles off
// target in small rooms.
std::vector<PlanSpeaker> recommendedLayout(const Plan& plan)
{
    const Point3 mlp = mainListeningPosition(plan);
    const double x0 = mlp.x, y0 = mlp.y, e = mlp.z;
    const double L = plan.room.lengthM, W = plan.room.widthM, H = plan.room.heightM;
    const double d = y0;
    // Surrounds sit 0.6 m above the ear but at least 0.3 m below the ceiling: with e = 1.1 and H =
    // 2.7 this gives min(1.7, 2.4) = 1.7.
    const double s = std::min(e + 0.6, H - 0.3);
    const double r = H - e;
    // At x and y offsets of q each, the horizontal reach is q·√2 = r, equal to the height r above
    // the ear, so top front and rear speakers sit at 45° elevation and 45° azimuth. With r = 1.6,
    // q ≈ 1.13.
    const double q = r * std::sin(radians(45));
    // Because tan(elevation) = r / m = tan 75°, the top middle pair sits at 75° elevation; with r
    // = 1.6, m ≈ 0.43.
    const double m = r / std::tan(radians(75));
    const auto X = [W](double v) { return pin(v, 0.1, W - 0.1); };
    const auto Y = [L](double v) { return pin(v, 0.1, L - 0.1); };
    const SpeakerLayout layout = plan.speakerLayout;
    // Without back surrounds the side pair moves back, to 110 degrees.
    const double sideAngle = layoutHasRole(layout, SpeakerRole::BL) ? 10 : 20;
    // At the screen wall, d ahead, a lateral offset of d·tan 30° puts FL and FR at ±30° azimuth.
    const double front = d * std::tan(radians(30));
    // From x = 0.1, the lateral reach is x0 − 0.1; stepping forward by that over tan 55° puts the
    // wide speakers at 55° azimuth.
    const double wide = Y(y0 - (x0 - 0.1) / std::tan(radians(55)));
    // Stepping behind the ear by the lateral reach times tan(sideAngle) gives an azimuth of 90 +
    // sideAngle: 100° when back surrounds exist, 110° otherwise.
    const double side = Y(y0 + (x0 - 0.1) * std::tan(radians(sideAngle)));
    // At the back wall, with depth L − 0.1 − y0 behind the ear, this lateral offset sets each back
    // speaker 35° off the rear axis, i.e. at 145° azimuth.
    const double back = (L - 0.1 - y0) * std::tan(radians(35));
    // The centre at ear height where the screen lets its sound through; under the image where
    // the image would muffle it.
    const double centreZ =
        plan.screen.acousticallyTransparent ? e : std::max(0.15, screenGeometry(plan).bottomM - 0.15);

    std::vector<PlanSpeaker> out;
    // Iterating the layout's own list means only that layout's roles are produced, in its order.
    for (const SpeakerRole role : layoutRoles(layout)) {
        switch (role) {
        case SpeakerRole::FL:
            // The front pair keeps 0.2 m from the side walls, unlike the 0.1 m margin that X and Y
            // use.
            out.push_back({role, pin(x0 - front, 0.2, W - 0.2), 0, e});
            break;
        case SpeakerRole::C:
            out.push_back({role, x0, 0, centreZ});
            break;
        case SpeakerRole::FR:
            out.push_back({role, pin(x0 + front, 0.2, W - 0.2), 0, e});
            break;
        case SpeakerRole::FWL:
            out.push_back({role, 0.1, wide, e});
            break;
        case SpeakerRole::FWR:
            out.push_back({role, W - 0.1, wide, e});
            break;
        case SpeakerRole::SL:
            out.push_back({role, 0.1, side, s});
            break;
        case SpeakerRole::SR:
            out.push_back({role, W - 0.1, side, s});
            break;
        case SpeakerRole::BL:
            out.push_back({role, X(x0 - back), L - 0.1, s});
            break;
        case SpeakerRole::BR:
            out.push_back({role, X(x0 + back), L - 0.1, s});
            break;
        case SpeakerRole::TFL:
            out.push_back({role, X(x0 - q), Y(y0 - q), H});
            break;
        case SpeakerRole::TFR:
            out.push_back({role, X(x0 + q), Y(y0 - q), H});
            break;
        case SpeakerRole::TML:
            out.push_back({role, X(x0 - m), y0, H});
            break;
        case SpeakerRole::TMR:
            out.push_back({role, X(x0 + m), y0, H});
            break;
        case SpeakerRole::TRL:
            out.push_back({role, X(x0 - q), Y(y0 + q), H});
            break;
        case SpeakerRole::TRR:
            out.push_back({role, X(x0 + q), Y(y0 + q), H});
            break;
        }
    }
    return out;
}

// An empty speaker list means the recommended layout stands in. Otherwise the given speakers are
// copied and sorted by role value, so they share recommendedLayout's order; the sort is stable, so
// equal roles keep their listed order.
std::vector<PlanSpeaker> effectiveSpeakers(const Plan& plan)
{
    if (plan.speakers.empty())
        return recommendedLayout(plan);
    std::vector<PlanSpeaker> speakers = plan.speakers;
    std::stable_sort(speakers.begin(), speakers.end(),
                     [](const PlanSpeaker& a, const PlanSpeaker& b) { return a.role < b.role; });
    return speakers;
}

// Half the room's width, then 0.25 and 0.25 for the next two fields; every remaining field takes
// its member default under aggregate initialisation.
PlanSubwoofer defaultSubwoofer(const PlanRoom& room)
{
    return {room.widthM / 2, 0.25, 0.25};
}

// An empty list yields exactly one default subwoofer; otherwise the plan's list is returned as
// given, unsorted.
std::vector<PlanSubwoofer> effectiveSubwoofers(const Plan& plan)
{
    if (plan.subwoofers.empty())
        return {defaultSubwoofer(plan.room)};
    return plan.subwoofers;
}

}  // namespace cinequill::planner
