// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/plan.h"

#include "planner/geometry.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace cinequill::planner {

namespace {

constexpr std::array<std::string_view, 11> kRoleNames = {"FL", "C",  "FR",  "SL",  "SR", "BL",
                                                         "BR", "TFL", "TFR", "TRL", "TRR"};

// Shortest digits that read back as the same double, "." whatever the locale.
std::string number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// std::clamp wants low <= high; a room narrower than the margins pins to the low end.
double pin(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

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
        if (!std::isfinite(value))
            fail(key, "must be a finite number");
    }
    void positive(const std::string& key, double value)
    {
        finite(key, value);
        if (!failed() && !(value > 0))
            fail(key, "must be greater than 0, not " + number(value));
    }
    void count(const std::string& key, int value, int low, int high)
    {
        if (value < low || value > high)
            fail(key, "must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                          std::to_string(value));
    }
};

}  // namespace

std::string_view roleName(SpeakerRole role)
{
    return kRoleNames[static_cast<std::size_t>(role)];
}

std::optional<SpeakerRole> roleFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
        if (kRoleNames[i] == name)
            return kSpeakerRoles[i];
    }
    return std::nullopt;
}

int roleSide(SpeakerRole role)
{
    switch (role) {
    case SpeakerRole::FL:
    case SpeakerRole::SL:
    case SpeakerRole::BL:
    case SpeakerRole::TFL:
    case SpeakerRole::TRL:
        return -1;
    case SpeakerRole::FR:
    case SpeakerRole::SR:
    case SpeakerRole::BR:
    case SpeakerRole::TFR:
    case SpeakerRole::TRR:
        return 1;
    case SpeakerRole::C:
        break;
    }
    return 0;
}

std::optional<std::string> validatePlan(const Plan& plan)
{
    Checker c;
    const auto& room = plan.room;
    c.positive("room.lengthM", room.lengthM);
    c.positive("room.widthM", room.widthM);
    c.positive("room.heightM", room.heightM);
    c.positive("room.rt60S", room.rt60S);

    const auto& screen = plan.screen;
    c.positive("screen.diagonalIn", screen.diagonalIn);
    c.finite("screen.aspect", screen.aspect);
    if (!c.failed() && !(screen.aspect >= 1 && screen.aspect <= 3))
        c.fail("screen.aspect", "must be 1 to 3, not " + number(screen.aspect));
    c.finite("screen.bottomM", screen.bottomM);
    c.positive("screen.gain", screen.gain);

    const auto& projector = plan.projector;
    c.finite("projector.throwRatio", projector.throwRatio);
    c.positive("projector.lumens", projector.lumens);
    c.finite("projector.lensHeightM", projector.lensHeightM);
    if (!c.failed() && !(projector.lensHeightM > 0 && projector.lensHeightM <= room.heightM))
        c.fail("projector.lensHeightM", "must be above 0 and at most the room's height (" + number(room.heightM) +
                                            "), not " + number(projector.lensHeightM));
    c.finite("projector.lensShiftMaxPct", projector.lensShiftMaxPct);
    c.finite("projector.bodyDepthM", projector.bodyDepthM);

    const auto& seating = plan.seating;
    c.positive("seating.firstRowM", seating.firstRowM);
    c.count("seating.rows", seating.rows, 1, 4);
    c.count("seating.seatsPerRow", seating.seatsPerRow, 1, 6);
    c.positive("seating.seatWidthM", seating.seatWidthM);
    c.positive("seating.rowPitchM", seating.rowPitchM);
    for (std::size_t i = 0; i < seating.risersM.size(); ++i) {
        const std::string key = "seating.risersM[" + std::to_string(i) + "]";
        c.finite(key, seating.risersM[i]);
        if (!c.failed() && seating.risersM[i] < 0)
            c.fail(key, "must not be negative, not " + number(seating.risersM[i]));
    }
    c.finite("seating.eyeUprightM", seating.eyeUprightM);
    c.finite("seating.eyeReclinedM", seating.eyeReclinedM);
    c.finite("seating.reclineShiftM", seating.reclineShiftM);
    c.finite("seating.headAboveEyeM", seating.headAboveEyeM);
    c.finite("seating.standingHeadM", seating.standingHeadM);
    if (!c.failed())
        c.count("seating.primaryRow", seating.primaryRow, 1, seating.rows);

    const auto& standards = plan.standards;
    c.finite("standards.maxTopElevationDeg", standards.maxTopElevationDeg);
    c.finite("standards.minBrightnessFL", standards.minBrightnessFL);
    c.finite("standards.referenceDb", standards.referenceDb);
    c.finite("standards.headroomDb", standards.headroomDb);
    c.finite("standards.sensitivityDb", standards.sensitivityDb);
    if (c.failed())
        return c.error;

    // Whether things fit in the room, once every number is sound.
    const ScreenGeometry image = screenGeometry(plan);
    if (image.widthM > room.widthM)
        c.fail("screen.diagonalIn", "the screen (" + number(image.widthM) + " m wide) is wider than the room (" +
                                        number(room.widthM) + " m)");
    else if (image.topM > room.heightM)
        c.fail("screen.bottomM", "the screen's top (" + number(image.topM) + " m) is above the ceiling (" +
                                     number(room.heightM) + " m)");
    const double lastEye = rowEyeDistance(plan, seating.rows);
    if (!c.failed() && lastEye >= room.lengthM)
        c.fail(seating.firstRowM >= room.lengthM ? "seating.firstRowM" : "seating.rowPitchM", "row " + std::to_string(seating.rows) + "'s eyes (" + number(lastEye) +
                                        " m from the screen) are not inside the room (" + number(room.lengthM) +
                                        " m long)");
    const double rowWidth = seating.seatsPerRow * seating.seatWidthM;
    if (!c.failed() && rowWidth > room.widthM)
        c.fail("seating.seatWidthM", "a row (" + number(rowWidth) + " m) is wider than the room (" +
                                         number(room.widthM) + " m)");
    for (std::size_t i = 0; i < plan.speakers.size() && !c.failed(); ++i) {
        const auto& s = plan.speakers[i];
        const std::string key = "speakers[" + std::to_string(i) + "]";
        if (static_cast<std::size_t>(s.role) >= kRoleNames.size()) {
            c.fail(key + ".role", "unknown role");
            break;
        }
        c.finite(key + ".xM", s.xM);
        c.finite(key + ".yM", s.yM);
        c.finite(key + ".zM", s.zM);
        if (!c.failed() && (s.xM < 0 || s.xM > room.widthM))
            c.fail(key + ".xM", number(s.xM) + " is outside the room (0 to " + number(room.widthM) + ")");
        if (!c.failed() && (s.yM < 0 || s.yM > room.lengthM))
            c.fail(key + ".yM", number(s.yM) + " is outside the room (0 to " + number(room.lengthM) + ")");
        if (!c.failed() && (s.zM < 0 || s.zM > room.heightM))
            c.fail(key + ".zM", number(s.zM) + " is outside the room (0 to " + number(room.heightM) + ")");
        for (std::size_t j = 0; j < i && !c.failed(); ++j) {
            if (plan.speakers[j].role == s.role)
                c.fail(key + ".role", std::string(roleName(s.role)) + " is listed twice");
        }
    }
    return c.error;
}

std::vector<PlanSpeaker> recommendedLayout(const Plan& plan)
{
    const Point3 mlp = mainListeningPosition(plan);
    const double x0 = mlp.x, y0 = mlp.y, e = mlp.z;
    const double L = plan.room.lengthM, W = plan.room.widthM, H = plan.room.heightM;
    const double d = y0;
    const double s = std::min(e + 0.6, H - 0.3);
    const double r = H - e;
    const double q = r * std::sin(radians(45));
    const double front = d * std::tan(radians(30));
    const double side = y0 + (x0 - 0.1) * std::tan(radians(10));
    const double back = (L - 0.1 - y0) * std::tan(radians(35));
    return {
        {SpeakerRole::FL, pin(x0 - front, 0.2, W - 0.2), 0, e},
        {SpeakerRole::C, x0, 0, e},
        {SpeakerRole::FR, pin(x0 + front, 0.2, W - 0.2), 0, e},
        {SpeakerRole::SL, 0.1, side, s},
        {SpeakerRole::SR, W - 0.1, side, s},
        {SpeakerRole::BL, pin(x0 - back, 0.1, W - 0.1), L - 0.1, s},
        {SpeakerRole::BR, pin(x0 + back, 0.1, W - 0.1), L - 0.1, s},
        {SpeakerRole::TFL, x0 - q, y0 - q, H},
        {SpeakerRole::TFR, x0 + q, y0 - q, H},
        {SpeakerRole::TRL, x0 - q, y0 + q, H},
        {SpeakerRole::TRR, x0 + q, y0 + q, H},
    };
}

std::vector<PlanSpeaker> effectiveSpeakers(const Plan& plan)
{
    if (plan.speakers.empty())
        return recommendedLayout(plan);
    std::vector<PlanSpeaker> speakers = plan.speakers;
    std::stable_sort(speakers.begin(), speakers.end(),
                     [](const PlanSpeaker& a, const PlanSpeaker& b) { return a.role < b.role; });
    return speakers;
}

}  // namespace cinequill::planner
