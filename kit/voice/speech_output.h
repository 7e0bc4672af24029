// SPDX-License-Identifier: GPL-3.0-or-later
//
// SpeechOutput: the small surface of the desktop's speech synthesiser that the voice director
// uses: speak one utterance at a rate and in a language, tell whether one is being spoken, and
// cut it off at once. The system backend sits on Qt TextToSpeech; when no speech engine can be
// started it speaks nothing and reports nothing as spoken.
//
//   auto out = korvana::makeSystemSpeechOutput();
//   out->speak(u"Switching to cinema blackout mode."_qs, 0.51, QLocale(QLocale::English, QLocale::UnitedStates));
#pragma once

#include <QLocale>
#include <QString>

#include <memory>

namespace korvana {

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    // Whether an utterance is being spoken (or paused mid-way) right now.
    virtual bool isSpeaking() const = 0;
    // Stops the current utterance at once, not at the end of a word.
    virtual void stopImmediately() = 0;
    // Starts speaking asynchronously. rate is on a 0...1 scale where 0.5 is the engine's
    // normal rate.
    virtual void speak(const QString& text, double rate, const QLocale& locale) = 0;
    // False when no speech engine is available; speak then does nothing.
    virtual bool isAvailable() const = 0;
};

// The desktop's speech synthesiser.
std::unique_ptr<SpeechOutput> makeSystemSpeechOutput();

// Maps a rate on the 0...1 scale with 0.5 as normal onto Qt's -1...1 scale with 0 as normal.
double qtSpeechRate(double rate);

}  // namespace korvana
