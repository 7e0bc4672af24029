// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/cad/dxf_drawing.h"

#include "core/replacing_file.h"
#include "planner/cad/dxf_document.h"
#include "planner/cad/room_parts.h"
#include "planner/geometry.h"
#include "planner/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace cinequill::planner {

namespace {

constexpr double kMillimetres = 1000;
// Text heights (mm): labels beside their marks, and each view's title.
constexpr double kLabel = 150;
constexpr double kTitle = 250;
// A label starts this far right of and above its mark.
constexpr double kLabelOffset = 80;
// Between the plan's right wall and the section's screen wall: the plan's throw dimension and
// the section's height dimensions on its left.
constexpr double kSectionGap = 4000;
// How far out dimension lines stand from the walls, and between stacked ones.
constexpr double kDimensionOut = 500;
constexpr double kDimensionStep = 450;
// A head's radius around its centre, below the head top (as the sheet draws it).
constexpr double kHeadRadiusM = 0.09;

const std::vector<DxfLayer> kLayers = {
    {"WALLS", 7},   {"SCREEN", 5},      {"RISERS", 8},       {"SEATS", 94},
    {"SPEAKERS", 1}, {"SUBWOOFERS", 6},  {"PROJECTOR", 150},  {"BEAM", 40},
    {"SIGHTLINES", 3}, {"REFLECTIONS", 30}, {"DIMENSIONS", 250}, {"TEXT", 7},
};

std::string millimetres(double metres)
{
    return std::to_string(std::llround(metres * kMillimetres));
}

// Labels of marks that fall on one spot of a view are written once, their texts joined: a
// section shows FL and FR, and their reflections, at the same place.
class Labels {
public:
    // Below its mark when asked (a reflection point's label, clear of the speakers' above theirs).
    void add(const std::string& layer, DxfPoint at, const std::string& text, bool below = false)
    {
        const auto key = std::make_tuple(layer, std::llround(at.x), std::llround(at.y));
        const DxfPoint start{at.x + kLabelOffset, below ? at.y - kLabelOffset - kLabel : at.y + kLabelOffset};
        auto [it, added] = m_labels.try_emplace(key, Label{start, text, below});
        if (!added)
            it->second.text += ", " + text;
        else
            m_order.push_back(key);
    }

    // Labels below their marks (reflection points, which crowd where several speakers reflect
    // off one wall) step further down until they clear the labels already written; the others
    // stay beside their marks.
    void write(DxfDocument& doc) const
    {
        struct Box {
            double left, bottom, right, top;
            bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
        };
        std::vector<Box> placed;
        const auto boxAt = [](DxfPoint at, const std::string& text) {
            return Box{at.x, at.y, at.x + kCharWidth * static_cast<double>(text.size()), at.y + kLabel};
        };
        for (const auto& key : m_order) {
            const Label& label = m_labels.at(key);
            DxfPoint at = label.at;
            const auto clashes = [&] {
                const Box box = boxAt(at, label.text);
                return std::any_of(placed.begin(), placed.end(), [&](const Box& o) { return box.overlaps(o); });
            };
            for (int step = 0; label.below && step < kMaxSteps && clashes(); ++step)
                at.y -= kLabelStep;
            placed.push_back(boxAt(at, label.text));
            doc.text(std::get<0>(key), at, kLabel, label.text);
        }
    }

private:
    // A character's width at label height, generously (CAD fonts differ), the step down between
    // stacked labels, and how far a label may go before it is left where it clashes.
    static constexpr double kCharWidth = 0.75 * kLabel;
    static constexpr double kLabelStep = 1.3 * kLabel;
    static constexpr int kMaxSteps = 6;

    struct Label {
        DxfPoint at;
        std::string text;
        bool below = false;
    };
    using Key = std::tuple<std::string, long long, long long>;
    std::map<Key, Label> m_labels;
    std::vector<Key> m_order;
};

const char* layerOf(PartKind kind)
{
    switch (kind) {
    case PartKind::Screen:
        return "SCREEN";
    case PartKind::Riser:
        return "RISERS";
    case PartKind::Seat:
        return "SEATS";
    case PartKind::Speaker:
        return "SPEAKERS";
    case PartKind::Subwoofer:
        return "SUBWOOFERS";
    case PartKind::Projector:
        return "PROJECTOR";
    }
    return "0";
}

const char* surfaceText(Surface surface)
{
    switch (surface) {
    case Surface::LeftWall:
        return "left wall";
    case Surface::RightWall:
        return "right wall";
    case Surface::Ceiling:
        return "ceiling";
    }
    return "";
}

struct Drawing {
    const Plan& plan;
    const PlanReport report;
    const std::vector<RoomPart> parts;
    const ScreenGeometry screen;
    const Point3 mlp;
    const Point3 lens;
    const double W, L, H;
    const double sectionX;

    explicit Drawing(const Plan& p)
        : plan(p)
        , report(computeReport(p))
        , parts(roomParts(p))
        , screen(screenGeometry(p))
        , mlp(mainListeningPosition(p))
        , lens(lensPosition(p))
        , W(p.room.widthM)
        , L(p.room.lengthM)
        , H(p.room.heightM)
        , sectionX(dxfSectionOriginX(p))
    {
    }

    // Plan view: from above, screen wall at the top.
    static DxfPoint top(double x, double y) { return {x * kMillimetres, -y * kMillimetres}; }
    static DxfPoint top(const Point3& p) { return top(p.x, p.y); }
    // Section: from the left wall, screen wall on the left.
    DxfPoint side(double y, double z) const { return {sectionX + y * kMillimetres, z * kMillimetres}; }
    DxfPoint side(const Point3& p) const { return side(p.y, p.z); }

    // The lowest and highest corners of everything drawn, dimensions and titles included.
    std::pair<DxfPoint, DxfPoint> extent() const
    {
        const double rows = plan.seating.rows;
        return {{-(kDimensionOut + (rows + 1) * kDimensionStep + 1000), -std::max(L, lens.y + 1) * kMillimetres - 1000},
                {sectionX + std::max(L, lens.y + 1) * kMillimetres + 2 * kDimensionOut + 1000,
                 std::max(kDimensionOut + 2 * kTitle + 600, H * kMillimetres + 3 * kTitle + 600)}};
    }

    void planView(DxfDocument& doc) const;
    void sectionView(DxfDocument& doc) const;
};

void Drawing::planView(DxfDocument& doc) const
{
    Labels labels;
    doc.rectangle("WALLS", top(0, 0), top(W, L));
    for (const auto& part : parts) {
        const char* layer = layerOf(part.kind);
        if (part.kind == PartKind::Speaker) {
            doc.point(layer, top(part.at));
            doc.line(layer, top(part.at), top(mlp));
            labels.add(layer, top(part.at), part.name);
            continue;
        }
        doc.rectangle(layer, top(part.low.x, part.low.y), top(part.high.x, part.high.y));
        if (part.kind == PartKind::Subwoofer) {
            doc.point(layer, top(part.at));
            labels.add(layer, top(part.at), part.name);
        } else if (part.kind == PartKind::Projector) {
            labels.add("TEXT", top(part.high.x, part.high.y), "Projector");
        }
    }
    doc.line("BEAM", top(lens), top(screen.centreXM - screen.widthM / 2, 0));
    doc.line("BEAM", top(lens), top(screen.centreXM + screen.widthM / 2, 0));
    for (const auto& r : report.reflections) {
        doc.point("REFLECTIONS", top(r.point));
        labels.add("REFLECTIONS", top(r.point), std::string(roleName(r.role)) + " " + surfaceText(r.surface), true);
    }
    doc.point("SEATS", top(mlp));
    labels.add("SEATS", top(mlp), "MLP");
    labels.write(doc);

    const auto& st = plan.seating;
    const double rowLeft = seatX(plan, 1) - st.seatWidthM / 2;
    for (int r = 1; r <= st.rows; ++r)
        doc.text("TEXT", {rowLeft * kMillimetres - 900, -rowEyeDistance(plan, r) * kMillimetres - kLabel / 2}, kLabel,
                 "Row " + std::to_string(r));
    doc.text("TEXT", {screen.centreXM * kMillimetres - 300, -kScreenDepthM * kMillimetres - 250}, kLabel, "Screen");
    doc.text("TEXT", {0, kDimensionOut + 2 * kTitle + 350}, kTitle, "PLAN VIEW");
    doc.text("TEXT", {0, kDimensionOut + kTitle + 200}, kLabel, "From above, screen wall at the top (mm)");
    if (lens.y + plan.projector.bodyDepthM > L)
        doc.text("TEXT", {0, -L * kMillimetres - 400}, kLabel,
                 "The projector does not fit: its lens is " + millimetres(lens.y) + " from the screen wall, its body reaches " +
                     millimetres(lens.y + plan.projector.bodyDepthM) + " in a room " + millimetres(L) + " long");

    // The room outside the walls; each row's eye distance further out on the left; the throw on
    // the right.
    using Along = DxfDocument::Along;
    doc.dimension("DIMENSIONS", top(0, 0), top(W, 0), {0, kDimensionOut}, Along::X);
    doc.dimension("DIMENSIONS", top(0, 0), top(0, L), {-kDimensionOut, 0}, Along::Y);
    for (int r = 1; r <= st.rows; ++r)
        doc.dimension("DIMENSIONS", top(0, 0), top(rowLeft, rowEyeDistance(plan, r)),
                      {-(kDimensionOut + r * kDimensionStep), 0}, Along::Y);
    doc.dimension("DIMENSIONS", top(W, 0), top(lens), {W * kMillimetres + kDimensionOut, 0}, Along::Y);
    // Every speaker from the left wall and from the screen wall, the dimension lines running
    // from the wall to the speaker.
    for (const auto& part : parts) {
        if (part.kind != PartKind::Speaker && part.kind != PartKind::Subwoofer)
            continue;
        const DxfPoint at = top(part.at);
        if (std::llround(part.at.x * kMillimetres) != 0)
            doc.dimension("DIMENSIONS", top(0, part.at.y), at, at, Along::X);
        if (std::llround(part.at.y * kMillimetres) != 0)
            doc.dimension("DIMENSIONS", top(part.at.x, 0), at, at, Along::Y);
    }
}

void Drawing::sectionView(DxfDocument& doc) const
{
    Labels labels;
    const auto& st = plan.seating;
    const int middle = (st.seatsPerRow + 1) / 2;
    doc.rectangle("WALLS", side(0, 0), side(L, H));
    for (const auto& part : parts) {
        const char* layer = layerOf(part.kind);
        if (part.kind == PartKind::Speaker) {
            doc.point(layer, side(part.at));
            doc.line(layer, side(part.at), side(mlp));
            labels.add(layer, side(part.at), part.name);
            continue;
        }
        // A row's seats stand one behind the other from the side: its middle one stands for it.
        if (part.kind == PartKind::Seat && part.at.x != seatX(plan, middle))
            continue;
        doc.rectangle(layer, side(part.low.y, part.low.z), side(part.high.y, part.high.z));
        if (part.kind == PartKind::Subwoofer) {
            doc.point(layer, side(part.at));
            labels.add(layer, side(part.at), part.name);
        } else if (part.kind == PartKind::Projector) {
            labels.add("TEXT", side(part.high.y, part.high.z), "Projector");
        }
    }
    doc.line("BEAM", side(lens), side(0, screen.topM));
    doc.line("BEAM", side(lens), side(0, screen.bottomM));

    // Each row's view from its middle seat to the screen's bottom edge, upright and reclined,
    // over the heads in front.
    for (int r = 1; r <= st.rows; ++r) {
        const Point3 upright = uprightEye(plan, r, middle), reclined = reclinedEye(plan, r, middle);
        doc.line("SIGHTLINES", side(upright), side(0, screen.bottomM));
        doc.line("SIGHTLINES", side(reclined), side(0, screen.bottomM));
        doc.circle("SIGHTLINES", side(upright.y, upright.z + st.headAboveEyeM - kHeadRadiusM), kHeadRadiusM * kMillimetres);
        doc.circle("SIGHTLINES", side(reclined.y, reclined.z + st.headAboveEyeM - kHeadRadiusM),
                   kHeadRadiusM * kMillimetres);
        doc.text("TEXT", {side(upright).x - 300, -400}, kLabel, "Row " + std::to_string(r));
    }
    // The ceiling's reflection points; those on the side walls would stand in the middle of the
    // room here, over the seats.
    for (const auto& r : report.reflections) {
        if (r.surface != Surface::Ceiling)
            continue;
        doc.point("REFLECTIONS", side(r.point));
        labels.add("REFLECTIONS", side(r.point), std::string(roleName(r.role)) + " " + surfaceText(r.surface), true);
    }
    doc.point("SEATS", side(mlp));
    labels.add("SEATS", side(mlp), "MLP");
    labels.write(doc);
    doc.text("TEXT", {sectionX, H * kMillimetres + 2 * kTitle + 250}, kTitle, "SECTION");
    doc.text("TEXT", {sectionX, H * kMillimetres + kTitle + 100}, kLabel, "From the left wall, screen wall on the left (mm)");

    using Along = DxfDocument::Along;
    doc.dimension("DIMENSIONS", side(L, 0), side(L, H), {side(L, 0).x + kDimensionOut, 0}, Along::Y);
    int out = 1;
    for (double height : {screen.bottomM, screen.topM, lens.z})
        doc.dimension("DIMENSIONS", side(0, 0), side(0, height), {sectionX - (out++) * kDimensionStep, 0}, Along::Y);
    for (const auto& riser : riserSpans(plan)) {
        const double y = riser.fromM + 0.15;
        doc.dimension("DIMENSIONS", side(y, 0), side(y, riser.heightM), side(y, 0), Along::Y);
    }
}

}  // namespace

double dxfSectionOriginX(const Plan& plan)
{
    return plan.room.widthM * kMillimetres + kSectionGap;
}

std::string dxfDrawing(const Plan& plan)
{
    const Drawing drawing(plan);
    DxfDocument doc(kLayers, drawing.extent());
    drawing.planView(doc);
    drawing.sectionView(doc);
    return doc.finish();
}

std::optional<std::string> writeDxfDrawing(const Plan& plan, const std::string& path)
{
    if (const auto refused = validatePlan(plan))
        return "the plan is refused: " + *refused;
    const std::string bytes = dxfDrawing(plan);
    korvana::ReplacingFile file(path);
    if (!file.isOpen() || !file.write(bytes) || !file.commit())
        return file.error();
    return std::nullopt;
}

}  // namespace cinequill::planner
