// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/cad/room_parts.h"

#include <algorithm>

namespace cinequill::planner {

namespace {

RoomPart boxAround(PartKind kind, std::string name, const Point3& at, double width, double depth, double height)
{
    // A box centred on its placing point: a speaker 0.22 m wide at x 0.5 spans 0.39 to 0.61; depth
    // runs along y and height along z.
    return {kind, std::move(name), at, {at.x - width / 2, at.y - depth / 2, at.z - height / 2},
            {at.x + width / 2, at.y + depth / 2, at.z + height / 2}};
}

}  // namespace

std::vector<RiserSpan> riserSpans(const Plan& plan)
{
    const auto& st = plan.seating;
    // A row's front edge is half a row pitch in front of its eyes, clamped at the screen wall (0).
    const auto frontEdge = [&](int row) { return std::max(0.0, rowEyeDistance(plan, row) - st.rowPitchM / 2); };
    std::vector<RiserSpan> out;
    for (int r = 1; r <= st.rows; ++r) {
        const double height = rowRiser(plan, r);
        // Rows whose riser is zero or negative stand on the floor and get no span.
        if (height <= 0)
            continue;
        // Each span runs to the next row's front edge, whether or not that row has a riser: with a
        // first row at 2.8 m and a 1.2 m pitch, row 2 runs from 3.4 to 4.6 m.
        out.push_back({r, frontEdge(r), r < st.rows ? frontEdge(r + 1) : plan.room.lengthM, height});
    }
    return out;
}

std::vector<RoomPart> roomParts(const Plan& plan)
{
    const ScreenGeometry screen = screenGeometry(plan);
    const double W = plan.room.widthM, L = plan.room.lengthM;
    const auto& st = plan.seating;
    std::vector<RoomPart> out;

    // Placed at the image's centre; the box stands kScreenDepthM out from the screen wall and runs
    // from the image's bottom to its top.
    out.push_back({PartKind::Screen, "Screen", {screen.centreXM, 0, screen.bottomM + screen.heightM / 2},
                   {screen.centreXM - screen.widthM / 2, 0, screen.bottomM},
                   {screen.centreXM + screen.widthM / 2, kScreenDepthM, screen.topM}});

    // A riser fills the room's full width from the floor up to its height, placed at its front
    // edge at mid-width.
    for (const auto& riser : riserSpans(plan))
        out.push_back({PartKind::Riser, "Row " + std::to_string(riser.row) + " riser", {W / 2, riser.fromM, 0},
                       {0, riser.fromM, 0}, {W, riser.toM, riser.heightM}});

    // Seats a little narrower than their pitch, so that neighbours show as separate seats.
    const double inset = std::min(0.03, st.seatWidthM / 10);
    for (int r = 1; r <= st.rows; ++r) {
        const double y = rowEyeDistance(plan, r), floor = rowRiser(plan, r);
        for (int j = 1; j <= st.seatsPerRow; ++j) {
            const double x = seatX(plan, j);
            out.push_back({PartKind::Seat, "Row " + std::to_string(r) + " seat " + std::to_string(j), {x, y, floor},
                           {x - st.seatWidthM / 2 + inset, std::max(0.0, y - kSeatDepthM / 2), floor},
                           {x + st.seatWidthM / 2 - inset, std::min(L, y + kSeatDepthM / 2), floor + kSeatHeightM}});
        }
    }

    for (const auto& speaker : effectiveSpeakers(plan))
        out.push_back(boxAround(PartKind::Speaker, std::string(roleName(speaker.role)), {speaker.xM, speaker.yM, speaker.zM},
                                kSpeakerWidthM, kSpeakerDepthM, kSpeakerHeightM));

    // A cabinet around each subwoofer's driver, kept inside the room: a subwoofer in a corner or
    // on the floor has its cabinet against the walls, not through them.
    int number = 0;
    for (const auto& sub : effectiveSubwoofers(plan)) {
        const auto inside = [](double at, double size) {
            // A driver at 0.1 gives 0.1 - 0.2 = -0.1, which clamps to 0, so the cabinet spans 0 to
            // 0.4; in a room smaller than the cabinet, the upper bound is 0.
            return std::clamp(at - kSubwooferSizeM / 2, 0.0, std::max(0.0, size - kSubwooferSizeM));
        };
        const Point3 low{inside(sub.xM, W), inside(sub.yM, L), inside(sub.zM, plan.room.heightM)};
        out.push_back({PartKind::Subwoofer, "Subwoofer " + std::to_string(++number), {sub.xM, sub.yM, sub.zM}, low,
                       {low.x + kSubwooferSizeM, low.y + kSubwooferSizeM, low.z + kSubwooferSizeM}});
    }

    // The body behind the lens, hung no higher than the ceiling.
    const Point3 lens = lensPosition(plan);
    // With a 2.4 m lens the top is at 2.52 m; in a 2.7 m room, a lens at 2.65 m would have its top
    // clamped to 2.7, so the body no longer centres on the lens.
    const double top = std::min(lens.z + kProjectorHeightM / 2, plan.room.heightM);
    out.push_back({PartKind::Projector, "Projector", lens, {lens.x - kProjectorWidthM / 2, lens.y, top - kProjectorHeightM},
                   {lens.x + kProjectorWidthM / 2, lens.y + std::max(plan.projector.bodyDepthM, 0.05), top}});
    return out;
}

}  // namespace cinequill::planner
