// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/cad/dxf_document.h"

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace cinequill::planner {

namespace {

constexpr const char* kStyle = "Standard";
// Dimension arrows, extension line reach past the dimension line and offset from the measured
// point, the gap between the line and its text, and the text's height (mm).
constexpr double kArrow = 100;
constexpr double kExtensionBeyond = 60;
constexpr double kExtensionOffset = 0;
constexpr double kTextGap = 40;
constexpr double kDimensionText = 120;
// dxflib takes the angles of texts and dimension lines in radians (and writes degrees).
constexpr double kUpright = std::numbers::pi / 2;

// dxflib's ASCII writer with every group sent to a string instead of its own file stream, so
// that the text is independent of the locale and nothing reaches the disk before the drawing
// is complete. dxflib insists on opening a file of its own: it gets one that takes nothing.
class MemoryWriter : public DL_WriterA {
public:
    explicit MemoryWriter(std::string& out)
        : DL_WriterA("/dev/null", DL_Codes::AC1015)
        , m_out(out)
    {
    }

    // dxflib writes a DIMENSION without the name of its geometry block: the next one written
    // gets this name, in its place right after the dimension's subclass marker.
    void nameNextDimensionBlock(std::string name) { m_dimensionBlock = std::move(name); }

    void dxfReal(int gc, double value) const override
    {
        if (value == 0 || !std::isfinite(value))
            value = 0;  // no "-0", and a reader gets a number whatever the caller did
        char digits[400];
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
        std::string text(digits, result.ptr);
        if (text.find('.') == std::string::npos)
            text += ".0";
        group(gc, text);
    }
    void dxfInt(int gc, int value) const override { group(gc, std::to_string(value)); }
    void dxfHex(int gc, int value) const override
    {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(value), 16);
        std::string text(digits, result.ptr);
        for (char& c : text)
            c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
        group(gc, text);
    }
    void dxfString(int gc, const char* value) const override { dxfString(gc, std::string(value ? value : "")); }
    void dxfString(int gc, const std::string& value) const override
    {
        group(gc, value);
        if (gc == 100 && value == "AcDbDimension" && !m_dimensionBlock.empty()) {
            group(2, m_dimensionBlock);
            m_dimensionBlock.clear();
        }
    }

private:
    void group(int gc, const std::string& value) const
    {
        write(gc, value);
        // dxflib's objects (the dictionaries and layouts a reader expects) name no owner: each
        // gets the dictionary that lists it, the first one (the root) none.
        if (m_previousWasSection && gc == 2)
            m_section = value;
        m_previousWasSection = gc == 0 && value == "SECTION";
        if (m_section != "OBJECTS")
            return;
        if (gc == 0) {
            m_objectType = value;
        } else if (gc == 5) {
            const auto owner = m_owners.find(value);
            if (m_objects++ == 0)
                write(330, "0");
            else if (owner != m_owners.end())
                write(330, owner->second);
            m_object = value;
        } else if (gc == 350 && (m_objectType == "DICTIONARY" || m_objectType == "ACDBDICTIONARYWDFLT")) {
            m_owners.emplace(value, m_object);
        }
    }

    void write(int gc, const std::string& value) const
    {
        // Group codes right-aligned in three columns, as AutoCAD writes them.
        const std::string code = std::to_string(gc);
        m_out.append(code.size() < 3 ? 3 - code.size() : 0, ' ');
        m_out += code;
        m_out += '\n';
        m_out += value;
        m_out += '\n';
    }

    std::string& m_out;
    mutable std::string m_dimensionBlock;
    mutable bool m_previousWasSection = false;
    mutable std::string m_section;
    mutable std::string m_objectType;
    mutable std::string m_object;
    mutable int m_objects = 0;
    mutable std::map<std::string, std::string> m_owners;  // object handle -> its dictionary's
};

// Colour, width and line type by layer; inside a block, by the block's reference.
DL_Attributes on(const std::string& layer)
{
    return DL_Attributes(layer, 256, -1, "BYLAYER", 1.0);
}
DL_Attributes byBlock()
{
    return DL_Attributes("0", 0, -1, "BYBLOCK", 1.0);
}

struct Dimension {
    std::string layer;
    DxfPoint from, to, line;
    DxfDocument::Along along;
};

using Entity = std::function<void(DL_Dxf&, MemoryWriter&)>;

// What a reader draws for a dimension: the extension lines from the measured points to a little
// past the dimension line, the dimension line with an arrow at each end, and the length above it
// (left of it, reading upward, when the dimension is vertical).
void writeDimensionGeometry(DL_Dxf& dxf, MemoryWriter& w, const Dimension& d)
{
    const bool horizontal = d.along == DxfDocument::Along::X;
    // Coordinates along the measured direction (u) and across it (v).
    const auto uv = [&](const DxfPoint& p) { return horizontal ? DxfPoint{p.x, p.y} : DxfPoint{p.y, p.x}; };
    const auto xy = [&](double u, double v) { return horizontal ? DxfPoint{u, v} : DxfPoint{v, u}; };
    const DxfPoint a = uv(d.from), b = uv(d.to);
    const double lineV = uv(d.line).y;
    const auto segment = [&](DxfPoint p, DxfPoint q) { dxf.writeLine(w, DL_LineData(p.x, p.y, 0, q.x, q.y, 0), byBlock()); };

    for (const DxfPoint& end : {a, b}) {
        const double side = lineV > end.y ? 1 : -1;
        if (std::abs(lineV - end.y) > kExtensionOffset)
            segment(xy(end.x, end.y + side * kExtensionOffset), xy(end.x, lineV + side * kExtensionBeyond));
    }
    segment(xy(a.x, lineV), xy(b.x, lineV));
    const double direction = b.x >= a.x ? 1 : -1;
    for (const auto& [tip, inward] : {std::pair{a.x, direction}, std::pair{b.x, -direction}}) {
        const DxfPoint p = xy(tip, lineV), q = xy(tip + inward * kArrow, lineV + kArrow / 6),
                       r = xy(tip + inward * kArrow, lineV - kArrow / 6);
        dxf.writeSolid(w, DL_SolidData(p.x, p.y, 0, q.x, q.y, 0, r.x, r.y, 0, r.x, r.y, 0), byBlock());
    }
    const double length = std::abs(b.x - a.x);
    const DxfPoint at = horizontal ? xy((a.x + b.x) / 2, lineV + kTextGap) : xy((a.x + b.x) / 2, lineV - kTextGap);
    // Centred on the middle of the line, standing on it.
    dxf.writeText(w,
                  DL_TextData(at.x, at.y, 0, at.x, at.y, 0, kDimensionText, 1, 0, 1, 1, std::to_string(std::llround(length)),
                              kStyle, horizontal ? 0 : kUpright),
                  byBlock());
}

std::string blockName(std::size_t index)
{
    return "*D" + std::to_string(index + 1);
}

}  // namespace

struct DxfDocument::State {
    std::vector<DxfLayer> layers;
    std::pair<DxfPoint, DxfPoint> extent;
    std::vector<Entity> entities;
    std::vector<Dimension> dimensions;
};

DxfDocument::DxfDocument(const std::vector<DxfLayer>& layers, const std::pair<DxfPoint, DxfPoint>& extent)
    : m_state(std::make_unique<State>())
{
    m_state->layers = layers;
    m_state->extent = extent;
}

DxfDocument::~DxfDocument() = default;

void DxfDocument::line(const std::string& layer, DxfPoint from, DxfPoint to)
{
    m_state->entities.push_back([=](DL_Dxf& dxf, MemoryWriter& w) {
        dxf.writeLine(w, DL_LineData(from.x, from.y, 0, to.x, to.y, 0), on(layer));
    });
}

void DxfDocument::polyline(const std::string& layer, const std::vector<DxfPoint>& points, bool closed)
{
    m_state->entities.push_back([=](DL_Dxf& dxf, MemoryWriter& w) {
        dxf.writePolyline(w, DL_PolylineData(static_cast<int>(points.size()), 0, 0, closed ? 1 : 0), on(layer));
        for (const auto& p : points)
            dxf.writeVertex(w, DL_VertexData(p.x, p.y, 0));
        dxf.writePolylineEnd(w);
    });
}

void DxfDocument::rectangle(const std::string& layer, DxfPoint low, DxfPoint high)
{
    polyline(layer, {low, {high.x, low.y}, high, {low.x, high.y}}, true);
}

void DxfDocument::point(const std::string& layer, DxfPoint at)
{
    m_state->entities.push_back(
        [=](DL_Dxf& dxf, MemoryWriter& w) { dxf.writePoint(w, DL_PointData(at.x, at.y, 0), on(layer)); });
}

void DxfDocument::circle(const std::string& layer, DxfPoint centre, double radius)
{
    m_state->entities.push_back([=](DL_Dxf& dxf, MemoryWriter& w) {
        dxf.writeCircle(w, DL_CircleData(centre.x, centre.y, 0, radius), on(layer));
    });
}

void DxfDocument::text(const std::string& layer, DxfPoint at, double height, const std::string& text)
{
    m_state->entities.push_back([=](DL_Dxf& dxf, MemoryWriter& w) {
        dxf.writeText(w, DL_TextData(at.x, at.y, 0, at.x, at.y, 0, height, 1, 0, 0, 0, text, kStyle, 0), on(layer));
    });
}

void DxfDocument::dimension(const std::string& layer, DxfPoint from, DxfPoint to, DxfPoint line, Along along)
{
    const std::size_t index = m_state->dimensions.size();
    m_state->dimensions.push_back({layer, from, to, line, along});
    m_state->entities.push_back([=](DL_Dxf& dxf, MemoryWriter& w) {
        const bool horizontal = along == Along::X;
        const double length = horizontal ? std::abs(to.x - from.x) : std::abs(to.y - from.y);
        // The definition point lies on the dimension line where the second extension line meets it.
        const DxfPoint definition = horizontal ? DxfPoint{to.x, line.y} : DxfPoint{line.x, to.y};
        const DxfPoint middle = horizontal ? DxfPoint{(from.x + to.x) / 2, line.y} : DxfPoint{line.x, (from.y + to.y) / 2};
        DL_DimensionData data(definition.x, definition.y, 0, middle.x, middle.y, 0, 0, 5, 1, 1.0,
                              std::to_string(std::llround(length)), kStyle, 0, 1.0, 1.0);
        data.arrow1Flipped = false;
        data.arrow2Flipped = false;
        w.nameNextDimensionBlock(blockName(index));
        dxf.writeDimLinear(w, data, DL_DimLinearData(from.x, from.y, 0, to.x, to.y, 0, horizontal ? 0 : kUpright, 0), on(layer));
    });
}

std::string DxfDocument::finish() const
{
    std::string out;
    MemoryWriter w(out);
    DL_Dxf dxf;
    const State& s = *m_state;

    dxf.writeHeader(w);
    w.dxfString(9, "$INSUNITS");
    w.dxfInt(70, 4);  // millimetres
    w.dxfString(9, "$MEASUREMENT");
    w.dxfInt(70, 1);  // metric
    w.dxfString(9, "$LUNITS");
    w.dxfInt(70, 2);  // decimal
    w.dxfString(9, "$LUPREC");
    w.dxfInt(70, 0);
    w.dxfString(9, "$DWGCODEPAGE");
    w.dxfString(3, "ANSI_1252");
    w.dxfString(9, "$EXTMIN");
    w.dxfReal(10, s.extent.first.x);
    w.dxfReal(20, s.extent.first.y);
    w.dxfReal(30, 0);
    w.dxfString(9, "$EXTMAX");
    w.dxfReal(10, s.extent.second.x);
    w.dxfReal(20, s.extent.second.y);
    w.dxfReal(30, 0);
    // The dimension style again as the drawing's defaults: some readers draw dimensions from
    // these rather than from the style table.
    for (const auto& [name, value] : {std::pair{"$DIMSCALE", 1.0}, std::pair{"$DIMASZ", kArrow}, std::pair{"$DIMEXE", kExtensionBeyond},
                                      std::pair{"$DIMEXO", kExtensionOffset}, std::pair{"$DIMGAP", kTextGap},
                                      std::pair{"$DIMTXT", kDimensionText}, std::pair{"$DIMTSZ", 0.0}}) {
        w.dxfString(9, name);
        w.dxfReal(40, value);
    }
    for (const auto& [name, value] : {std::pair{"$DIMTAD", 1}, std::pair{"$DIMDEC", 0}, std::pair{"$DIMLUNIT", 2},
                                      std::pair{"$DIMTIH", 0}, std::pair{"$DIMTOH", 0}}) {
        w.dxfString(9, name);
        w.dxfInt(70, value);
    }
    w.dxfString(9, "$TEXTSTYLE");
    w.dxfString(7, kStyle);
    w.dxfString(9, "$DIMSTYLE");
    w.dxfString(2, kStyle);
    w.sectionEnd();

    w.sectionTables();
    dxf.writeVPort(w);
    w.tableLinetypes(3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w.tableEnd();
    w.tableLayers(static_cast<int>(s.layers.size()) + 1);
    dxf.writeLayer(w, DL_LayerData("0", 0), DL_Attributes("", 7, -1, "CONTINUOUS", 1.0));
    for (const auto& layer : s.layers)
        dxf.writeLayer(w, DL_LayerData(layer.name, 0), DL_Attributes("", layer.colour, -1, "CONTINUOUS", 1.0));
    w.tableEnd();
    w.tableStyle(1);
    dxf.writeStyle(w, DL_StyleData(kStyle, 0, 0.0, 1.0, 0.0, 0, kDimensionText, "txt", ""));
    w.tableEnd();
    dxf.writeView(w);
    dxf.writeUcs(w);
    w.tableAppid(1);
    dxf.writeAppid(w, "ACAD");
    w.tableEnd();
    dxf.writeDimStyle(w, kArrow, kExtensionBeyond, kExtensionOffset, kTextGap, kDimensionText);
    dxf.writeBlockRecord(w);
    for (std::size_t i = 0; i < s.dimensions.size(); ++i)
        dxf.writeBlockRecord(w, blockName(i));
    w.tableEnd();
    w.sectionEnd();

    w.sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(w, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(w, block);
    }
    for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
        dxf.writeBlock(w, DL_BlockData(blockName(i), 1, 0.0, 0.0, 0.0));
        writeDimensionGeometry(dxf, w, s.dimensions[i]);
        dxf.writeEndBlock(w, blockName(i));
    }
    w.sectionEnd();

    w.sectionEntities();
    for (const auto& entity : s.entities)
        entity(dxf, w);
    w.sectionEnd();

    dxf.writeObjects(w);
    dxf.writeObjectsEnd(w);
    w.dxfEOF();
    return out;
}

}  // namespace cinequill::planner
