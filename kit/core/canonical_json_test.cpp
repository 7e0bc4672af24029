// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/canonical_json.h"
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace korvana {
namespace {

TEST(CanonicalJson, Float64Table)
{
    struct Case { double in; const char* out; };
    const Case cases[] = {
        {120.0, "120"}, {13.5, "13.5"}, {1.38, "1.38"}, {135.0, "135"}, {-2.5, "-2.5"},
        {0.0, "0"}, {-0.0, "0"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1234567890123456.0, "1234567890123456"},
        {1e16, "1e+16"}, {1.5e300, "1.5e+300"}, {5e-324, "5e-324"}, {100000.0, "100000"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatJsonFloat64(c.in).value_or("<none>"), c.out) << c.in;
}

TEST(CanonicalJson, Float32UsesItsOwnWidth)
{
    struct Case { float in; const char* out; };
    const Case cases[] = {
        {0.1f, "0.1"}, {1.38f, "1.38"}, {-7.25f, "-7.25"}, {10000.0f, "10000"},
        {16777216.0f, "16777216"}, {1e-5f, "1e-05"}, {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatJsonFloat32(c.in).value_or("<none>"), c.out) << c.in;
    // The 64-bit widening of 0.1f has more digits; the 32-bit field must not show them.
    EXPECT_EQ(formatJsonFloat64(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(CanonicalJson, FloatsReadBackExactlyAndAreShortest)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 50000; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng());
        const float f = std::bit_cast<float>(bits);
        const auto text = formatJsonFloat32(f);
        if (!std::isfinite(f)) {
            EXPECT_FALSE(text);
            continue;
        }
        ASSERT_TRUE(text);
        float back = 0;
        std::from_chars(text->data(), text->data() + text->size(), back);
        if (f == 0)
            ASSERT_EQ(*text, "0");
        else
            ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << *text;
        // Same significant digits as the shortest scientific form.
        char sci[64];
        const auto r = std::to_chars(sci, sci + sizeof sci, f, std::chars_format::scientific);
        std::string want(sci, r.ptr);
        want = want.substr(0, want.find('e'));
        std::string got, have;
        for (char c : want)
            if (c >= '0' && c <= '9') have += c;
        for (char c : text->substr(0, text->find('e')))
            if (c >= '0' && c <= '9') got += c;
        const auto strip = [](std::string s) {
            s.erase(0, s.find_first_not_of('0'));
            s.erase(s.find_last_not_of('0') + 1);
            return s;
        };
        ASSERT_EQ(strip(got), strip(have)) << *text;
    }
    for (int i = 0; i < 50000; ++i) {
        const double d = std::bit_cast<double>(rng());
        const auto text = formatJsonFloat64(d);
        if (!std::isfinite(d))
            continue;
        ASSERT_TRUE(text);
        ASSERT_EQ(std::strtod(text->c_str(), nullptr), d) << *text;
        // And nlohmann, which the readers use, agrees.
        ASSERT_EQ(parseJson(*text)->get<double>(), d) << *text;
    }
}

TEST(CanonicalJson, NonFiniteFailsTheWholeWrite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(writeCanonicalJson(JsonObject{{"a", 1}, {"b", JsonArray{1.0, nan}}}));
    EXPECT_FALSE(writeCanonicalJson(JsonObject{{"deep", JsonObject{{"x", -inf}}}}));
    EXPECT_TRUE(writeCanonicalJson(JsonObject{{"a", 1}, {"b", JsonArray{1.0, 2.0f}}}));
}

TEST(CanonicalJson, StringEscapes)
{
    struct Case { std::string in; const char* out; };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"a/b", R"("a\/b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"Cinequill 135\" · 7.1.4", "\"Cinequill 135\\\" \xC2\xB7 7.1.4\""},
        {"Écran 🎬", "\"\xC3\x89" "cran \xF0\x9F\x8E\xAC\""},
        // Bytes that are not UTF-8 (a lone continuation byte, a surrogate, a cut sequence)
        // become U+FFFD so the output stays valid JSON.
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        std::string out;
        appendJsonString(out, c.in);
        EXPECT_EQ(out, c.out);
        // Every output is JSON that reads back (to the input, when that was valid UTF-8).
        ASSERT_TRUE(parseJson(out)) << out;
    }
}

TEST(CanonicalJson, CompactWithMembersInCodePointOrder)
{
    JsonObject doc;
    doc["b"] = true;
    doc["a"] = JsonObject{};
    doc["Z"] = JsonArray{};
    doc["\xC3\xA9"] = nullptr;                         // U+00E9 sorts after every ASCII key
    doc["\xEF\xBD\x81"] = std::int64_t{-9007199254740993};  // U+FF41 after U+00E9
    doc["aa"] = JsonArray{1, 2.5, "x", false, 7LL, 9u};
    EXPECT_EQ(writeCanonicalJson(doc),
              "{\"Z\":[],\"a\":{},\"aa\":[1,2.5,\"x\",false,7,9],\"b\":true,\"\xC3\xA9\":null,"
              "\"\xEF\xBD\x81\":-9007199254740993}");
}

TEST(JsonRead, TypedMembersCheckTypeAndWidth)
{
    const auto json = parseJson(R"({"i":42,"big":18446744073709551615,"neg":-5,"f":1.5,"huge":1e300,
        "s":"t","b":true,"n":null})");
    ASSERT_TRUE(json);
    EXPECT_EQ(jsonInt64(*json, "i"), 42);
    EXPECT_EQ(jsonInt64(*json, "neg"), -5);
    EXPECT_FALSE(jsonInt64(*json, "big"));    // beyond signed 64 bits
    EXPECT_FALSE(jsonInt64(*json, "f"));      // not an integer token
    EXPECT_EQ(jsonFloat64(*json, "i"), 42.0);
    EXPECT_EQ(jsonFloat64(*json, "huge"), 1e300);
    EXPECT_FALSE(jsonFloat32(*json, "huge")); // does not fit a float
    EXPECT_EQ(jsonFloat32(*json, "f"), 1.5f);
    EXPECT_FALSE(jsonFloat64(*json, "s"));
    EXPECT_FALSE(jsonString(*json, "b"));
    EXPECT_EQ(jsonBool(*json, "b"), true);
    EXPECT_FALSE(jsonBool(*json, "n"));
    EXPECT_FALSE(jsonString(*json, "missing"));

    for (const char* bad : {"", "{", "{\"a\":1,}", "[1] x", "{\"a\":\"\xC3\"}", "\"\\ud800\"", "1e400", "NaN"})
        EXPECT_FALSE(parseJson(bad)) << bad;
}

TEST(JsonRead, EveryWrittenFloatReadsBackAtItsWidth)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    // The ends of the range and the floats on both sides of each change of written form
    // (plain below 1e16 and from 1e-4, exponent beyond).
    for (const float f : {kMax, -kMax, std::nextafter(kMax, 0.0f), kTiny, -kTiny, std::numeric_limits<float>::min(),
                          1e16f, std::nextafter(1e16f, 0.0f), 1e-4f, std::nextafter(1e-4f, 0.0f), 0.1f,
                          std::nextafter(0.1f, 1.0f), 16777216.0f, 16777218.0f}) {
        const auto text = writeCanonicalJson(JsonObject{{"x", f}});
        ASSERT_TRUE(text) << f;
        const auto json = parseJson(*text);
        ASSERT_TRUE(json) << *text;
        const auto back = jsonFloat32(*json, "x");
        ASSERT_TRUE(back) << *text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(f)) << *text;
    }
    // Numbers past the largest float count while they round to it; from the midpoint to 2^128
    // on they round to infinity.
    struct Case { const char* text; std::optional<float> value; };
    const Case cases[] = {
        {"3.40282356e38", kMax}, {"-3.40282356e38", -kMax}, {"3.4028236e38", std::nullopt},
        {"340282356779733661637539395458142568448", std::nullopt}, {"-1e39", std::nullopt},
        {"1e-46", 0.0f}, {"7.1e-46", kTiny},
    };
    for (const auto& c : cases) {
        const auto json = parseJson(std::string("{\"x\":") + c.text + "}");
        ASSERT_TRUE(json) << c.text;
        EXPECT_EQ(jsonFloat32(*json, "x"), c.value) << c.text;
    }
}

TEST(JsonRead, ParsedValuesWriteCanonically)
{
    const auto json = parseJson(R"( {"b":[1, -2, 3.0, 1e2, 18446744073709551615, "a/\u00e9"], "a":{"z":null,"y":false}} )");
    ASSERT_TRUE(json);
    EXPECT_EQ(writeCanonicalJson(toJsonValue(*json)),
              "{\"a\":{\"y\":false,\"z\":null},\"b\":[1,-2,3,100,1.8446744073709552e+19,\"a\\/\xC3\xA9\"]}");
}

}  // namespace
}  // namespace korvana
