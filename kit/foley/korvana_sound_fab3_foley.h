// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaSoundFab3Foley: the process's foley engine. At creation it synthesises four takes of
// every cue into memory; play() sends the cue's next take (round robin, per cue) to a small
// audio graph (queued player -> low-pass -> medium-room reverb -> the desktop's sound server)
// whose filter and reverb follow the current acoustic space. The graph is built by the first
// play that has something to play and never again; when no sound server can be reached the
// sound simply stays off. A haptic signature may accompany each request; desktops have no
// haptic hardware, so it is carried (and kept in the call record) but produces nothing.
//
// Use it from the user-interface thread only.
//
//   using namespace korvana;
//   auto& foley = KorvanaSoundFab3Foley::shared();            // synthesises on first use
//   foley.setAcousticSpace(SoundFabAcousticSpace::muffledInterior);
//   foley.play(SoundFab3FoleyCue::softCloseLatch, KorvanaHapticSignature::softClick);
//   foley.play(SoundFab3FoleyCue::uiGlassConfirm);             // no haptic
#pragma once

#include "foley/foley_graph.h"
#include "foley/foley_synthesis.h"
#include "foley/foley_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvana {

class AudioOutput;

// One call made on the engine, as the engine saw it.
struct FoleyCall {
    enum class Kind { play, setAcousticSpace };
    Kind kind = Kind::play;
    SoundFab3FoleyCue cue = SoundFab3FoleyCue::softCloseLatch;  // play only
    std::optional<KorvanaHapticSignature> haptic;                // play only
    std::optional<int> take;  // play: the take sent to the player; none when muted or no pool
    SoundFabAcousticSpace space = SoundFabAcousticSpace::studioIndoor;  // the space after the call

    bool operator==(const FoleyCall&) const = default;
};

class KorvanaSoundFab3Foley {
public:
    static constexpr size_t kCallRecordSize = 32;

    // Synthesises every pool; the audio graph waits for the first play.
    KorvanaSoundFab3Foley();
    ~KorvanaSoundFab3Foley();
    KorvanaSoundFab3Foley(const KorvanaSoundFab3Foley&) = delete;
    KorvanaSoundFab3Foley& operator=(const KorvanaSoundFab3Foley&) = delete;

    // The one instance of the process, created on first use and kept until the process ends.
    static KorvanaSoundFab3Foley& shared();

    // Synthesises every pool and sums the run up. The first run fills the pools; they never
    // change afterwards (the graph may be playing from them), later runs only report.
    SoundFab3SynthesisReport buildAllPools();

    // Plays the cue's next take after whatever is still sounding. Does nothing while muted or
    // when the cue has no takes. Allocates nothing once the graph exists.
    void play(SoundFab3FoleyCue cue, std::optional<KorvanaHapticSignature> haptic = std::nullopt);

    // Stores the space and, when the graph exists, glides its filter and reverb to it.
    void setAcousticSpace(SoundFabAcousticSpace space);
    SoundFabAcousticSpace acousticSpace() const { return m_acousticSpace; }

    bool isMuted() const { return m_isMuted; }
    void setMuted(bool muted) { m_isMuted = muted; }

    double sampleRate() const { return m_sampleRate; }
    const FoleyPools& pools() const { return m_pools; }
    // The cursor of the cue's round robin: the take after the one played last (0 before any).
    std::int64_t roundRobinCursor(SoundFab3FoleyCue cue) const { return m_roundRobinCursor[static_cast<size_t>(cue)]; }

    // The graph, once the first play built it (it stays, whether or not sound could start).
    bool hasAudioGraph() const { return m_graph != nullptr; }
    const FoleyGraph* audioGraph() const { return m_graph.get(); }
    // True when the graph is connected to a running sound-server output.
    bool isOutputRunning() const;

    // The last kCallRecordSize calls of play and setAcousticSpace, oldest first, and how many
    // calls were made in all.
    std::vector<FoleyCall> recentCalls() const;
    std::uint64_t callCount() const { return m_callCount; }

private:
    FoleyCall& record(const FoleyCall& call);
    void ensureAudioEngineStarted();

    bool m_isMuted = false;
    SoundFabAcousticSpace m_acousticSpace = SoundFabAcousticSpace::studioIndoor;
    double m_sampleRate = kFoleySampleRate;
    FoleyPools m_pools;
    bool m_poolsBuilt = false;
    std::array<std::int64_t, kSoundFab3FoleyCues.size()> m_roundRobinCursor{};
    std::unique_ptr<FoleyGraph> m_graph;
    std::unique_ptr<AudioOutput> m_output;
    std::array<FoleyCall, kCallRecordSize> m_calls{};
    std::uint64_t m_callCount = 0;
};

}  // namespace korvana
