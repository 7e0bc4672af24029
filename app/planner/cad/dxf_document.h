// SPDX-License-Identifier: GPL-3.0-or-later
//
// A DXF R2000 drawing in millimetres ($INSUNITS 4), written with dxflib and held in memory until
// it is complete: the header, the tables (with the given layers), the blocks, the entities and
// the objects. Each DIMENSION gets the anonymous block with its lines, arrows and text that
// R2000 readers draw it from (dxflib writes the entity only). Numbers are written with "." and
// the shortest digits that read back as the same double, whatever the locale.
//
//   DxfDocument doc({{"WALLS", 7}, {"TEXT", 7}}, {{0, -8000}, {16000, 1000}});
//   doc.polyline("WALLS", {{0, 0}, {6200, 0}, {6200, -7400}, {0, -7400}}, true);
//   doc.text("TEXT", {0, 500}, 250, "Plan view");
//   const std::string bytes = doc.finish();
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cinequill::planner {

struct DxfPoint {
    double x = 0;
    double y = 0;
};

struct DxfLayer {
    std::string name;
    int colour = 7;  // AutoCAD colour index
};

class DxfDocument {
public:
    // The layers every entity is put on, and the drawing's extent (for a reader's first view).
    DxfDocument(const std::vector<DxfLayer>& layers, const std::pair<DxfPoint, DxfPoint>& extent);
    ~DxfDocument();
    DxfDocument(const DxfDocument&) = delete;
    DxfDocument& operator=(const DxfDocument&) = delete;

    void line(const std::string& layer, DxfPoint from, DxfPoint to);
    // An LWPOLYLINE through the points, closed back to the first one when asked.
    void polyline(const std::string& layer, const std::vector<DxfPoint>& points, bool closed);
    void rectangle(const std::string& layer, DxfPoint low, DxfPoint high);
    void point(const std::string& layer, DxfPoint at);
    void circle(const std::string& layer, DxfPoint centre, double radius);
    // A single line of plain ASCII text, its baseline starting at `at`.
    void text(const std::string& layer, DxfPoint at, double height, const std::string& text);
    // A linear DIMENSION measuring from `from` to `to` along x (horizontal) or y (vertical),
    // its dimension line through `line`, the measured length written in whole millimetres.
    enum class Along { X, Y };
    void dimension(const std::string& layer, DxfPoint from, DxfPoint to, DxfPoint line, Along along);

    // The whole file.
    std::string finish() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace cinequill::planner
