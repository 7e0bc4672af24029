// SPDX-License-Identifier: GPL-3.0-or-later
//
// A small JSON value model and the one writer for every JSON the suite hashes, measures or
// stores. The written bytes are canonical: compact UTF-8, object members in ascending code
// point order, "/" written as "\/", control characters escaped, every other character raw,
// integers in plain decimal and floats as the shortest digits that read back at their own
// width (a float is 32-bit, a double 64-bit: 0.1f is written "0.1", 120.0 is written "120";
// both zeros are written "0").
// Writing fails (no result) when a float is NaN or infinite.
//
//   korvana::JsonObject node;
//   node["kind"] = "seat";
//   node["x"] = 0.1f;                       // 32-bit field
//   korvana::JsonObject doc;
//   doc["scale"] = 1.38;                    // 64-bit field
//   doc["nodes"] = korvana::JsonArray{node};
//   writeCanonicalJson(doc);                // {"nodes":[{"kind":"seat","x":0.1}],"scale":1.38}
//
// Reading is done with nlohmann::json; see json_read.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvana {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
// std::map over std::string orders keys byte by byte as unsigned values, which for UTF-8 is
// exactly code point order.
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

class JsonValue {
public:
    using Storage = std::variant<std::nullptr_t, bool, std::int64_t, float, double, std::string, JsonArray, JsonObject>;

    JsonValue() : m_value(nullptr) {}
    JsonValue(std::nullptr_t) : m_value(nullptr) {}
    JsonValue(bool b) : m_value(b) {}
    // Any integer type (int, qint64, long long, ...) is written as a signed 64-bit integer.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonValue(T i) : m_value(static_cast<std::int64_t>(i))
    {
    }
    JsonValue(float f) : m_value(f) {}
    JsonValue(double d) : m_value(d) {}
    JsonValue(const char* s) : m_value(std::string(s)) {}
    JsonValue(std::string_view s) : m_value(std::string(s)) {}
    JsonValue(std::string s) : m_value(std::move(s)) {}
    JsonValue(JsonArray a) : m_value(std::move(a)) {}
    JsonValue(JsonObject o) : m_value(std::move(o)) {}

    const Storage& storage() const { return m_value; }

    bool operator==(const JsonValue&) const = default;

private:
    Storage m_value;
};

// The canonical bytes of value, or nothing when it holds a NaN or infinite float. Text that is
// not valid UTF-8 has each bad byte replaced by U+FFFD, so the result is always valid JSON.
std::optional<std::string> writeCanonicalJson(const JsonValue& value);

// The pieces of the writer, for callers that assemble JSON text themselves.
void appendJsonString(std::string& out, std::string_view utf8);
// Shortest round-trip digits; nothing for NaN or infinity.
std::optional<std::string> formatJsonFloat32(float value);
std::optional<std::string> formatJsonFloat64(double value);

}  // namespace korvana
