// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json_read.h"

#include <cmath>
#include <limits>

namespace korvana {

std::optional<nlohmann::json> parseJson(std::string_view bytes)
{
    // allow_exceptions=false yields a "discarded" value instead of throwing; numbers too large
    // for a double are rejected by the lexer the same way.
    nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

const nlohmann::json* jsonMember(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::int64_t> jsonAsInt64(const nlohmann::json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<double> jsonAsFloat64(const nlohmann::json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<float> jsonAsFloat32(const nlohmann::json& value)
{
    const auto d = jsonAsFloat64(value);
    if (!d)
        return std::nullopt;
    // A number belongs to a 32-bit field when its nearest float is finite: up to the midpoint
    // between the largest float and 2^128 (a tie rounds to the even neighbour, infinity). The
    // shortest text of the largest float, 3.4028235e+38, reads back as a double just above it.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    constexpr double kOverflowMidpoint = 0x1.ffffffp+127;
    const double magnitude = std::fabs(*d);
    if (magnitude >= kOverflowMidpoint)
        return std::nullopt;
    if (magnitude > kFloatMax)
        return std::signbit(*d) ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return static_cast<float>(*d);
}

std::optional<std::int64_t> jsonInt64(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    return member ? jsonAsInt64(*member) : std::nullopt;
}

std::optional<double> jsonFloat64(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    return member ? jsonAsFloat64(*member) : std::nullopt;
}

std::optional<float> jsonFloat32(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    return member ? jsonAsFloat32(*member) : std::nullopt;
}

std::optional<bool> jsonBool(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    if (!member || !member->is_boolean())
        return std::nullopt;
    return member->get<bool>();
}

std::optional<std::string> jsonString(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    if (!member || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

JsonValue toJsonValue(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        if (const auto i = jsonAsInt64(value))
            return *i;
        return value.get<double>();
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::array: {
        JsonArray array;
        array.reserve(value.size());
        for (const auto& element : value)
            array.push_back(toJsonValue(element));
        return array;
    }
    case nlohmann::json::value_t::object: {
        JsonObject object;
        for (const auto& [key, member] : value.items())
            object.emplace(key, toJsonValue(member));
        return object;
    }
    default:
        return nullptr;
    }
}

}  // namespace korvana
