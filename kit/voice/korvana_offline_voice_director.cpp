// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/korvana_offline_voice_director.h"

#include "core/decimal_text.h"
#include "suite/korvana_portfolio_graph.h"

namespace korvana {

namespace {

const QString kReadyNote = QStringLiteral("100% On-Device Voice Ready");
const QString kListeningHint = QStringLiteral("Tap any quick command below to execute hands-free.");

QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

KorvanaOfflineVoiceDirector::KorvanaOfflineVoiceDirector(QObject* parent)
    : KorvanaOfflineVoiceDirector(KorvanaAppID::sonvaraPro, VoiceAppDomain::cinequill, parent)
{
}

KorvanaOfflineVoiceDirector::KorvanaOfflineVoiceDirector(KorvanaAppID appID, VoiceAppDomain domain, QObject* parent)
    : QObject(parent), m_statusNote(kReadyNote), m_appID(appID), m_domain(domain)
{
}

KorvanaOfflineVoiceDirector::~KorvanaOfflineVoiceDirector() = default;

void KorvanaOfflineVoiceDirector::setPortfolioGraph(KorvanaPortfolioGraph* graph)
{
    m_graph = graph;
}

void KorvanaOfflineVoiceDirector::setSpeechOutput(std::unique_ptr<SpeechOutput> output)
{
    m_speech = std::move(output);
}

KorvanaPortfolioGraph& KorvanaOfflineVoiceDirector::graph()
{
    return m_graph ? *m_graph : KorvanaPortfolioGraph::shared();
}

SpeechOutput& KorvanaOfflineVoiceDirector::speech()
{
    // Started on first use: starting a speech engine may spawn a daemon, and most runs never
    // speak at all.
    if (!m_speech)
        m_speech = makeSystemSpeechOutput();
    return *m_speech;
}

void KorvanaOfflineVoiceDirector::setIsListening(bool listening)
{
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    emit isListeningChanged();
}

QVariant KorvanaOfflineVoiceDirector::lastResolutionVariant() const
{
    return m_lastResolution ? QVariant(resolutionMap(*m_lastResolution)) : QVariant();
}

QString KorvanaOfflineVoiceDirector::appIDRawValue() const
{
    return fromView(rawValue(m_appID));
}

void KorvanaOfflineVoiceDirector::setAppIDRawValue(const QString& raw)
{
    const auto app = appIDFromRawValue(raw.toStdString());
    if (!app || *app == m_appID)
        return;
    m_appID = *app;
    emit appIDChanged();
}

QString KorvanaOfflineVoiceDirector::domainRawValue() const
{
    return fromView(rawValue(m_domain));
}

void KorvanaOfflineVoiceDirector::setDomainRawValue(const QString& raw)
{
    const auto domain = voiceAppDomainFromRawValue(raw.toStdString());
    if (!domain || *domain == m_domain)
        return;
    m_domain = *domain;
    emit domainChanged();
}

QStringList KorvanaOfflineVoiceDirector::quickCommandList() const
{
    QStringList out;
    for (std::string_view phrase : quickCommands(m_domain))
        out << fromView(phrase);
    return out;
}

VoiceCommandResolution KorvanaOfflineVoiceDirector::executePhrase(const QString& phrase, bool speakReply,
                                                                  const OnResolved& onResolved)
{
    m_liveTranscript = phrase;
    emit liveTranscriptChanged();
    const VoiceCommandResolution r = KorvanaVoiceIntentParser::parse(phrase.toStdString(), m_domain);
    m_lastResolution = r;
    emit lastResolutionChanged();
    m_lastReply = QString::fromStdString(r.spokenReply);
    emit lastReplyChanged();
    m_statusNote = executedNote(r.parseMs);
    emit statusNoteChanged();
    graph().recordVoiceCommand(m_appID);
    if (onResolved)
        onResolved(r);
    if (speakReply)
        speak(QString::fromStdString(r.spokenReply));
    return r;
}

QVariantMap KorvanaOfflineVoiceDirector::executePhrase(const QString& phrase, bool speakReply)
{
    return resolutionMap(executePhrase(phrase, speakReply, OnResolved()));
}

void KorvanaOfflineVoiceDirector::speak(const QString& text)
{
    if (text.isEmpty())
        return;
    SpeechOutput& out = speech();
    if (out.isSpeaking())
        out.stopImmediately();
    out.speak(text, kSpeechRate, QLocale(QLocale::English, QLocale::UnitedStates));
}

void KorvanaOfflineVoiceDirector::startListening(const QJSValue& onResolved)
{
    Q_UNUSED(onResolved);
    m_statusNote = kListeningHint;
    emit statusNoteChanged();
}

void KorvanaOfflineVoiceDirector::stopListening()
{
    m_isListening = false;
    emit isListeningChanged();
}

QString KorvanaOfflineVoiceDirector::executedNote(double parseMs)
{
    return QStringLiteral("Executed offline in ") + QString::fromStdString(korvana::fixedDecimal(parseMs, 2)) +
           QStringLiteral(" ms");
}

QVariantMap KorvanaOfflineVoiceDirector::resolutionMap(const VoiceCommandResolution& r)
{
    return {
        {QStringLiteral("transcript"), QString::fromStdString(r.transcript)},
        {QStringLiteral("domain"), fromView(rawValue(r.domain))},
        {QStringLiteral("actionID"), QString::fromStdString(r.actionID)},
        {QStringLiteral("slotValue"), QString::fromStdString(r.slotValue)},
        {QStringLiteral("spokenReply"), QString::fromStdString(r.spokenReply)},
        {QStringLiteral("confidence"), r.confidence},
        {QStringLiteral("parseMs"), r.parseMs},
    };
}

}  // namespace korvana
