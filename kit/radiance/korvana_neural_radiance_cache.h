// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaNeuralRadianceCache: a tiny 8-24-3 perceptron that learns the colour of bounced light
// as a function of position from a few sample points (probes) and answers queries for other
// positions. The weights come from a fixed-seed generator and every operation is done in 32-bit
// floats in a fixed order, so equal calls give bit-identical colours on every machine (the build
// must not fuse multiply-adds or use fast-math).
//
//   korvana::KorvanaNeuralRadianceCache cache(6191129159936ULL);
//   cache.trainOnProbes(probes, 12, 0.045f);
//   korvana::Float3 rgb = cache.queryRadiance({0.0f, 1.4f, 0.0f});   // each channel in 0...1
//
//   // What the room's ambient fill uses: a fresh network trained on nine probes.
//   auto fill = korvana::KorvanaNeuralRadianceCache::computeSceneBounceFill(
//       {0, 1.5f, -2.9f}, {0.32f, 0.64f, 1.0f}, {0.18f, 0.24f, 0.38f}, {0, 1.4f, 0});
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace korvana {

// Three 32-bit floats: a position (x, y, z) or a colour (red, green, blue in x, y, z).
struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Float3&) const = default;
};

struct NeuralRadianceProbe {
    Float3 position;     // scene units
    Float3 radianceRGB;  // target colour, normally 0...1

    bool operator==(const NeuralRadianceProbe&) const = default;
};

class KorvanaNeuralRadianceCache {
public:
    static constexpr int inDim = 8;
    static constexpr int hidDim = 24;
    static constexpr int outDim = 3;
    static constexpr std::uint64_t sceneSeed = 6191129159936ULL;  // 0x5A17C0DE900

    // All learnable parameters, in the layout of the forward pass: w1[h * inDim + i] is the
    // weight from input i to hidden unit h, w2[k * hidDim + h] from hidden unit h to output k.
    struct Weights {
        std::array<float, hidDim * inDim> w1{};
        std::array<float, hidDim> b1{};
        std::array<float, outDim * hidDim> w2{};
        std::array<float, outDim> b2{};

        bool operator==(const Weights&) const = default;
    };

    explicit KorvanaNeuralRadianceCache(std::uint64_t seed);

    // Colour at a position, each channel clamped to 0...1 (a channel that is not a number
    // reads as 1). Does not change the network.
    Float3 queryRadiance(const Float3& position) const;

    // Per-sample gradient descent on the mean squared error of the three channels: `iterations`
    // passes over the probes in list order. An empty list or zero (or negative) iterations
    // change nothing.
    void trainOnProbes(const std::vector<NeuralRadianceProbe>& probes, int iterations, float learningRate);

    const Weights& weights() const { return m_weights; }

    // The nine probes the bounce fill trains on: positions (x, 1.5, z) for x and z in
    // -2.5, 0, 2.5 (x outer), coloured by a warm emitter falling off with distance over a
    // cool sky, each channel kept within 0.05...1.
    static std::vector<NeuralRadianceProbe> makeSceneBounceProbes(const Float3& warmEmitter, const Float3& warmColor,
                                                                 const Float3& coolSkyColor);

    // Trains a fresh network (seed sceneSeed, 12 passes, learning rate 0.045) on
    // makeSceneBounceProbes(...) and returns its colour at samplePoint. Keeps no state.
    static Float3 computeSceneBounceFill(const Float3& warmEmitter, const Float3& warmColor,
                                         const Float3& coolSkyColor, const Float3& samplePoint);

private:
    struct Pass {
        std::array<float, inDim> inputs{};
        std::array<float, hidDim> activations{};
        std::array<float, outDim> outputs{};
    };
    Pass forward(const Float3& position) const;

    Weights m_weights;
};

}  // namespace korvana
