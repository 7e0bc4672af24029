// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base64.h"
#include "core/daily_challenge_seed.h"
#include "core/sha256.h"
#include "core/text_trim.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvana {
namespace {

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    const auto raw = sha256("abc");
    EXPECT_EQ(raw[0], 0xba);
    EXPECT_EQ(raw[31], 0xad);
}

TEST(Base64, EncodesAndDecodesTheRfcVectors)
{
    struct Case { const char* raw; const char* b64; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.raw), c.b64);
        EXPECT_EQ(base64Decode(c.b64), c.raw);
    }
}

TEST(Base64, StrictDecodingRefusesEverythingElse)
{
    for (const char* bad : {"Zg", "Zg=", "Zm9v ", " Zm9v", "Zm\n9v", "Z===", "====", "Zg=a", "Z=g=",
                            "Zm9-", "Zm9_", "Zm9v!"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Base64Url, SubstitutesAndDropsPadding)
{
    struct Case { std::string raw; const char* url; };
    const Case cases[] = {
        {"\xfb\xff", "-_8"}, {"\xfb\xff\xbf", "-_-_"}, {"f", "Zg"}, {"fo", "Zm8"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64UrlEncode(c.raw), c.url);
        EXPECT_EQ(base64UrlDecode(c.url), c.raw);
    }
    EXPECT_EQ(base64UrlDecode("Zg=="), "f");    // padding given back is fine
    EXPECT_FALSE(base64UrlDecode("Z"));          // one char past a quad cannot be base64
}

TEST(DailySeed, HashIsFnv1aOverSeedBarSalt)
{
    EXPECT_EQ(fnv1a64(""), 14695981039346656037ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
    using KorvanaDailyChallengeSeed::deterministicHash;
    EXPECT_EQ(deterministicHash("", ""), fnv1a64("|"));
    EXPECT_NE(deterministicHash("", ""), kFnv1a64OffsetBasis);
    EXPECT_EQ(deterministicHash("foo", "bar"), fnv1a64("foo|bar"));
    EXPECT_EQ(deterministicHash("2025-03-07", "é"), fnv1a64("2025-03-07|\xC3\xA9"));
    EXPECT_NE(deterministicHash("ab", "c"), deterministicHash("a", "bc"));
}

TEST(DailySeed, DayChangesAtMidnightUtcWhateverTheLocalZone)
{
    using namespace std::chrono;
    // The local zone must not matter: run with one far from UTC.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    struct Case { sys_seconds at; const char* day; };
    const Case cases[] = {
        {sys_days{2025y / March / 7} + 23h + 59min + 59s, "2025-03-07"},
        {sys_days{2025y / March / 8}, "2025-03-08"},
        {sys_seconds{}, "1970-01-01"},
        {sys_seconds{} - 1s, "1969-12-31"},
        {sys_days{2024y / February / 29} + 12h, "2024-02-29"},
        {sys_days{year{1700} / March / 1} - 1s, "1700-02-28"},  // no leap day in 1700
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorvanaDailyChallengeSeed::todaySeedID(c.at), c.day);
    unsetenv("TZ");
}

TEST(TextTrim, TrimsUnicodeWhiteSpaceAndLineBreaks)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"  a b  ", "a b"}, {"\xC2\xA0x\xE2\x80\xA8", "x"},
        {"\xE3\x80\x80\xE2\x80\x89title\xC2\x85", "title"}, {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},  // ZWSP is not white space
        {"\xC2\xB7", "\xC2\xB7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmedWhitespace(c.in), c.out) << c.in;
    EXPECT_TRUE(isBlank(" \n\xE2\x80\x83"));
    EXPECT_FALSE(isBlank(" . "));
}

}  // namespace
}  // namespace korvana
