// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/fab_model_reader.h"

#include "scene/fab_model_source.h"

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>
#include <QVector4D>
#include <tiny_gltf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace cinequill {

namespace {

QMatrix4x4 localTransform(const tinygltf::Node& node)
{
    QMatrix4x4 m;
    if (node.matrix.size() == 16) {
        // glTF writes the matrix column by column.
        for (int column = 0; column < 4; ++column)
            m.setColumn(column, QVector4D(static_cast<float>(node.matrix[column * 4]), static_cast<float>(node.matrix[column * 4 + 1]),
                                          static_cast<float>(node.matrix[column * 4 + 2]), static_cast<float>(node.matrix[column * 4 + 3])));
        return m;
    }
    if (node.translation.size() == 3)
        m.translate(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                    static_cast<float>(node.translation[2]));
    if (node.rotation.size() == 4)  // x, y, z, w
        m.rotate(QQuaternion(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                             static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]))
                     .normalized());
    if (node.scale.size() == 3)
        m.scale(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2]));
    return m;
}

// A unit vector, or +y for one too short to have a direction.
QVector3D direction(const QVector3D& v)
{
    return v.lengthSquared() > 0.0f && std::isfinite(v.lengthSquared()) ? v.normalized() : QVector3D(0, 1, 0);
}

// Reads an accessor of floats (count × components) with every offset checked against its
// buffer; nullopt when it is not plain float data of that shape or reaches outside its buffer.
std::optional<std::vector<float>> readFloats(const tinygltf::Model& model, int index, int type)
{
    if (index < 0 || index >= static_cast<int>(model.accessors.size()))
        return std::nullopt;
    const tinygltf::Accessor& accessor = model.accessors[index];
    if (accessor.sparse.isSparse || accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.type != type ||
        accessor.bufferView < 0 || accessor.bufferView >= static_cast<int>(model.bufferViews.size()))
        return std::nullopt;
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return std::nullopt;
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type));
    const int stride = accessor.ByteStride(view);
    const std::size_t element = sizeof(float) * static_cast<std::size_t>(components);
    if (stride < static_cast<int>(element) || view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return std::nullopt;
    if (accessor.count > 0) {
        const std::size_t last = accessor.byteOffset + static_cast<std::size_t>(stride) * (accessor.count - 1) + element;
        if (accessor.count > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(stride) || last > view.byteLength)
            return std::nullopt;
    }
    std::vector<float> values(accessor.count * static_cast<std::size_t>(components));
    const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
    for (std::size_t k = 0; k < accessor.count; ++k)
        std::memcpy(values.data() + k * components, base + k * static_cast<std::size_t>(stride), element);
    return values;
}

std::optional<std::vector<std::uint32_t>> readIndices(const tinygltf::Model& model, int index)
{
    if (index < 0 || index >= static_cast<int>(model.accessors.size()))
        return std::nullopt;
    const tinygltf::Accessor& accessor = model.accessors[index];
    if (accessor.sparse.isSparse || accessor.type != TINYGLTF_TYPE_SCALAR || accessor.bufferView < 0 ||
        accessor.bufferView >= static_cast<int>(model.bufferViews.size()))
        return std::nullopt;
    std::size_t size = 0;
    switch (accessor.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: return std::nullopt;
    }
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return std::nullopt;
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    const std::size_t stride = view.byteStride ? view.byteStride : size;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return std::nullopt;
    if (accessor.count > 0 &&
        (accessor.count > std::numeric_limits<std::size_t>::max() / stride ||
         accessor.byteOffset + stride * (accessor.count - 1) + size > view.byteLength))
        return std::nullopt;
    std::vector<std::uint32_t> indices(accessor.count);
    const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
    for (std::size_t k = 0; k < accessor.count; ++k) {
        const unsigned char* at = base + k * stride;
        if (size == 1) {
            indices[k] = at[0];
        } else if (size == 2) {
            std::uint16_t v;
            std::memcpy(&v, at, 2);
            indices[k] = v;
        } else {
            std::memcpy(&indices[k], at, 4);
        }
    }
    return indices;
}

bool usesTextures(const tinygltf::Material& m)
{
    return m.pbrMetallicRoughness.baseColorTexture.index >= 0 || m.pbrMetallicRoughness.metallicRoughnessTexture.index >= 0 ||
           m.normalTexture.index >= 0 || m.occlusionTexture.index >= 0 || m.emissiveTexture.index >= 0;
}

FabModelRead refuse(FabModelRead::Status status, std::string message)
{
    FabModelRead read;
    read.status = status;
    read.message = std::move(message);
    return read;
}

void growBounds(RoomMesh& mesh, const QVector3D& p)
{
    for (int k = 0; k < 3; ++k) {
        mesh.boundsMin[k] = std::min(mesh.boundsMin[k], p[k]);
        mesh.boundsMax[k] = std::max(mesh.boundsMax[k], p[k]);
    }
}

// The end of the time a read may take, and the caller's wish to stop it, checked together.
class Deadline {
public:
    Deadline(std::chrono::milliseconds budget, const std::atomic<bool>* cancelled)
        : m_end(std::chrono::steady_clock::now() + budget), m_budget(budget), m_cancelled(cancelled)
    {
    }
    // Why the read must stop now, if it must.
    std::optional<std::string> passed() const
    {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            return std::string("reading was cancelled");
        if (std::chrono::steady_clock::now() >= m_end)
            return "reading took longer than " + std::to_string(m_budget.count()) + " ms";
        return std::nullopt;
    }

private:
    std::chrono::steady_clock::time_point m_end;
    std::chrono::milliseconds m_budget;
    const std::atomic<bool>* m_cancelled;
};

// One node that draws a mesh, with its place in the model.
struct MeshInstance {
    int mesh;
    QMatrix4x4 world;
};

// What the meshes drawn add up to, every copy counted: in all, and per part (material).
struct DrawTotals {
    std::size_t vertices = 0;
    std::size_t indices = 0;
    std::map<int, std::pair<std::size_t, std::size_t>> perPart;  // material -> vertices, indices
};

std::size_t accessorCount(const tinygltf::Model& model, int index)
{
    return index >= 0 && index < static_cast<int>(model.accessors.size()) ? model.accessors[index].count : 0;
}

// Walks the node trees under roots without recursion (a chain of nodes may be as long as the
// file allows), refusing cycles, trees deeper than the limit, more nodes drawn than the limit and
// more vertices or indices than the limits, before anything is allocated for them.
std::optional<std::string> collectInstances(const tinygltf::Model& model, const std::vector<int>& roots,
                                            const FabModelLimits& limits, const Deadline& deadline,
                                            std::vector<MeshInstance>& instances, DrawTotals& totals)
{
    const int defaultMaterial = static_cast<int>(model.materials.size());
    struct Frame {
        int node;
        QMatrix4x4 world;
        std::size_t nextChild = 0;
    };
    std::vector<Frame> path;
    std::vector<char> onPath(model.nodes.size(), 0);  // against cycles
    std::size_t visits = 0;
    const auto enter = [&](int index, const QMatrix4x4& parent) -> std::optional<std::string> {
        if (index < 0 || index >= static_cast<int>(model.nodes.size()))
            return std::string("a node refers to a node that is not there");
        if (onPath[index])
            return std::string("the nodes form a cycle");
        if (static_cast<int>(path.size()) >= limits.maxNodeDepth)
            return "its nodes nest deeper than " + std::to_string(limits.maxNodeDepth) + " levels";
        if (++visits > limits.maxNodeVisits)
            return "it draws more than " + std::to_string(limits.maxNodeVisits) + " nodes";
        if (visits % 256 == 0) {
            if (auto stop = deadline.passed())
                return stop;
        }
        const tinygltf::Node& node = model.nodes[index];
        const QMatrix4x4 world = parent * localTransform(node);
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(model.meshes.size()))
                return std::string("a node refers to a mesh that is not there");
            for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives) {
                const auto position = primitive.attributes.find("POSITION");
                const std::size_t vertices =
                    position == primitive.attributes.end() ? 0 : accessorCount(model, position->second);
                const std::size_t indices = primitive.indices >= 0 ? accessorCount(model, primitive.indices) : vertices;
                // Each count is checked before it is added, so the sums cannot wrap round.
                if (vertices > limits.maxVertices - totals.vertices)
                    return "it draws more than " + std::to_string(limits.maxVertices) + " vertices";
                if (indices > limits.maxIndices - totals.indices)
                    return "it draws more than " + std::to_string(limits.maxIndices) + " indices";
                totals.vertices += vertices;
                totals.indices += indices;
                const int material =
                    primitive.material >= 0 && primitive.material < defaultMaterial ? primitive.material : defaultMaterial;
                auto& [partVertices, partIndices] = totals.perPart[material];
                partVertices += vertices;
                partIndices += indices;
            }
            instances.push_back({node.mesh, world});
        }
        onPath[index] = 1;
        path.push_back({index, world});
        return std::nullopt;
    };
    for (const int root : roots) {
        if (auto error = enter(root, QMatrix4x4()))
            return error;
        while (!path.empty()) {
            Frame& top = path.back();
            const std::vector<int>& children = model.nodes[top.node].children;
            if (top.nextChild == children.size()) {
                onPath[top.node] = 0;
                path.pop_back();
                continue;
            }
            const int child = children[top.nextChild++];
            const QMatrix4x4 world = top.world;  // `top` moves when the path grows
            if (auto error = enter(child, world))
                return error;
        }
    }
    return std::nullopt;
}

// The scene's top-level nodes: the default scene's, else those no node has as a child.
std::vector<int> rootNodes(const tinygltf::Model& model)
{
    if (!model.scenes.empty()) {
        const int scene = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                              ? model.defaultScene
                              : 0;
        return model.scenes[scene].nodes;
    }
    std::vector<bool> isChild(model.nodes.size(), false);
    for (const tinygltf::Node& node : model.nodes)
        for (int child : node.children)
            if (child >= 0 && child < static_cast<int>(isChild.size()))
                isChild[child] = true;
    std::vector<int> roots;
    for (int n = 0; n < static_cast<int>(model.nodes.size()); ++n)
        if (!isChild[n])
            roots.push_back(n);
    return roots;
}

std::optional<std::string> unsupportedFeature(const tinygltf::Model& model)
{
    if (!model.extensionsRequired.empty())
        return "requires the extension " + model.extensionsRequired.front();
    if (!model.animations.empty() || !model.skins.empty())
        return std::string("animated or skinned");
    for (const tinygltf::Material& material : model.materials) {
        if (usesTextures(material) || material.alphaMode == "MASK")
            return "material \"" + material.name + "\" needs textures or a mask";
    }
    for (const tinygltf::Mesh& mesh : model.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES || !primitive.targets.empty())
                return std::string("not a plain triangle mesh");
            if (primitive.attributes.find("NORMAL") == primitive.attributes.end())
                return std::string("a mesh has no normals");
        }
    }
    return std::nullopt;
}

// Appends one primitive, placed by world, to its part's mesh; why not, if it cannot be read.
std::optional<std::string> appendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                                           const QMatrix4x4& world, RoomMesh& mesh, const Deadline& deadline)
{
    // Normals go through the inverse transpose; a mirroring transform (negative determinant)
    // turns the triangles' winding round.
    const QMatrix3x3 normals = world.normalMatrix();
    const double determinant = world.determinant();
    if (std::abs(determinant) < 1e-12 || !std::isfinite(determinant))  // squashed flat
        return std::nullopt;
    const auto attribute = [&](const char* name) {
        const auto it = primitive.attributes.find(name);
        return it == primitive.attributes.end() ? -1 : it->second;
    };
    const auto positions = readFloats(model, attribute("POSITION"), TINYGLTF_TYPE_VEC3);
    const auto normalsIn = readFloats(model, attribute("NORMAL"), TINYGLTF_TYPE_VEC3);
    if (!positions || !normalsIn || normalsIn->size() != positions->size())
        return std::string("a mesh's positions or normals cannot be read");
    const std::size_t count = positions->size() / 3;
    std::optional<std::vector<float>> uvs = readFloats(model, attribute("TEXCOORD_0"), TINYGLTF_TYPE_VEC2);
    if (uvs && uvs->size() != count * 2)
        uvs.reset();
    std::optional<std::vector<float>> tangents = readFloats(model, attribute("TANGENT"), TINYGLTF_TYPE_VEC4);
    if (tangents && tangents->size() != count * 4)
        tangents.reset();
    std::vector<std::uint32_t> indices;
    if (primitive.indices >= 0) {
        auto read = readIndices(model, primitive.indices);
        if (!read)
            return std::string("a mesh's indices cannot be read");
        indices = std::move(*read);
    } else {
        indices.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            indices[k] = static_cast<std::uint32_t>(k);
    }
    if (indices.size() % 3 != 0 ||
        std::any_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= count; }))
        return std::string("a mesh's indices point past its vertices");

    if (mesh.vertices.empty()) {
        mesh.boundsMin = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::max()};
        mesh.boundsMax = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::lowest()};
    }
    const std::size_t first = static_cast<std::size_t>(mesh.vertexCount());
    if (first + count > std::numeric_limits<std::uint32_t>::max())
        return std::string("too many vertices");
    for (std::size_t k = 0; k < count; ++k) {
        if (k % 4096 == 4095) {
            if (auto stop = deadline.passed())
                return stop;
        }
        const QVector3D p = world.map(QVector3D((*positions)[k * 3], (*positions)[k * 3 + 1], (*positions)[k * 3 + 2]));
        const float* in = normalsIn->data() + k * 3;
        const float* nm = normals.constData();  // column-major
        const QVector3D n = direction(QVector3D(nm[0] * in[0] + nm[3] * in[1] + nm[6] * in[2],
                                                nm[1] * in[0] + nm[4] * in[1] + nm[7] * in[2],
                                                nm[2] * in[0] + nm[5] * in[1] + nm[8] * in[2]));
        QVector3D t;
        float handedness = 1.0f;
        if (tangents) {
            t = world.mapVector(QVector3D((*tangents)[k * 4], (*tangents)[k * 4 + 1], (*tangents)[k * 4 + 2]));
            handedness = (*tangents)[k * 4 + 3] < 0 ? -1.0f : 1.0f;
        } else {
            t = std::abs(n.x()) > 0.9f ? QVector3D(0, 0, 1) : QVector3D(1, 0, 0);
        }
        // Gram-Schmidt against the normal, so the frame stays orthonormal.
        t = direction(t - QVector3D::dotProduct(t, n) * n);
        const QVector3D b = QVector3D::crossProduct(n, t) * handedness;
        const float u = uvs ? (*uvs)[k * 2] : 0.0f;
        const float v = uvs ? (*uvs)[k * 2 + 1] : 0.0f;
        const float vertex[RoomMesh::kFloatsPerVertex] = {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), u, v,
                                                          t.x(), t.y(), t.z(), b.x(), b.y(), b.z()};
        mesh.vertices.insert(mesh.vertices.end(), std::begin(vertex), std::end(vertex));
        growBounds(mesh, p);
    }
    const bool mirrored = determinant < 0.0;
    for (std::size_t k = 0; k < indices.size(); k += 3) {
        const std::uint32_t a = indices[k] + static_cast<std::uint32_t>(first);
        const std::uint32_t b = indices[k + 1] + static_cast<std::uint32_t>(first);
        const std::uint32_t c = indices[k + 2] + static_cast<std::uint32_t>(first);
        mesh.indices.insert(mesh.indices.end(), {a, mirrored ? c : b, mirrored ? b : c});
    }
    return std::nullopt;
}

}  // namespace

FabModelRead readFabModel(const std::string& path, const FabModelLimits& limits, const std::atomic<bool>* cancelled)
{
    const Deadline deadline(limits.maxTime, cancelled);
    tinygltf::Model model;
    if (std::optional<std::string> error = loadFabModelSource(path, limits, model))
        return refuse(FabModelRead::Status::unreadable, std::move(*error));

    // Every limit is checked before anything else is said about the file: a file reported as
    // unsupported goes on to the full importer, which must get only files that passed them.
    std::vector<MeshInstance> instances;
    DrawTotals totals;
    if (std::optional<std::string> error = collectInstances(model, rootNodes(model), limits, deadline, instances, totals))
        return refuse(FabModelRead::Status::unreadable, std::move(*error));
    if (std::optional<std::string> feature = unsupportedFeature(model))
        return refuse(FabModelRead::Status::unsupported, std::move(*feature));

    // One part per material, and one more for primitives without one (glTF's default material),
    // each given its whole size at once: the parts grow by whole meshes, and growing them mesh
    // by mesh would copy everything read so far again for every mesh.
    const int defaultMaterial = static_cast<int>(model.materials.size());
    std::map<int, FabModelPart> parts;
    for (const auto& [material, counts] : totals.perPart) {
        RoomMesh& mesh = parts[material].mesh;
        mesh.vertices.reserve(counts.first * RoomMesh::kFloatsPerVertex);
        mesh.indices.reserve(counts.second);
    }
    for (const MeshInstance& instance : instances) {
        for (const tinygltf::Primitive& primitive : model.meshes[instance.mesh].primitives) {
            if (auto stop = deadline.passed())
                return refuse(FabModelRead::Status::unreadable, std::move(*stop));
            const int material =
                primitive.material >= 0 && primitive.material < defaultMaterial ? primitive.material : defaultMaterial;
            if (auto error = appendPrimitive(model, primitive, instance.world, parts[material].mesh, deadline))
                return refuse(FabModelRead::Status::unreadable, std::move(*error));
        }
    }

    FabModelRead read;
    read.status = FabModelRead::Status::ok;
    for (auto& [index, part] : parts) {
        if (part.mesh.indices.empty())
            continue;
        if (index < defaultMaterial) {
            const tinygltf::Material& material = model.materials[index];
            part.materialName = material.name;
            const std::vector<double>& color = material.pbrMetallicRoughness.baseColorFactor;
            for (std::size_t k = 0; k < 4 && k < color.size(); ++k)
                part.baseColor[k] = static_cast<float>(color[k]);
            part.metalness = static_cast<float>(material.pbrMetallicRoughness.metallicFactor);
            part.roughness = static_cast<float>(material.pbrMetallicRoughness.roughnessFactor);
            for (std::size_t k = 0; k < 3 && k < material.emissiveFactor.size(); ++k)
                part.emissive[k] = static_cast<float>(material.emissiveFactor[k]);
            part.blend = material.alphaMode == "BLEND";
            part.doubleSided = material.doubleSided;
        }
        read.parts.push_back(std::move(part));
    }
    if (read.parts.empty())
        return refuse(FabModelRead::Status::unreadable, "no triangles to draw");
    return read;
}

}  // namespace cinequill
