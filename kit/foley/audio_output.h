// SPDX-License-Identifier: GPL-3.0-or-later
//
// AudioOutput: sends a FoleyGraph to the desktop's sound server. The output pulls from the
// graph on a thread of its own for as long as it lives; the graph must outlive it. Each sound
// back end is one .cpp file that implements startAudioOutput (chosen by the build).
//
//   korvana::FoleyGraph graph(6800.0f, 24.0f);
//   std::unique_ptr<korvana::AudioOutput> out = korvana::startAudioOutput(graph);
//   if (!out) { /* no sound server: sound stays off */ }
#pragma once

#include <memory>
#include <string>

namespace korvana {

class FoleyGraph;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // False once the sound server has gone away or the process is shutting down.
    virtual bool isRunning() const = 0;
    // The back end and the device it plays to, for diagnostics ("qt: Null Output").
    virtual std::string description() const = 0;
};

// Starts playing the graph (44,100 Hz, stereo, 32-bit float). nullptr when no output can be
// opened; never throws.
std::unique_ptr<AudioOutput> startAudioOutput(FoleyGraph& graph);

}  // namespace korvana
