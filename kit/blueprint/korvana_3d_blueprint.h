// SPDX-License-Identifier: GPL-3.0-or-later
//
// Korvana3DBlueprint: the portable description of one 3D scene set-up of a suite product (its
// kind, a title, a preset, named numbers, named switches and placed objects) and its JSON
// form. The JSON bytes are canonical (see core/canonical_json.h): the share code hashes,
// measures and compresses exactly these bytes.
//
//   korvana::Korvana3DBlueprint room(1, korvana::BlueprintSceneKind::roomLayout, "Cinequill 135\"",
//                                    "ambient", {{"screenIn", 135.0}}, {{"atmos", true}}, {});
//   auto json = korvana::blueprintToJSON(room);
//   // {"flags":{"atmos":true},"kind":"roomLayout","nodes":[],"parameters":{"screenIn":135},...}
//   auto back = korvana::blueprintFromJSON(*json);   // == room
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

enum class BlueprintSceneKind {
    roomLayout,
    holidayLightShow,
    giftTreeRoom,
    windTunnelRig,
    watchCalibre,
    starSystem,
    printQuotePlate,
    dominoesTable,
    cncWorkshop,
    aquascapeTank,
    golfHole,
    defenseArena,
};

std::string_view rawValue(BlueprintSceneKind kind);
// Exact, case-sensitive match of one of the twelve raw values (the case names).
std::optional<BlueprintSceneKind> blueprintSceneKindFromRawValue(std::string_view raw);
// The twelve cases in declared order.
const std::array<BlueprintSceneKind, 12>& allBlueprintSceneKinds();

struct BlueprintPlacedNode {
    std::string kind;
    float x = 0;
    float y = 0;
    float z = 0;
    float yawDeg = 0;
    float scale = 1;

    bool operator==(const BlueprintPlacedNode&) const = default;
};

// Immutable: every field is given at construction and only read afterwards. Maps compare as
// sets of entries, the node list element by element.
class Korvana3DBlueprint {
public:
    using Parameters = std::map<std::string, double>;
    using Flags = std::map<std::string, bool>;

    Korvana3DBlueprint(std::int64_t schemaVersion, BlueprintSceneKind kind, std::string title, std::string presetID,
                       Parameters parameters, Flags flags, std::vector<BlueprintPlacedNode> nodes);

    std::int64_t schemaVersion() const { return m_schemaVersion; }
    BlueprintSceneKind kind() const { return m_kind; }
    const std::string& title() const { return m_title; }
    const std::string& presetID() const { return m_presetID; }
    const Parameters& parameters() const { return m_parameters; }
    const Flags& flags() const { return m_flags; }
    const std::vector<BlueprintPlacedNode>& nodes() const { return m_nodes; }

    bool operator==(const Korvana3DBlueprint&) const = default;

private:
    std::int64_t m_schemaVersion;
    BlueprintSceneKind m_kind;
    std::string m_title;
    std::string m_presetID;
    Parameters m_parameters;
    Flags m_flags;
    std::vector<BlueprintPlacedNode> m_nodes;
};

// The canonical JSON bytes of the document; nothing when a parameter or node field is NaN or
// infinite (the only way writing fails).
std::optional<std::string> blueprintToJSON(const Korvana3DBlueprint& blueprint);

// Reads a document: members in any order, white space anywhere, unknown members ignored.
// Nothing (never a partial document) when the bytes are not JSON, a member is missing or of
// the wrong type, "kind" is not a raw value, "schemaVersion" is not a 64-bit integer, a number
// does not fit its field (nodes are 32-bit), a flag is not a boolean, or a node is incomplete.
std::optional<Korvana3DBlueprint> blueprintFromJSON(std::string_view bytes);

}  // namespace korvana
