// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_graph.h"

#include <algorithm>
#include <cmath>

namespace korvana {

namespace {
constexpr double kPiD = 3.14159265358979323846;

// Freeverb's tunings at 44.1 kHz; mutually prime-ish lengths keep the echoes from lining up.
constexpr std::array<int, 8> kCombTuning{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassTuning{556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;
// A medium room: a decay of a bit under a second, moderately damped highs.
constexpr float kRoomSize = 0.55f;
constexpr float kDamping = 0.45f;
// Brings the wet signal to about the loudness of the dry one, so the mix percentage reads as a
// share of the sound rather than a level change.
constexpr float kWetGain = 3.0f;
// The glide of the parameters: a time constant of about 15 ms.
constexpr double kGlideSeconds = 0.015;

float clampCutoff(float hz, double sampleRate)
{
    if (!(hz > 10.0f))
        return 10.0f;
    return std::min(hz, static_cast<float>(sampleRate * 0.45));
}

float clampPercent(float p)
{
    if (!(p > 0.0f))
        return 0.0f;
    return std::min(p, 100.0f);
}
}  // namespace

// --- low-pass ------------------------------------------------------------------------------

void FoleyLowPass::Section::design(double w0, double q)
{
    const double cosw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - cosw) / 2.0 / a0;
    b1 = (1.0 - cosw) / a0;
    b2 = b0;
    a1 = -2.0 * cosw / a0;
    a2 = (1.0 - alpha) / a0;
}

double FoleyLowPass::Section::process(double x)
{
    // Transposed direct form II: smooth under coefficient changes and cheap.
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

FoleyLowPass::FoleyLowPass(double sampleRate, float cutoffHz)
    : m_sampleRate(sampleRate)
{
    setCutoff(cutoffHz);
}

void FoleyLowPass::setCutoff(float hz)
{
    const double w0 = 2.0 * kPiD * clampCutoff(hz, m_sampleRate) / m_sampleRate;
    // The two pole pairs of a fourth-order Butterworth filter.
    m_sections[0].design(w0, 0.54119610014619698);
    m_sections[1].design(w0, 1.3065629648763766);
}

float FoleyLowPass::process(float x)
{
    return static_cast<float>(m_sections[1].process(m_sections[0].process(x)));
}

void FoleyLowPass::reset()
{
    for (auto& s : m_sections)
        s.z1 = s.z2 = 0;
}

// --- reverb --------------------------------------------------------------------------------

float FoleyReverb::Comb::process(float x, float feedback, float damp1, float damp2)
{
    const float out = buffer[index];
    store = out * damp2 + store * damp1;
    buffer[index] = x + store * feedback;
    if (++index == buffer.size())
        index = 0;
    return out;
}

float FoleyReverb::AllPass::process(float x)
{
    const float delayed = buffer[index];
    buffer[index] = x + delayed * 0.5f;
    if (++index == buffer.size())
        index = 0;
    return delayed - x;
}

FoleyReverb::FoleyReverb(double sampleRate)
    : m_feedback(kRoomSize * 0.28f + 0.7f)
    , m_damp1(kDamping * 0.4f)
    , m_damp2(1.0f - kDamping * 0.4f)
{
    const double scale = sampleRate / 44100.0;
    auto length = [scale](int n) { return static_cast<size_t>(std::max(1.0, std::round(n * scale))); };
    for (size_t i = 0; i < kCombTuning.size(); ++i) {
        m_combLeft[i].buffer.assign(length(kCombTuning[i]), 0.0f);
        m_combRight[i].buffer.assign(length(kCombTuning[i] + kStereoSpread), 0.0f);
    }
    for (size_t i = 0; i < kAllPassTuning.size(); ++i) {
        m_allPassLeft[i].buffer.assign(length(kAllPassTuning[i]), 0.0f);
        m_allPassRight[i].buffer.assign(length(kAllPassTuning[i] + kStereoSpread), 0.0f);
    }
}

void FoleyReverb::process(float inLeft, float inRight, float& wetLeft, float& wetRight)
{
    const float input = (inLeft + inRight) * kInputGain;
    float l = 0.0f, r = 0.0f;
    for (size_t i = 0; i < m_combLeft.size(); ++i) {
        l += m_combLeft[i].process(input, m_feedback, m_damp1, m_damp2);
        r += m_combRight[i].process(input, m_feedback, m_damp1, m_damp2);
    }
    for (size_t i = 0; i < m_allPassLeft.size(); ++i) {
        l = m_allPassLeft[i].process(l);
        r = m_allPassRight[i].process(r);
    }
    wetLeft = l * kWetGain;
    wetRight = r * kWetGain;
}

void FoleyReverb::reset()
{
    for (auto* combs : {&m_combLeft, &m_combRight})
        for (auto& c : *combs) {
            std::fill(c.buffer.begin(), c.buffer.end(), 0.0f);
            c.store = 0;
        }
    for (auto* passes : {&m_allPassLeft, &m_allPassRight})
        for (auto& a : *passes)
            std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
}

// --- graph ---------------------------------------------------------------------------------

FoleyGraph::FoleyGraph(float lowPassHz, float wetDryPercent, double sampleRate)
    : m_targetHz(clampCutoff(lowPassHz, sampleRate))
    , m_targetWet(clampPercent(wetDryPercent))
    , m_publishedHz(m_targetHz.load())
    , m_publishedWet(m_targetWet.load())
    , m_sampleRate(sampleRate)
    , m_hz(m_targetHz.load())
    , m_wet(m_targetWet.load())
    , m_glideFactor(static_cast<float>(1.0 - std::exp(-kSmoothingBlock / (kGlideSeconds * sampleRate))))
    , m_lowPassLeft(sampleRate, m_hz)
    , m_lowPassRight(sampleRate, m_hz)
    , m_reverb(sampleRate)
{
}

bool FoleyGraph::schedule(const float* left, const float* right, int frames)
{
    if (!left || !right || frames <= 0)
        return false;
    std::lock_guard lock(m_queueMutex);
    if (m_queueSize == kQueueCapacity)
        return false;
    m_queue[(m_queueHead + m_queueSize) % kQueueCapacity] = {left, right, frames};
    ++m_queueSize;
    return true;
}

void FoleyGraph::setParameters(float lowPassHz, float wetDryPercent)
{
    m_targetHz.store(clampCutoff(lowPassHz, m_sampleRate), std::memory_order_relaxed);
    m_targetWet.store(clampPercent(wetDryPercent), std::memory_order_relaxed);
}

size_t FoleyGraph::queuedBuffers() const
{
    std::lock_guard lock(m_queueMutex);
    return m_queueSize;
}

void FoleyGraph::pullFromQueue(size_t frames)
{
    std::lock_guard lock(m_queueMutex);
    size_t filled = 0;
    while (filled < frames && m_queueSize > 0) {
        const Scheduled& head = m_queue[m_queueHead];
        const size_t n = std::min(frames - filled, static_cast<size_t>(head.frames - m_position));
        std::copy_n(head.left + m_position, n, m_dryLeft.begin() + static_cast<std::ptrdiff_t>(filled));
        std::copy_n(head.right + m_position, n, m_dryRight.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += n;
        m_position += static_cast<int>(n);
        if (m_position == head.frames) {
            m_queue[m_queueHead] = {};
            m_queueHead = (m_queueHead + 1) % kQueueCapacity;
            --m_queueSize;
            m_position = 0;
        }
    }
    std::fill(m_dryLeft.begin() + static_cast<std::ptrdiff_t>(filled), m_dryLeft.begin() + static_cast<std::ptrdiff_t>(frames), 0.0f);
    std::fill(m_dryRight.begin() + static_cast<std::ptrdiff_t>(filled), m_dryRight.begin() + static_cast<std::ptrdiff_t>(frames), 0.0f);
}

void FoleyGraph::glide()
{
    const float targetHz = m_targetHz.load(std::memory_order_relaxed);
    const float targetWet = m_targetWet.load(std::memory_order_relaxed);
    if (m_hz != targetHz) {
        // Glide the cut-off on a log scale: equal steps in pitch, not in hertz.
        const float ratio = targetHz / m_hz;
        const float next = m_hz * std::pow(ratio, m_glideFactor);
        m_hz = std::fabs(next / targetHz - 1.0f) < 0.001f ? targetHz : next;
        m_lowPassLeft.setCutoff(m_hz);
        m_lowPassRight.setCutoff(m_hz);
        m_publishedHz.store(m_hz, std::memory_order_relaxed);
    }
    if (m_wet != targetWet) {
        const float next = m_wet + (targetWet - m_wet) * m_glideFactor;
        m_wet = std::fabs(next - targetWet) < 0.01f ? targetWet : next;
        m_publishedWet.store(m_wet, std::memory_order_relaxed);
    }
}

void FoleyGraph::render(float* interleaved, size_t frames)
{
    while (frames > 0) {
        const size_t n = std::min(frames, kChunk);
        pullFromQueue(n);
        for (size_t i = 0; i < n; ++i) {
            if (m_untilGlide-- <= 0) {
                glide();
                m_untilGlide = kSmoothingBlock - 1;
            }
            const float l = m_lowPassLeft.process(m_dryLeft[i]);
            const float r = m_lowPassRight.process(m_dryRight[i]);
            float wetL, wetR;
            m_reverb.process(l, r, wetL, wetR);
            const float w = m_wet / 100.0f;
            interleaved[2 * i] = l * (1.0f - w) + wetL * w;
            interleaved[2 * i + 1] = r * (1.0f - w) + wetR * w;
        }
        interleaved += 2 * n;
        frames -= n;
    }
}

}  // namespace korvana
