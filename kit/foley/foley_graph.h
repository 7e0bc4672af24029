// SPDX-License-Identifier: GPL-3.0-or-later
//
// The foley engine's audio graph, in plain C++: a queued buffer player that plays scheduled
// stereo buffers one after another (a new buffer never cuts off the one that is sounding), a
// low-pass filter, and a stereo medium-room reverb with a wet/dry mix. The filter cut-off and the
// mix can be retuned from another thread while the graph renders; both glide to their new
// values over a few milliseconds so a retune never clicks.
//
// The graph renders into interleaved stereo floats; the audio output pulls from it on its own
// thread, and the foley command renders a take offline through the same code.
//
//   korvana::FoleyGraph graph(6800.0f, 24.0f);          // studio: 6.8 kHz, 24 % wet
//   graph.schedule(take.left.data(), take.right.data(), take.frameCount());
//   std::vector<float> out(2 * 44100);
//   graph.render(out.data(), 44100);                     // one second: the take, then its tail
//   graph.setParameters(800.0f, 34.0f);                  // glides to a muffled room
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace korvana {

// Low-pass of the graph: a fourth-order Butterworth response made of two RBJ biquad low-pass
// sections (Q 0.5412 and 1.3066), so the gain at the cut-off is -3 dB and the slope is
// 24 dB per octave. Mono; one per channel.
class FoleyLowPass {
public:
    explicit FoleyLowPass(double sampleRate = 44100.0, float cutoffHz = 1000.0f);
    void setCutoff(float hz);  // keeps the filter state: no reset, no click
    float process(float x);
    void reset();

private:
    struct Section {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        void design(double w0, double q);
        double process(double x);
    };
    double m_sampleRate;
    std::array<Section, 2> m_sections;
};

// Freeverb-style stereo reverb (eight damped feedback combs and four all-passes per channel,
// right channel spread by 23 samples) tuned as a medium room. Returns the wet signal only.
class FoleyReverb {
public:
    explicit FoleyReverb(double sampleRate = 44100.0);
    void process(float inLeft, float inRight, float& wetLeft, float& wetRight);
    void reset();

private:
    struct Comb {
        std::vector<float> buffer;
        size_t index = 0;
        float store = 0;
        float process(float x, float feedback, float damp1, float damp2);
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t index = 0;
        float process(float x);
    };
    std::array<Comb, 8> m_combLeft, m_combRight;
    std::array<AllPass, 4> m_allPassLeft, m_allPassRight;
    float m_feedback;
    float m_damp1, m_damp2;
};

class FoleyGraph {
public:
    static constexpr size_t kQueueCapacity = 256;

    FoleyGraph(float lowPassHz, float wetDryPercent, double sampleRate = 44100.0);
    FoleyGraph(const FoleyGraph&) = delete;
    FoleyGraph& operator=(const FoleyGraph&) = delete;

    // Appends a buffer to the player's queue; it sounds once everything queued before it has
    // played. The samples must stay alive until then. Allocates nothing; false (and nothing
    // queued) only when kQueueCapacity buffers are already waiting. Any thread.
    bool schedule(const float* left, const float* right, int frames);

    // New targets for the low-pass cut-off and the wet share; rendering glides to them. Any thread.
    void setParameters(float lowPassHz, float wetDryPercent);
    float targetLowPassHz() const { return m_targetHz.load(std::memory_order_relaxed); }
    float targetWetDryPercent() const { return m_targetWet.load(std::memory_order_relaxed); }
    // The values the renderer is using right now (they trail the targets during a glide).
    float currentLowPassHz() const { return m_publishedHz.load(std::memory_order_relaxed); }
    float currentWetDryPercent() const { return m_publishedWet.load(std::memory_order_relaxed); }

    // Buffers scheduled and not yet completely played.
    size_t queuedBuffers() const;

    // Renders `frames` interleaved stereo frames (silence plus the reverb tail when the queue
    // is empty). One thread at a time; allocates nothing.
    void render(float* interleaved, size_t frames);

private:
    struct Scheduled {
        const float* left = nullptr;
        const float* right = nullptr;
        int frames = 0;
    };
    static constexpr size_t kChunk = 256;
    static constexpr int kSmoothingBlock = 32;

    void pullFromQueue(size_t frames);
    void glide();

    mutable std::mutex m_queueMutex;
    std::array<Scheduled, kQueueCapacity> m_queue{};
    size_t m_queueHead = 0;
    size_t m_queueSize = 0;
    int m_position = 0;  // frames of the head buffer already played

    std::atomic<float> m_targetHz;
    std::atomic<float> m_targetWet;
    std::atomic<float> m_publishedHz;
    std::atomic<float> m_publishedWet;

    // Owned by the rendering thread.
    double m_sampleRate;
    float m_hz;
    float m_wet;
    float m_glideFactor;
    int m_untilGlide = 0;
    FoleyLowPass m_lowPassLeft, m_lowPassRight;
    FoleyReverb m_reverb;
    std::array<float, kChunk> m_dryLeft{}, m_dryRight{};
};

}  // namespace korvana
