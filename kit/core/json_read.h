// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reading JSON without exceptions: parse bytes with nlohmann::json and take typed members out
// of an object, each helper giving nothing when the member is missing or does not fit the
// field's type and width. Readers of stored records use these so that bad data reads as
// absent and never throws.
//
//   auto json = korvana::parseJson(bytes);          // nothing for invalid JSON or UTF-8
//   if (!json || !json->is_object()) return std::nullopt;
//   auto x = korvana::jsonFloat32(*json, "x");       // nothing unless a number a float can hold
#pragma once

#include "core/canonical_json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// The parsed value, or nothing for bytes that are not one JSON text (strict: no comments, no
// trailing data, valid UTF-8, numbers that fit a double).
std::optional<nlohmann::json> parseJson(std::string_view bytes);

// Members of an object. Each gives nothing when object has no such member or the member has
// the wrong type: jsonInt64 wants an integer token within the signed 64-bit range;
// jsonFloat32/jsonFloat64 want any number whose value fits the width (a 32-bit field takes a
// number whose nearest float is finite and refuses one that rounds to infinity).
std::optional<std::int64_t> jsonInt64(const nlohmann::json& object, std::string_view key);
std::optional<double> jsonFloat64(const nlohmann::json& object, std::string_view key);
std::optional<float> jsonFloat32(const nlohmann::json& object, std::string_view key);
std::optional<bool> jsonBool(const nlohmann::json& object, std::string_view key);
std::optional<std::string> jsonString(const nlohmann::json& object, std::string_view key);
// The member itself, whatever its type.
const nlohmann::json* jsonMember(const nlohmann::json& object, std::string_view key);

// The same checks on a value that is not inside an object (array elements, map values).
std::optional<std::int64_t> jsonAsInt64(const nlohmann::json& value);
std::optional<double> jsonAsFloat64(const nlohmann::json& value);
std::optional<float> jsonAsFloat32(const nlohmann::json& value);

// The parsed value as a JsonValue, for writing it canonically: integers that fit 64 signed
// bits stay integers, every other number becomes a double.
JsonValue toJsonValue(const nlohmann::json& value);

}  // namespace korvana
