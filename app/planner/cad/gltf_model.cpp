// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/cad/gltf_model.h"

#include "core/replacing_file.h"
#include "planner/cad/room_parts.h"
#include "planner/geometry.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>

namespace cinequill::planner {

namespace {

using Vec3 = std::array<double, 3>;

// The plan's (x, y, z) in glTF's axes.
Vec3 toGltf(const Point3& p)
{
    // Swaps the last two coordinates: the plan's height becomes glTF's y (up) and the distance
    // from the screen wall becomes glTF's z, so a point 2 m from the left wall, 3 m from the
    // screen wall and 1 m up, (2, 3, 1), becomes (2, 1, 3).
    return {p.x, p.z, p.y};
}

// Only addition and scaling are defined, so differences are written as a + b * -1 throughout the
// file.
Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 operator*(const Vec3& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

// Base colour channels from 0 to 1 and the PBR roughness factor, copied into each material by the
// ModelBuilder constructor.
struct Colour {
    double r, g, b;
    double roughness;
};

// Flat colours a viewer can tell apart at a glance.
enum class Look { Wall, Floor, Ceiling, Screen, Riser, Seat, Speaker, Subwoofer, Projector };
struct LookMaterial {
    Look look;
    const char* name;
    Colour colour;
};
// Must list the looks in the enum's order: the constructor pushes one material per entry in this
// order, and add() uses static_cast<int>(look) as the material index, so reordering either one
// gives parts the wrong colours.
constexpr std::array<LookMaterial, 9> kLooks = {{
    {Look::Wall, "Wall", {0.55, 0.53, 0.50, 0.9}},
    {Look::Floor, "Floor", {0.25, 0.22, 0.20, 0.9}},
    {Look::Ceiling, "Ceiling", {0.70, 0.70, 0.70, 0.9}},
    {Look::Screen, "Screen", {0.95, 0.95, 0.95, 0.6}},
    {Look::Riser, "Riser", {0.35, 0.33, 0.32, 0.9}},
    {Look::Seat, "Seat", {0.45, 0.08, 0.10, 0.8}},
    {Look::Speaker, "Speaker", {0.08, 0.08, 0.09, 0.5}},
    {Look::Subwoofer, "Subwoofer", {0.15, 0.12, 0.25, 0.5}},
    {Look::Projector, "Projector", {0.80, 0.80, 0.82, 0.4}},
}};

// Walls, floor and ceiling are not room parts, so Look::Wall serves only as the fallback for a
// kind the switch does not name.
Look lookOf(PartKind kind)
{
    switch (kind) {
    case PartKind::Screen:
        return Look::Screen;
    case PartKind::Riser:
        return Look::Riser;
    case PartKind::Seat:
        return Look::Seat;
    case PartKind::Speaker:
        return Look::Speaker;
    case PartKind::Subwoofer:
        return Look::Subwoofer;
    case PartKind::Projector:
        return Look::Projector;
    }
    return Look::Wall;
}

// Triangles in node space: positions, normals and the indices of each triangle's corners.
struct MeshData {
    std::vector<float> positions;
    std::vector<float> normals;
    // 16-bit indices cap a mesh at 65536 vertices; a quad adds 4 and a box 24, far below that.
    std::vector<std::uint16_t> indices;

    // A rectangle around centre spanning ±halfU along u and ±halfV along v, facing n = u × v
    // (counter-clockwise seen from the side it faces, as glTF's front faces are).
    void quad(const Vec3& centre, const Vec3& u, double halfU, const Vec3& v, double halfV, const Vec3& n)
    {
        // Index of this quad's first new vertex, so the six indices below refer only to the four
        // corners added here.
        const auto first = static_cast<std::uint16_t>(positions.size() / 3);
        // The corners (-,-), (+,-), (+,+), (-,+) go counter-clockwise around u × v, and the
        // triangles (0,1,2) and (0,2,3) keep that winding.
        for (const auto& [su, sv] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            const Vec3 p = centre + u * (su * halfU) + v * (sv * halfV);
            positions.insert(positions.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
            // Every corner carries the face normal; each quad has its own vertices, so boxes shade
            // flat with sharp edges.
            normals.insert(normals.end(), {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(first + i));
    }

    // A box between two corners, its faces outward.
    void box(const Vec3& low, const Vec3& high)
    {
        const Vec3 centre = (low + high) * 0.5;
        // Half the size, computed as (high - low) / 2: low (0,0,0) and high (2,1,4) give centre
        // (1,0.5,2) and half (1,0.5,2).
        const Vec3 half = (high + low * -1) * 0.5;
        const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
        const Vec3 nX{-1, 0, 0}, nY{0, -1, 0}, nZ{0, 0, -1};
        // Each face's u and v are ordered so that u × v is its outward normal: Y×Z = X, Z×Y = -X,
        // Z×X = Y, X×Z = -Y, X×Y = Z and Y×X = -Z.
        quad(centre + X * half[0], Y, half[1], Z, half[2], X);
        quad(centre + nX * half[0], Z, half[2], Y, half[1], nX);
        quad(centre + Y * half[1], Z, half[2], X, half[0], Y);
        quad(centre + nY * half[1], X, half[0], Z, half[2], nY);
        quad(centre + Z * half[2], X, half[0], Y, half[1], Z);
        quad(centre + nZ * half[2], Y, half[1], X, half[0], nZ);
    }
};

class ModelBuilder {
public:
    ModelBuilder()
    {
        m_model.asset.version = "2.0";
        m_model.asset.generator = "Cinequill 3D";
        // A single buffer receives the data of every buffer view; addView always writes into
        // buffers[0].
        m_model.buffers.emplace_back();
        for (const auto& look : kLooks) {
            tinygltf::Material material;
            material.name = look.name;
            material.pbrMetallicRoughness.baseColorFactor = {look.colour.r, look.colour.g, look.colour.b, 1.0};
            material.pbrMetallicRoughness.metallicFactor = 0.0;
            material.pbrMetallicRoughness.roughnessFactor = look.colour.roughness;
            m_model.materials.push_back(std::move(material));
        }
        // Node 0 is the root and the only node the scene lists; add() attaches every later node as
        // its child.
        tinygltf::Node root;
        root.name = "Room";
        m_model.nodes.push_back(std::move(root));
        tinygltf::Scene scene;
        scene.name = "Room";
        scene.nodes = {0};
        m_model.scenes.push_back(std::move(scene));
        m_model.defaultScene = 0;
    }

    // A node under the root at translation, with the mesh and, when given, a rotation
    // (quaternion x, y, z, w).
    void add(const std::string& name, const Vec3& translation, const MeshData& mesh, Look look,
             const std::vector<double>& rotation = {})
    {
        tinygltf::Node node;
        node.name = name;
        node.translation = {translation[0], translation[1], translation[2]};
        node.rotation = rotation;
        // Every node gets a mesh of its own, even when two parts have identical geometry.
        node.mesh = addMesh(name, mesh, static_cast<int>(look));
        // The node's index is the node count before the push_back below, so this child index
        // points at the node about to be appended.
        m_model.nodes[0].children.push_back(static_cast<int>(m_model.nodes.size()));
        m_model.nodes.push_back(std::move(node));
    }

    tinygltf::Model& model() { return m_model; }

private:
    int addView(const void* data, std::size_t bytes, int target)
    {
        auto& buffer = m_model.buffers[0].data;
        // Rounds the buffer's size up to a multiple of 4 with zero bytes: 18 becomes 20. Index
        // data (2 bytes each) can leave the end unaligned, and float data must start at a 4-byte
        // offset.
        buffer.resize((buffer.size() + 3) / 4 * 4, 0);  // every view starts on a 4-byte boundary
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        view.target = target;
        const auto* begin = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), begin, begin + bytes);
        m_model.bufferViews.push_back(view);
        return static_cast<int>(m_model.bufferViews.size() - 1);
    }

    // Only the POSITION accessor is given min and max, which glTF requires for that attribute.
    int addAccessor(int view, int componentType, int type, std::size_t count, std::vector<double> min = {},
                    std::vector<double> max = {})
    {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        accessor.minValues = std::move(min);
        accessor.maxValues = std::move(max);
        m_model.accessors.push_back(std::move(accessor));
        return static_cast<int>(m_model.accessors.size() - 1);
    }

    int addMesh(const std::string& name, const MeshData& mesh, int material)
    {
        // Positions are stored flat as x, y, z, so i % 3 picks the axis each value widens.
        std::vector<double> min(3, INFINITY), max(3, -INFINITY);
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            min[i % 3] = std::min(min[i % 3], static_cast<double>(mesh.positions[i]));
            max[i % 3] = std::max(max[i % 3], static_cast<double>(mesh.positions[i]));
        }
        const std::size_t vertices = mesh.positions.size() / 3;
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = material;
        primitive.attributes["POSITION"] =
            addAccessor(addView(mesh.positions.data(), mesh.positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices, min, max);
        primitive.attributes["NORMAL"] =
            addAccessor(addView(mesh.normals.data(), mesh.normals.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
        // Six indices per quad, so a box's index accessor counts 36.
        primitive.indices = addAccessor(
            addView(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, mesh.indices.size());
        tinygltf::Mesh out;
        out.name = name;
        out.primitives.push_back(std::move(primitive));
        m_model.meshes.push_back(std::move(out));
        return static_cast<int>(m_model.meshes.size() - 1);
    }

    tinygltf::Model m_model;
};

// The rotation (x, y, z, w) that turns +z toward direction: a turn about y, then a tilt.
std::vector<double> facing(const Vec3& direction)
{
    // The yaw is the angle about y from +z toward the direction's x, and the pitch is its
    // elevation above the horizontal. Direction (1, 0, 0) gives yaw π/2 and pitch 0, a quarter
    // turn about y that carries +z onto +x. A zero direction gives both angles 0 and no turn.
    const double yaw = std::atan2(direction[0], direction[2]);
    const double pitch = std::atan2(direction[1], std::hypot(direction[0], direction[2]));
    // Turning +z about +x by a positive angle lowers it: tilting up is the negative angle.
    const double sy = std::sin(yaw / 2), cy = std::cos(yaw / 2);
    const double sp = std::sin(-pitch / 2), cp = std::cos(-pitch / 2);
    // (0, sy, 0, cy) · (sp, 0, 0, cp)
    return {cy * sp, sy * cp, -sy * sp, cy * cp};
}

void addWalls(ModelBuilder& builder, const PlanRoom& room)
{
    const double W = room.widthM, L = room.lengthM, H = room.heightM;
    const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    // The centre is in plan coordinates and is converted with toGltf, but u, v and inward are
    // already glTF axes, with y up.
    struct Wall {
        const char* name;
        Point3 centre;  // plan coordinates
        Vec3 u;
        double halfU;
        Vec3 v;
        double halfV;
        Vec3 inward;
        Look look;
    };
    // Each wall's u × v equals its inward normal (Floor: Z×X = Y, up), so its front face looks
    // into the room. Viewers that cull back faces show the walls only from inside.
    const Wall walls[] = {
        {"Floor", {W / 2, L / 2, 0}, Z, L / 2, X, W / 2, Y, Look::Floor},
        {"Ceiling", {W / 2, L / 2, H}, X, W / 2, Z, L / 2, Y * -1, Look::Ceiling},
        {"Screen wall", {W / 2, 0, H / 2}, X, W / 2, Y, H / 2, Z, Look::Wall},
        {"Back wall", {W / 2, L, H / 2}, Y, H / 2, X, W / 2, Z * -1, Look::Wall},
        {"Left wall", {0, L / 2, H / 2}, Y, H / 2, Z, L / 2, X, Look::Wall},
        {"Right wall", {W, L / 2, H / 2}, Z, L / 2, Y, H / 2, X * -1, Look::Wall},
    };
    for (const auto& wall : walls) {
        MeshData mesh;
        // The quad is centred on the node's origin, and the node's translation puts it in place.
        mesh.quad({0, 0, 0}, wall.u, wall.halfU, wall.v, wall.halfV, wall.inward);
        builder.add(wall.name, toGltf(wall.centre), mesh, wall.look);
    }
}

}  // namespace

std::string gltfModel(const Plan& plan)
{
    ModelBuilder builder;
    addWalls(builder, plan.room);
    const Vec3 mlp = toGltf(mainListeningPosition(plan));
    for (const auto& part : roomParts(plan)) {
        // Each part's node sits at its point, and its mesh is built relative to that point.
        const Vec3 at = toGltf(part.at);
        MeshData mesh;
        if (part.kind == PartKind::Speaker) {
            // Built facing +z, then turned toward the listener.
            mesh.box({-kSpeakerWidthM / 2, -kSpeakerHeightM / 2, -kSpeakerDepthM / 2},
                     {kSpeakerWidthM / 2, kSpeakerHeightM / 2, kSpeakerDepthM / 2});
            // The box's +z face is turned along the vector from the speaker to the main listening
            // position.
            builder.add(part.name, at, mesh, Look::Speaker, facing(mlp + at * -1));
            continue;
        }
        // Shifts the part's corners by -at, so the box lies around the node origin and the
        // translation puts it back where the plan has it.
        mesh.box(toGltf(part.low) + at * -1, toGltf(part.high) + at * -1);
        builder.add(part.name, at, mesh, lookOf(part.kind));
    }
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The flags ask for no pretty printing and a binary result, so the model is written as GLB. An
    // empty string is this function's only sign that writing failed.
    if (!writer.WriteGltfSceneToStream(&builder.model(), out, false, true))
        return {};
    return out.str();
}

std::optional<std::string> writeGltfModel(const Plan& plan, const std::string& path)
{
    if (const auto refused = validatePlan(plan))
        return "the plan is refused: " + *refused;
    const std::string bytes = gltfModel(plan);
    korvana::ReplacingFile file(path);
    // Opened before the model's result is checked, so an unusable path is reported ahead of a
    // writing failure, and nothing is written or committed when the bytes are empty.
    if (!file.isOpen())
        return file.error();
    if (bytes.empty()) {
        // The failure is passed to the file so the caller gets it through file.error(), like the
        // file's own errors.
        file.fail("the glTF library could not write the model");
        return file.error();
    }
    if (!file.write(bytes) || !file.commit())
        return file.error();
    return std::nullopt;
}

}  // namespace cinequill::planner
