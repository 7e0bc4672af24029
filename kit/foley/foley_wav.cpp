// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_wav.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace korvana {

namespace {
void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string encodeFloatWav(const std::vector<float>& left, const std::vector<float>& right, int sampleRate)
{
    const size_t frames = std::min(left.size(), right.size());
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 2 * sizeof(float));
    std::string out;
    out.reserve(58 + dataBytes);
    out += "RIFF";
    putU32(out, 50 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    putU32(out, 18);
    putU16(out, 3);  // IEEE float
    putU16(out, 2);
    putU32(out, static_cast<std::uint32_t>(sampleRate));
    putU32(out, static_cast<std::uint32_t>(sampleRate) * 8);
    putU16(out, 8);
    putU16(out, 32);
    putU16(out, 0);
    // Non-PCM data needs a fact chunk with the frame count.
    out += "fact";
    putU32(out, 4);
    putU32(out, static_cast<std::uint32_t>(frames));
    out += "data";
    putU32(out, dataBytes);
    for (size_t i = 0; i < frames; ++i) {
        for (float s : {left[i], right[i]}) {
            std::uint32_t bits;
            std::memcpy(&bits, &s, sizeof bits);
            putU32(out, bits);
        }
    }
    return out;
}

}  // namespace korvana
