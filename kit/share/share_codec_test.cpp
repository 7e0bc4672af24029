// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/share_codec.h"

#include "core/base64.h"
#include "share/raw_deflate.h"
#include "share/test_python.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvana {
namespace {

namespace codec = KorvanaUGCShareCodec;

Korvana3DBlueprint theater(std::string title = "Cinequill 135\" \xC2\xB7 7.1.4 Atmos", bool blackout = false)
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, std::move(title), "ambient",
                              {{"screenIn", 135.0}, {"seatFt", 13.5}, {"throw", 1.38}},
                              {{"atmos", true}, {"blackout", blackout}, {"recliners", true}}, {});
}

Korvana3DBlueprint withNodes(std::string title, std::vector<BlueprintPlacedNode> nodes)
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::defenseArena, std::move(title), "p", {}, {}, std::move(nodes));
}

TEST(ShareCodec, EncodesTheTheaterAsAVerifiedCode)
{
    const auto package = codec::encode(theater());
    const std::string json = *blueprintToJSON(theater());
    EXPECT_TRUE(package.isValid);
    EXPECT_EQ(package.rawJSONBytes, static_cast<std::int64_t>(json.size()));
    EXPECT_EQ(package.sha256Prefix, codec::digestPrefix(json));
    EXPECT_EQ(package.shareCode, "KV3D-" + package.sha256Prefix + "-" + base64UrlEncode(*rawDeflate(json)));
    EXPECT_EQ(package.deepLinkURL, "korvana-3d://blueprint?code=" + package.shareCode);
    EXPECT_LT(package.compressedBytes, package.rawJSONBytes);
    EXPECT_EQ(package.validationNotes,
              std::vector<std::string>{"Verified " + std::to_string(package.compressedBytes) + " B compressed (" +
                                       std::to_string(package.rawJSONBytes) + " B JSON) \xC2\xB7 SHA-256 " +
                                       package.sha256Prefix});
    for (char c : package.shareCode.substr(14))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    EXPECT_EQ(package.sha256Prefix, codec::encode(theater()).sha256Prefix);
    EXPECT_NE(package.sha256Prefix, codec::encode(theater("Cinequill 135\" \xC2\xB7 7.1.4 Atmos", true)).sha256Prefix);
}

TEST(ShareCodec, ValidationNotesInOrder)
{
    const float justBeyond = std::nextafter(10000.0f, 20000.0f);
    std::vector<BlueprintPlacedNode> many(257, {"crate", 1, 2, 3, 4, 5});
    std::vector<BlueprintPlacedNode> full(256, {"crate", 10000, -10000, 0, 1e30f, -1e30f});
    struct Case {
        const char* name;
        Korvana3DBlueprint doc;
        bool valid;
        std::vector<std::string> notesBeforeVerified;
    };
    const Case cases[] = {
        {"edge of the bounds", withNodes("t", {{"a", 10000, -10000, 10000, 1e30f, -1e30f}}), true, {}},
        {"256 nodes", withNodes("t", full), true, {}},
        {"257 nodes", withNodes("t", many), false, {"Node count exceeds 256 limit."}},
        {"blank title and far node", withNodes(" \n\t\xC2\xA0", {{"tower", justBeyond, 0, 0, 0, 1}}), false,
         {"Blueprint title cannot be empty.", "Node 'tower' coordinates out of playable bounds."}},
        {"first bad node only", withNodes("t", {{"ok", 1, 1, 1, 1, 1}, {"far", 0, 0, -20000, 0, 1}, {"farther", 0, 1e9f, 0, 0, 1}}),
         false, {"Node 'far' coordinates out of playable bounds."}},
        {"all three", withNodes("", [&] { auto v = many; v[256].x = -justBeyond; v[256].kind = "last"; return v; }()),
         false,
         {"Blueprint title cannot be empty.", "Node count exceeds 256 limit.",
          "Node 'last' coordinates out of playable bounds."}},
    };
    for (const auto& c : cases) {
        const auto package = codec::encode(c.doc);
        EXPECT_EQ(package.isValid, c.valid) << c.name;
        ASSERT_EQ(package.validationNotes.size(), c.notesBeforeVerified.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.notesBeforeVerified.size(); ++i)
            EXPECT_EQ(package.validationNotes[i], c.notesBeforeVerified[i]) << c.name;
        EXPECT_TRUE(package.validationNotes.back().starts_with("Verified ")) << c.name;
        // Invalid or not, the code is complete and decodes to the whole document.
        EXPECT_EQ(codec::decode(package.shareCode), c.doc) << c.name;
    }
}

TEST(ShareCodec, NonFiniteNumbersGiveOnlyTheEncodeFailure)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Korvana3DBlueprint docs[] = {
        withNodes("", {{"bad", nan, 0, 0, 0, 1}}),
        withNodes("t", {{"bad", 0, 0, 0, 0, std::numeric_limits<float>::infinity()}}),
        Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, "t", "p", {{"x", std::nan("")}}, {}, {}),
    };
    for (const auto& doc : docs) {
        BlueprintSharePackage expected;
        expected.validationNotes = {"JSON encode failed"};
        EXPECT_EQ(codec::encode(doc), expected);
    }
}

// Payload sizes around the limit, found by growing an incompressible title.
TEST(ShareCodec, PayloadLimitIs4096Bytes)
{
    std::mt19937 rng(3);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string noise;
    for (int i = 0; i < 7000; ++i)
        noise.push_back(alphabet[rng() % 64]);
    std::optional<BlueprintSharePackage> at4096, at4097;
    for (std::size_t length = 5000; length < noise.size() && !(at4096 && at4097); ++length) {
        auto package = codec::encode(theater(noise.substr(0, length)));
        if (package.compressedBytes == 4096)
            at4096 = package;
        if (package.compressedBytes == 4097)
            at4097 = package;
    }
    ASSERT_TRUE(at4096 && at4097);
    EXPECT_TRUE(at4096->isValid);
    EXPECT_TRUE(at4096->validationNotes.back().starts_with("Verified 4096 B compressed ("));
    EXPECT_FALSE(at4097->isValid);
    EXPECT_EQ(at4097->validationNotes, std::vector<std::string>{"Compressed payload (4097 B) exceeds 4 KB share limit."});
    EXPECT_LE(at4096->shareCode.size(), 5476u);
    EXPECT_TRUE(codec::decode(at4097->shareCode));
}

TEST(ShareCodec, DecodesTheAcceptedFormsOnly)
{
    const auto package = codec::encode(theater());
    const std::string& code = package.shareCode;
    const std::string prefix = package.sha256Prefix;
    const std::string payload = code.substr(14);
    std::string lowerPrefix = prefix;
    for (char& c : lowerPrefix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string otherDigit = prefix;
    otherDigit[3] = otherDigit[3] == '0' ? '1' : '0';
    std::string swapped = payload;
    swapped[payload.size() / 2] = swapped[payload.size() / 2] == 'A' ? 'B' : 'A';
    std::string padded = code;
    padded.append((4 - payload.size() % 4) % 4, '=');
    ASSERT_NE(payload.size() % 4, 0u) << "the padding cases need a payload that was cut";

    struct Case { std::string text; bool decodes; };
    const Case cases[] = {
        {code, true},
        {"  \n\t" + code + " \r\n", true},
        {package.deepLinkURL, true},
        {package.deepLinkURL + "&from=studio", true},
        {"Open my cinema in Sonvara: " + package.deepLinkURL, true},
        {"x?code=" + code + "&code=nope", true},
        {padded, true},
        {"KV3D-" + lowerPrefix + "-" + payload, true},
        {"KV3D-" + otherDigit + "-" + payload, false},
        {"kv3d-" + prefix + "-" + payload, false},
        {"KV3D-" + prefix + payload, false},
        {"KV3D-" + prefix + "-" + payload.substr(0, 20) + " " + payload.substr(20), false},
        {"KV3D-" + prefix + "-" + swapped, false},
        {"KV3D-" + prefix + "-" + payload.substr(0, payload.size() - 3), false},
        {code + "=", payload.size() % 4 == 3},  // one "=" completes a 3-mod-4 payload
        {"", false}, {"KV3D-", false}, {"KV3D--", false}, {"code=", false},
        {"Code=" + code, false},  // "code=" is case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(codec::decode(c.text).has_value(), c.decodes) << c.text;
    EXPECT_EQ(codec::decode(package.deepLinkURL), theater());
}

TEST(ShareCodec, InflatedJsonIsCappedAt65536Bytes)
{
    // A title of one repeated letter compresses to a few hundred bytes whatever its length.
    const std::size_t overhead = blueprintToJSON(theater(""))->size();
    for (std::size_t jsonSize : {std::size_t{65536}, std::size_t{65537}, std::size_t{400000}}) {
        const auto doc = theater(std::string(jsonSize - overhead, 'a'));
        const auto package = codec::encode(doc);
        ASSERT_EQ(package.rawJSONBytes, static_cast<std::int64_t>(jsonSize));
        EXPECT_LT(package.compressedBytes, 4096);
        EXPECT_EQ(codec::decode(package.shareCode).has_value(), jsonSize <= kMaxInflatedBytes) << jsonSize;
    }
    const auto cut = rawInflate(*rawDeflate(std::string(100000, 'z')));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), kMaxInflatedBytes);
    EXPECT_FALSE(rawInflate("\xff\xff\xff"));   // reserved block type
    EXPECT_EQ(rawInflate(""), "");
    EXPECT_EQ(rawDeflate(""), "");
}

TEST(ShareCodec, PythonDecodesOurCodes)
{
    const Korvana3DBlueprint docs[] = {
        theater(),
        withNodes("Z\xC3\xBCrich / \"Loft\"", {{"sofa", 0.1f, -2.5f, 3.25f, 90, 1.5f}, {"lamp", 1e-3f, 0, 9999.5f, -45, 0.75f}}),
        withNodes(std::string(3000, 'q'), {}),
    };
    // One line per code: "<compressed size> <code>"; Python answers with the JSON in hex.
    std::string input, expected;
    for (const auto& doc : docs) {
        const auto package = codec::encode(doc);
        input += std::to_string(package.compressedBytes) + " " + package.shareCode + "\n";
        const std::string json = *blueprintToJSON(doc);
        for (unsigned char c : json) {
            static constexpr char hex[] = "0123456789abcdef";
            expected += hex[c >> 4];
            expected += hex[c & 15];
        }
        expected += "\n";
    }
    const std::string script = R"(
import sys, zlib, hashlib, base64
for line in sys.stdin.read().splitlines():
    size, code = line.split(" ")
    assert code.startswith("KV3D-")
    prefix, payload = code[5:].split("-", 1)
    raw = base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4))
    js = zlib.decompress(raw, -15)
    assert hashlib.sha256(js).hexdigest()[:8].upper() == prefix, "digest"
    assert len(raw) == int(size), "compressed size"
    print(js.hex())
)";
    EXPECT_EQ(runPython(script, input, {}), expected);
}

TEST(ShareCodec, WeDecodePythonCodes)
{
    // Python writes its own JSON (other float digits, "/" unescaped, ASCII escapes) and its
    // own DEFLATE at several levels, a stored payload, and padded or linked forms.
    const std::string script = R"(
import sys, zlib, hashlib, base64, json
doc = {"schemaVersion": 3, "kind": "aquascapeTank", "title": "Reef / \u00e9t\u00e9 \"7\"", "presetID": "reef",
       "parameters": {"depth": 0.1, "gallons": 120.0, "tiny": 1e-7}, "flags": {"co2": True},
       "nodes": [{"kind": "rock", "x": 0.5, "y": -1, "z": 2.25, "yawDeg": 45, "scale": 1.0, "note": "extra"}]}
js = json.dumps(doc, ensure_ascii=True).encode()
def code(payload):
    return "KV3D-" + hashlib.sha256(js).hexdigest()[:8].upper() + "-" + base64.urlsafe_b64encode(payload).decode()
for level in (0, 1, 6, 9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    print(code(c.compress(js) + c.flush()).rstrip("="))
print(code(js).rstrip("="))
print(code(zlib.compress(js, 9)[2:-4]))
print("korvana-3d://blueprint?code=" + code(zlib.compress(js, 9)[2:-4]).rstrip("=") + "&x=1")
)";
    const auto out = runPython(script, "", {});
    ASSERT_TRUE(out);
    const Korvana3DBlueprint expected(3, BlueprintSceneKind::aquascapeTank, "Reef / \xC3\xA9t\xC3\xA9 \"7\"", "reef",
                                      {{"depth", 0.1}, {"gallons", 120.0}, {"tiny", 1e-7}}, {{"co2", true}},
                                      {{"rock", 0.5f, -1, 2.25f, 45, 1}});
    std::size_t lines = 0, start = 0;
    for (std::size_t end; (end = out->find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_EQ(codec::decode(out->substr(start, end - start)), expected) << out->substr(start, end - start);
    EXPECT_EQ(lines, 7u);
}

}  // namespace
}  // namespace korvana
