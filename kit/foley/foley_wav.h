// SPDX-License-Identifier: GPL-3.0-or-later
//
// WAVE files of foley sound: stereo, 32-bit IEEE float samples (format tag 3), so a take is
// written with every bit of every sample as it was synthesised.
//
//   std::string bytes = korvana::encodeFloatWav(take.left, take.right, 44100);
//   std::ofstream("latch.wav", std::ios::binary) << bytes;
#pragma once

#include <string>
#include <vector>

namespace korvana {

// Interleaves the two channels (which must have equal length) into a complete WAVE file.
std::string encodeFloatWav(const std::vector<float>& left, const std::vector<float>& right, int sampleRate);

}  // namespace korvana
