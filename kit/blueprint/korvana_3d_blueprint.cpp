// SPDX-License-Identifier: GPL-3.0-or-later
#include "blueprint/korvana_3d_blueprint.h"

#include "core/canonical_json.h"
#include "core/json_read.h"
#include "core/raw_value_table.h"

namespace korvana {

namespace {

struct SceneKindName {
    BlueprintSceneKind kind;
    std::string_view rawValue;
};

constexpr std::array<SceneKindName, 12> kSceneKinds{{
    {BlueprintSceneKind::roomLayout, "roomLayout"},
    {BlueprintSceneKind::holidayLightShow, "holidayLightShow"},
    {BlueprintSceneKind::giftTreeRoom, "giftTreeRoom"},
    {BlueprintSceneKind::windTunnelRig, "windTunnelRig"},
    {BlueprintSceneKind::watchCalibre, "watchCalibre"},
    {BlueprintSceneKind::starSystem, "starSystem"},
    {BlueprintSceneKind::printQuotePlate, "printQuotePlate"},
    {BlueprintSceneKind::dominoesTable, "dominoesTable"},
    {BlueprintSceneKind::cncWorkshop, "cncWorkshop"},
    {BlueprintSceneKind::aquascapeTank, "aquascapeTank"},
    {BlueprintSceneKind::golfHole, "golfHole"},
    {BlueprintSceneKind::defenseArena, "defenseArena"},
}};

std::optional<BlueprintPlacedNode> readNode(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    auto kind = jsonString(json, "kind");
    const auto x = jsonFloat32(json, "x");
    const auto y = jsonFloat32(json, "y");
    const auto z = jsonFloat32(json, "z");
    const auto yawDeg = jsonFloat32(json, "yawDeg");
    const auto scale = jsonFloat32(json, "scale");
    if (!kind || !x || !y || !z || !yawDeg || !scale)
        return std::nullopt;
    return BlueprintPlacedNode{std::move(*kind), *x, *y, *z, *yawDeg, *scale};
}

}  // namespace

std::string_view rawValue(BlueprintSceneKind kind)
{
    return kSceneKinds[static_cast<std::size_t>(kind)].rawValue;
}

std::optional<BlueprintSceneKind> blueprintSceneKindFromRawValue(std::string_view raw)
{
    return caseForRawValue(kSceneKinds, raw, &SceneKindName::kind);
}

const std::array<BlueprintSceneKind, 12>& allBlueprintSceneKinds()
{
    static constexpr std::array<BlueprintSceneKind, 12> all = [] {
        std::array<BlueprintSceneKind, 12> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = kSceneKinds[i].kind;
        return a;
    }();
    return all;
}

Korvana3DBlueprint::Korvana3DBlueprint(std::int64_t schemaVersion, BlueprintSceneKind kind, std::string title,
                                       std::string presetID, Parameters parameters, Flags flags,
                                       std::vector<BlueprintPlacedNode> nodes)
    : m_schemaVersion(schemaVersion),
      m_kind(kind),
      m_title(std::move(title)),
      m_presetID(std::move(presetID)),
      m_parameters(std::move(parameters)),
      m_flags(std::move(flags)),
      m_nodes(std::move(nodes))
{
}

std::optional<std::string> blueprintToJSON(const Korvana3DBlueprint& blueprint)
{
    JsonObject parameters;
    for (const auto& [key, value] : blueprint.parameters())
        parameters.emplace(key, value);  // double: shortest 64-bit digits
    JsonObject flags;
    for (const auto& [key, value] : blueprint.flags())
        flags.emplace(key, value);
    JsonArray nodes;
    nodes.reserve(blueprint.nodes().size());
    for (const auto& node : blueprint.nodes()) {
        // float members: shortest 32-bit digits ("0.1", not the digits of its widening)
        nodes.emplace_back(JsonObject{
            {"kind", node.kind}, {"x", node.x}, {"y", node.y}, {"z", node.z},
            {"yawDeg", node.yawDeg}, {"scale", node.scale},
        });
    }
    const JsonObject document{
        {"schemaVersion", blueprint.schemaVersion()},
        {"kind", rawValue(blueprint.kind())},
        {"title", blueprint.title()},
        {"presetID", blueprint.presetID()},
        {"parameters", std::move(parameters)},
        {"flags", std::move(flags)},
        {"nodes", std::move(nodes)},
    };
    return writeCanonicalJson(document);
}

std::optional<Korvana3DBlueprint> blueprintFromJSON(std::string_view bytes)
{
    const auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;

    const auto schemaVersion = jsonInt64(*json, "schemaVersion");
    const auto kindText = jsonString(*json, "kind");
    auto title = jsonString(*json, "title");
    auto presetID = jsonString(*json, "presetID");
    const auto* parametersJson = jsonMember(*json, "parameters");
    const auto* flagsJson = jsonMember(*json, "flags");
    const auto* nodesJson = jsonMember(*json, "nodes");
    if (!schemaVersion || !kindText || !title || !presetID || !parametersJson || !flagsJson || !nodesJson)
        return std::nullopt;
    const auto kind = blueprintSceneKindFromRawValue(*kindText);
    if (!kind || !parametersJson->is_object() || !flagsJson->is_object() || !nodesJson->is_array())
        return std::nullopt;

    Korvana3DBlueprint::Parameters parameters;
    for (const auto& [key, value] : parametersJson->items()) {
        const auto number = jsonAsFloat64(value);
        if (!number)
            return std::nullopt;
        parameters.emplace(key, *number);
    }
    Korvana3DBlueprint::Flags flags;
    for (const auto& [key, value] : flagsJson->items()) {
        if (!value.is_boolean())
            return std::nullopt;
        flags.emplace(key, value.get<bool>());
    }
    std::vector<BlueprintPlacedNode> nodes;
    nodes.reserve(nodesJson->size());
    for (const auto& element : *nodesJson) {
        auto node = readNode(element);
        if (!node)
            return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return Korvana3DBlueprint(*schemaVersion, *kind, std::move(*title), std::move(*presetID), std::move(parameters),
                              std::move(flags), std::move(nodes));
}

}  // namespace korvana
