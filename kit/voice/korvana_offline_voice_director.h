// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaOfflineVoiceDirector: runs voice commands of one product on the device. A phrase (the
// text of a tapped quick command) is resolved in the product's voice domain, published for the
// hands-free sheet (transcript, reply, resolution, a status note with the resolution time),
// counted in the shared reward profile and handed to the caller; on request the reply is
// spoken. There is no speech recognition.
//
//   KorvanaOfflineVoiceDirector director(KorvanaAppID::sonvaraPro, VoiceAppDomain::cinequill);
//   director.executePhrase("Calibrate throw", false, [&](const VoiceCommandResolution& r) {
//       store.handleVoice(r);                 // r.actionID == "calibrate_throw"
//   });
//   director.statusNote();                    // "Executed offline in 0.01 ms"
//
// From QML: director.executePhrase(text, false) returns the resolution as a map with the
// fields of VoiceCommandResolution (domain as its raw value).
#pragma once

#include "suite/korvana_app_id.h"
#include "voice/korvana_voice_intent_parser.h"
#include "voice/speech_output.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace korvana {

class KorvanaPortfolioGraph;

class KorvanaOfflineVoiceDirector : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isListening READ isListening WRITE setIsListening NOTIFY isListeningChanged FINAL)
    Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY liveTranscriptChanged FINAL)
    Q_PROPERTY(QString lastReply READ lastReply NOTIFY lastReplyChanged FINAL)
    // null, or the last resolution as a map (see resolutionMap)
    Q_PROPERTY(QVariant lastResolution READ lastResolutionVariant NOTIFY lastResolutionChanged FINAL)
    Q_PROPERTY(QString statusNote READ statusNote NOTIFY statusNoteChanged FINAL)
    // The product (raw value) and voice domain (raw value). Given at creation; from QML they
    // may be set once in the declaration. Unknown raw values are refused.
    Q_PROPERTY(QString appID READ appIDRawValue WRITE setAppIDRawValue NOTIFY appIDChanged FINAL)
    Q_PROPERTY(QString domain READ domainRawValue WRITE setDomainRawValue NOTIFY domainChanged FINAL)
    Q_PROPERTY(QStringList quickCommands READ quickCommandList NOTIFY domainChanged FINAL)

public:
    using OnResolved = std::function<void(const VoiceCommandResolution&)>;

    static constexpr double kSpeechRate = 0.51;  // on 0...1, 0.5 being the normal rate

    // sonvaraPro in the cinequill domain.
    explicit KorvanaOfflineVoiceDirector(QObject* parent = nullptr);
    KorvanaOfflineVoiceDirector(KorvanaAppID appID, VoiceAppDomain domain, QObject* parent = nullptr);
    ~KorvanaOfflineVoiceDirector() override;

    // Where commands are counted; the shared graph unless set.
    void setPortfolioGraph(KorvanaPortfolioGraph* graph);
    // What speaks; the desktop's synthesiser (started on first use) unless set.
    void setSpeechOutput(std::unique_ptr<SpeechOutput> output);

    bool isListening() const { return m_isListening; }
    void setIsListening(bool listening);
    QString liveTranscript() const { return m_liveTranscript; }
    QString lastReply() const { return m_lastReply; }
    const std::optional<VoiceCommandResolution>& lastResolution() const { return m_lastResolution; }
    QVariant lastResolutionVariant() const;
    QString statusNote() const { return m_statusNote; }
    KorvanaAppID appID() const { return m_appID; }
    VoiceAppDomain domain() const { return m_domain; }
    QString appIDRawValue() const;
    void setAppIDRawValue(const QString& raw);
    QString domainRawValue() const;
    void setDomainRawValue(const QString& raw);
    QStringList quickCommandList() const;

    // Runs one command: publishes the transcript, resolution, reply and status note, counts the
    // command in the reward profile, calls onResolved, speaks the reply if asked, in that order.
    VoiceCommandResolution executePhrase(const QString& phrase, bool speakReply, const OnResolved& onResolved);
    Q_INVOKABLE QVariantMap executePhrase(const QString& phrase, bool speakReply = false);
    // Speaks text (nothing for empty text), cutting off at once whatever is being spoken.
    Q_INVOKABLE void speak(const QString& text);
    // Shows the hint to tap a quick command; the callback is accepted and not used.
    Q_INVOKABLE void startListening(const QJSValue& onResolved = QJSValue());
    Q_INVOKABLE void stopListening();

    // "Executed offline in " + parseMs with two decimals + " ms", whatever the user's locale.
    static QString executedNote(double parseMs);
    // transcript, domain (raw value), actionID, slotValue, spokenReply, confidence, parseMs
    static QVariantMap resolutionMap(const VoiceCommandResolution& resolution);

signals:
    void isListeningChanged();
    void liveTranscriptChanged();
    void lastReplyChanged();
    void lastResolutionChanged();
    void statusNoteChanged();
    void appIDChanged();
    void domainChanged();

private:
    KorvanaPortfolioGraph& graph();
    SpeechOutput& speech();

    bool m_isListening = false;
    QString m_liveTranscript;
    QString m_lastReply;
    std::optional<VoiceCommandResolution> m_lastResolution;
    QString m_statusNote;
    KorvanaAppID m_appID = KorvanaAppID::sonvaraPro;
    VoiceAppDomain m_domain = VoiceAppDomain::cinequill;
    KorvanaPortfolioGraph* m_graph = nullptr;
    std::unique_ptr<SpeechOutput> m_speech;
};

}  // namespace korvana
