// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/deterministic_replay_package.h"

#include "reel/lzfse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvana {
namespace {

using Bytes = std::vector<std::uint8_t>;

DeterministicReplayPackage sample()
{
    return {"com.korvana.sonvarapro", "2025-03-07", 1741305600,
            {{0.0f, "toggle_blackout", 1.0f, 0.0f}, {0.1f, "set_diagonal", 135.5f, -2.75e-3f},
             {12.345678f, "calibrate_thx", 1.0e30f, 1e-45f}, {600.0f, "ünïcode \"tag\"/\\", -0.0f, 7.0f}}};
}

Bytes pack(const std::string& text) { return lzfse::encode(Bytes(text.begin(), text.end())); }

TEST(DeterministicReplayPackage, DecodeOfEncodeGivesAnEqualPackage)
{
    for (const auto& package : {sample(), DeterministicReplayPackage{}}) {
        const auto bytes = encodeReplayUnder50KB(package);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(decodeReplay(*bytes), package);
    }
}

TEST(DeterministicReplayPackage, WritesCompactSortedJson)
{
    DeterministicReplayPackage p{"app", "2025-01-02", 7, {{0.1f, "go", 1.5f, 0.0f}}};
    EXPECT_EQ(replayJson(p), R"({"appID":"app","createdEpochSec":7,"dailySeedID":"2025-01-02",)"
                             R"("keyframes":[{"actionTag":"go","tSec":0.1,"valueA":1.5,"valueB":0}]})");
}

TEST(DeterministicReplayPackage, NonFiniteValuesCannotBeEncoded)
{
    auto p = sample();
    p.keyframes[1].valueB = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(encodeReplayUnder50KB(p).has_value());
    p.keyframes[1].valueB = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(encodeReplayUnder50KB(p).has_value());
}

TEST(DeterministicReplayPackage, BadInputDecodesToNothing)
{
    const std::string good = *replayJson(sample());
    const char* bad[] = {
        "",
        "[]",
        "{\"appID\":\"a\",\"dailySeedID\":\"d\",\"keyframes\":[]}",                                // no createdEpochSec
        "{\"appID\":\"a\",\"createdEpochSec\":1.5,\"dailySeedID\":\"d\",\"keyframes\":[]}",      // not an integer
        "{\"appID\":1,\"createdEpochSec\":1,\"dailySeedID\":\"d\",\"keyframes\":[]}",            // wrong type
        "{\"appID\":\"a\",\"createdEpochSec\":1,\"dailySeedID\":\"d\",\"keyframes\":[{\"tSec\":1,\"valueA\":1,\"valueB\":1}]}",
        "{\"appID\":\"a\",\"createdEpochSec\":1,\"dailySeedID\":\"d\",\"keyframes\":[{\"tSec\":1e39,\"actionTag\":\"x\",\"valueA\":1,\"valueB\":1}]}",
        "{\"appID\":\"a\",\"createdEpochSec\":1,\"dailySeedID\":\"d\",\"keyframes\":{}}",
        "{\"appID\":\"a\"",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeReplay(pack(text)).has_value()) << text;
    // Plain JSON that is not compressed, and a damaged stream.
    EXPECT_FALSE(decodeReplay(Bytes(good.begin(), good.end())).has_value());
    Bytes packed = pack(good);
    packed.resize(packed.size() - 1);
    EXPECT_FALSE(decodeReplay(packed).has_value());
    // Keys the format does not define are ignored.
    const std::string extra = "{\"appID\":\"a\",\"createdEpochSec\":1,\"dailySeedID\":\"d\",\"extra\":[1],"
                              "\"keyframes\":[{\"actionTag\":\"x\",\"more\":null,\"tSec\":1,\"valueA\":2,\"valueB\":3}]}";
    EXPECT_EQ(decodeReplay(pack(extra)), (DeterministicReplayPackage{"a", "d", 1, {{1.0f, "x", 2.0f, 3.0f}}}));
}

// Keyframes whose tags are random letters, so that the compressed size grows steadily with
// their length.
DeterministicReplayPackage noisyPackage(int keyframes, int lastTagExtra, unsigned seed)
{
    std::mt19937 rng(seed);
    auto letters = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('a' + rng() % 26);
        return s;
    };
    DeterministicReplayPackage p{"com.korvana.sonvarapro", "2025-03-07", 1741305600, {}};
    for (int i = 0; i < keyframes; ++i)
        p.keyframes.push_back({float(i) * 0.25f, letters(48), float(rng() % 1000) / 8.0f, 0.5f});
    p.keyframes.back().actionTag += letters(lastTagExtra);
    return p;
}

std::size_t packedSize(const DeterministicReplayPackage& p)
{
    const std::string json = *replayJson(p);
    return lzfse::encode(Bytes(json.begin(), json.end())).size();
}

// A package whose compressed form has exactly `target` bytes, found by search: bisect the
// keyframe count to just below the target, then the length of the last tag (the size grows
// by about a byte per letter, so a close start leaves a short scan).
std::optional<DeterministicReplayPackage> packageOfPackedSize(std::size_t target)
{
    auto smallestAtLeast = [](int lo, int hi, auto&& size, std::size_t goal) {
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (size(mid) >= goal)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    for (unsigned seed = 1; seed < 10; ++seed) {
        const int keyframes =
            smallestAtLeast(1, 4000, [&](int n) { return packedSize(noisyPackage(n, 0, seed)); }, target - 200) - 1;
        const int extra = smallestAtLeast(
            0, 2000, [&](int e) { return packedSize(noisyPackage(keyframes, e, seed)); }, target);
        for (int e = std::max(0, extra - 8); e <= extra + 8; ++e) {
            auto p = noisyPackage(keyframes, e, seed);
            if (packedSize(p) == target)
                return p;
        }
    }
    return std::nullopt;
}

TEST(DeterministicReplayPackage, FiftyThousandBytesIsOneTooMany)
{
    const auto under = packageOfPackedSize(kReplayLimitBytes - 1);
    ASSERT_TRUE(under.has_value());
    const auto bytes = encodeReplayUnder50KB(*under);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 49999u);
    EXPECT_EQ(decodeReplay(*bytes), under);

    const auto at = packageOfPackedSize(kReplayLimitBytes);
    ASSERT_TRUE(at.has_value());
    EXPECT_FALSE(encodeReplayUnder50KB(*at).has_value());
}

TEST(DeterministicReplayPackage, JsonPastTheSizeLimitIsNeitherWrittenNorRead)
{
    // The app id pads the JSON to an exact length; a run of one letter packs to almost nothing,
    // far below the limit on the encoded size.
    DeterministicReplayPackage p = sample();
    const std::size_t rest = replayJson(p)->size() - p.appID.size();
    p.appID = std::string(kReplayJsonLimitBytes - rest, 'a');
    ASSERT_EQ(replayJson(p)->size(), kReplayJsonLimitBytes);
    const auto atLimit = encodeReplayUnder50KB(p);
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(decodeReplay(*atLimit), p);

    p.appID += 'a';
    EXPECT_FALSE(encodeReplayUnder50KB(p).has_value());
    const std::string json = *replayJson(p);
    const Bytes packed = pack(json);
    ASSERT_LT(packed.size(), 10000u);
    EXPECT_EQ(lzfse::decode(packed, json.size()).value_or(Bytes{}).size(), json.size());
    EXPECT_FALSE(decodeReplay(packed).has_value());
}

}  // namespace
}  // namespace korvana
