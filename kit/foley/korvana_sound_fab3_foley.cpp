// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/korvana_sound_fab3_foley.h"

#include "foley/audio_output.h"

namespace korvana {

KorvanaSoundFab3Foley::KorvanaSoundFab3Foley()
{
    buildAllPools();
}

KorvanaSoundFab3Foley::~KorvanaSoundFab3Foley()
{
    // The output pulls from the graph: stop it first.
    m_output.reset();
    m_graph.reset();
}

KorvanaSoundFab3Foley& KorvanaSoundFab3Foley::shared()
{
    // Deliberately never destroyed: the sound may still be playing from its pools while the
    // process exits, and the output stops itself when the application object goes away.
    static KorvanaSoundFab3Foley* const instance = new KorvanaSoundFab3Foley;
    return *instance;
}

SoundFab3SynthesisReport KorvanaSoundFab3Foley::buildAllPools()
{
    if (m_poolsBuilt) {
        FoleyPools fresh;
        return synthesizeFoleyPools(fresh);
    }
    const SoundFab3SynthesisReport report = synthesizeFoleyPools(m_pools);
    m_poolsBuilt = true;
    return report;
}

FoleyCall& KorvanaSoundFab3Foley::record(const FoleyCall& call)
{
    FoleyCall& slot = m_calls[m_callCount % kCallRecordSize];
    slot = call;
    ++m_callCount;
    return slot;
}

std::vector<FoleyCall> KorvanaSoundFab3Foley::recentCalls() const
{
    std::vector<FoleyCall> calls;
    const std::uint64_t first = m_callCount > kCallRecordSize ? m_callCount - kCallRecordSize : 0;
    for (std::uint64_t i = first; i < m_callCount; ++i)
        calls.push_back(m_calls[i % kCallRecordSize]);
    return calls;
}

void KorvanaSoundFab3Foley::ensureAudioEngineStarted()
{
    if (m_graph)
        return;
    m_graph = std::make_unique<FoleyGraph>(lowPassHz(m_acousticSpace), reverbWetDryPercent(m_acousticSpace),
                                           m_sampleRate);
    // A failed start leaves the output empty: the graph stays, the sound stays off.
    m_output = startAudioOutput(*m_graph);
}

bool KorvanaSoundFab3Foley::isOutputRunning() const
{
    return m_output && m_output->isRunning();
}

void KorvanaSoundFab3Foley::play(SoundFab3FoleyCue cue, std::optional<KorvanaHapticSignature> haptic)
{
    FoleyCall& call = record({FoleyCall::Kind::play, cue, haptic, std::nullopt, m_acousticSpace});
    if (m_isMuted)
        return;
    const std::vector<FoleyTake>& pool = m_pools.of(cue);
    if (pool.empty())
        return;
    ensureAudioEngineStarted();

    std::int64_t& cursor = m_roundRobinCursor[static_cast<size_t>(cue)];
    const std::int64_t i = cursor % static_cast<std::int64_t>(pool.size());
    cursor = i + 1;
    call.take = static_cast<int>(i);

    // With no output nothing would drain the queue; the sound is simply off.
    if (m_output) {
        const FoleyTake& take = pool[static_cast<size_t>(i)];
        m_graph->schedule(take.left.data(), take.right.data(), take.frameCount());
    }
    // Desktops have no haptic engine: the signature ends here.
}

void KorvanaSoundFab3Foley::setAcousticSpace(SoundFabAcousticSpace space)
{
    m_acousticSpace = space;
    record({FoleyCall::Kind::setAcousticSpace, SoundFab3FoleyCue::softCloseLatch, std::nullopt, std::nullopt, space});
    if (m_graph)
        m_graph->setParameters(lowPassHz(space), reverbWetDryPercent(space));
}

}  // namespace korvana
