// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiance/korvana_neural_radiance_cache.h"

#include <algorithm>
#include <cmath>

namespace korvana {
namespace {

// 64-bit LCG; each draw keeps the top 31 bits of the new state and maps them to [-0.32, 0.32).
class WeightDraws {
public:
    explicit WeightDraws(std::uint64_t seed) : m_state(seed) {}

    float next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const float top = static_cast<float>(m_state >> 33);
        const float unit = top * 0x1p-31f;
        return (unit * 2.0f - 1.0f) * 0.32f;
    }

private:
    std::uint64_t m_state;
};

constexpr float kLeak = 0.05f;

// sin, cos and exp of a float, evaluated in double and rounded once: the float versions of libm
// differ between libraries by an ulp here and there, the rounded double result practically never
// does, so the trained weights come out the same everywhere.
float sinf32(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosf32(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float expf32(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

}  // namespace

KorvanaNeuralRadianceCache::KorvanaNeuralRadianceCache(std::uint64_t seed)
{
    WeightDraws draws(seed);
    for (float& w : m_weights.w1)
        w = draws.next();
    m_weights.b1.fill(0.04f);
    for (float& w : m_weights.w2)
        w = draws.next();
    m_weights.b2.fill(0.14f);
}

KorvanaNeuralRadianceCache::Pass KorvanaNeuralRadianceCache::forward(const Float3& position) const
{
    Pass pass;
    const float u = 0.08f * position.x;
    const float v = 0.12f * position.y;
    const float w = 0.08f * position.z;
    pass.inputs = {u, v, w, sinf32(2.1f * u), cosf32(2.1f * u), sinf32(2.1f * w), cosf32(2.1f * w),
                   sinf32(2.6f * v)};

    for (int h = 0; h < hidDim; ++h) {
        float a = m_weights.b1[h];
        for (int i = 0; i < inDim; ++i)
            a = a + m_weights.w1[h * inDim + i] * pass.inputs[i];
        pass.activations[h] = a > 0.0f ? a : kLeak * a;
    }
    for (int k = 0; k < outDim; ++k) {
        float o = m_weights.b2[k];
        for (int h = 0; h < hidDim; ++h)
            o = o + m_weights.w2[k * hidDim + h] * pass.activations[h];
        pass.outputs[k] = o;
    }
    return pass;
}

Float3 KorvanaNeuralRadianceCache::queryRadiance(const Float3& position) const
{
    const Pass pass = forward(position);
    const auto clamp01 = [](float o) { return std::isnan(o) ? 1.0f : std::clamp(o, 0.0f, 1.0f); };
    return {clamp01(pass.outputs[0]), clamp01(pass.outputs[1]), clamp01(pass.outputs[2])};
}

void KorvanaNeuralRadianceCache::trainOnProbes(const std::vector<NeuralRadianceProbe>& probes, int iterations,
                                               float learningRate)
{
    const float lr = learningRate;
    for (int pass = 0; pass < iterations; ++pass) {
        for (const NeuralRadianceProbe& probe : probes) {
            const Pass f = forward(probe.position);
            const float targets[outDim] = {probe.radianceRGB.x, probe.radianceRGB.y, probe.radianceRGB.z};

            std::array<float, hidDim> hiddenGrad{};
            for (int k = 0; k < outDim; ++k) {
                const float g = (f.outputs[k] - targets[k]) * 0.6666667f;
                m_weights.b2[k] -= lr * g;
                const float step = lr * g;
                for (int h = 0; h < hidDim; ++h) {
                    float& weight = m_weights.w2[k * hidDim + h];
                    hiddenGrad[h] = hiddenGrad[h] + weight * g;  // gradient through the weight before its update
                    weight -= f.activations[h] * step;
                }
            }
            for (int h = 0; h < hidDim; ++h) {
                const float slope = f.activations[h] > 0.0f ? 1.0f : kLeak;
                const float delta = hiddenGrad[h] * slope * lr;
                m_weights.b1[h] -= delta;
                for (int i = 0; i < inDim; ++i)
                    m_weights.w1[h * inDim + i] -= f.inputs[i] * delta;
            }
        }
    }
}

std::vector<NeuralRadianceProbe> KorvanaNeuralRadianceCache::makeSceneBounceProbes(const Float3& warmEmitter,
                                                                                  const Float3& warmColor,
                                                                                  const Float3& coolSkyColor)
{
    const auto channel = [](float weight, float warm, float sky) {
        return std::min(std::max(weight * warm + 0.55f * sky, 0.05f), 1.0f);
    };
    std::vector<NeuralRadianceProbe> probes;
    probes.reserve(9);
    for (const float x : {-2.5f, 0.0f, 2.5f}) {
        for (const float z : {-2.5f, 0.0f, 2.5f}) {
            const Float3 p{x, 1.5f, z};
            const float dx = p.x - warmEmitter.x;
            const float dy = p.y - warmEmitter.y;
            const float dz = p.z - warmEmitter.z;
            const float d2 = (dx * dx + dy * dy) + dz * dz;
            const float weight = expf32(-0.08f * d2) * 0.45f;
            probes.push_back({p,
                              {channel(weight, warmColor.x, coolSkyColor.x), channel(weight, warmColor.y, coolSkyColor.y),
                               channel(weight, warmColor.z, coolSkyColor.z)}});
        }
    }
    return probes;
}

Float3 KorvanaNeuralRadianceCache::computeSceneBounceFill(const Float3& warmEmitter, const Float3& warmColor,
                                                          const Float3& coolSkyColor, const Float3& samplePoint)
{
    KorvanaNeuralRadianceCache network(sceneSeed);
    network.trainOnProbes(makeSceneBounceProbes(warmEmitter, warmColor, coolSkyColor), 12, 0.045f);
    return network.queryRadiance(samplePoint);
}

}  // namespace korvana
