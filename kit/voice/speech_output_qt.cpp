// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/speech_output.h"

#include <QTextToSpeech>

#include <algorithm>

namespace korvana {

double qtSpeechRate(double rate)
{
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

namespace {

class QtSpeechOutput final : public SpeechOutput {
public:
    QtSpeechOutput()
    {
        // The default engine first; if it cannot start (no daemon, no voices), any other one.
        m_tts = std::make_unique<QTextToSpeech>();
        if (m_tts->state() == QTextToSpeech::Error) {
            m_tts.reset();
            for (const QString& engine : QTextToSpeech::availableEngines()) {
                auto candidate = std::make_unique<QTextToSpeech>(engine);
                if (candidate->state() != QTextToSpeech::Error) {
                    m_tts = std::move(candidate);
                    break;
                }
            }
        }
    }

    bool isAvailable() const override { return m_tts != nullptr; }

    bool isSpeaking() const override
    {
        if (!m_tts)
            return false;
        const auto state = m_tts->state();
        return state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused;
    }

    void stopImmediately() override
    {
        if (m_tts)
            m_tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    void speak(const QString& text, double rate, const QLocale& locale) override
    {
        if (!isAvailable())
            return;
        m_tts->setRate(qtSpeechRate(rate));
        if (m_tts->locale() != locale)
            m_tts->setLocale(locale);
        m_tts->say(text);
    }

private:
    std::unique_ptr<QTextToSpeech> m_tts;
};

}  // namespace

std::unique_ptr<SpeechOutput> makeSystemSpeechOutput()
{
    return std::make_unique<QtSpeechOutput>();
}

}  // namespace korvana
