// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/korvana_offline_voice_director.h"

#include "core/decimal_text.h"
#include "core/testing/german_locale.h"
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "core/testing/visual_tree.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"
#include "suite/korvana_portfolio_graph.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <filesystem>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Korvana_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)

namespace korvana {
namespace {

namespace fs = std::filesystem;

// Stands in for the synthesiser so that what would be spoken can be read back. An utterance
// counts as running until stopped.
struct SpeechLog {
    std::vector<std::string> events;
    bool speaking = false;
};

class RecordingSpeech final : public SpeechOutput {
public:
    explicit RecordingSpeech(SpeechLog& log) : m_log(log) {}
    bool isSpeaking() const override { return m_log.speaking; }
    void stopImmediately() override
    {
        m_log.events.push_back("stop");
        m_log.speaking = false;
    }
    void speak(const QString& text, double rate, const QLocale& locale) override
    {
        m_log.events.push_back("speak " + text.toStdString() + " @" + korvana::fixedDecimal(rate, 2) + " " +
                               locale.name().toStdString());
        m_log.speaking = true;
    }
    bool isAvailable() const override { return true; }

private:
    SpeechLog& m_log;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        testing::qtApplication<QGuiApplication>();
        m_local = std::make_unique<KorvanaLocalDefaultsStore>(m_dir / "defaults.sqlite3");
        m_cloud = std::make_unique<KorvanaCloudFolderStore>(m_dir / "cloud");
        m_graph = std::make_unique<KorvanaPortfolioGraph>(*m_local, *m_cloud);
        m_director = std::make_unique<KorvanaOfflineVoiceDirector>(KorvanaAppID::sonvaraPro, VoiceAppDomain::cinequill);
        m_director->setPortfolioGraph(m_graph.get());
        m_director->setSpeechOutput(std::make_unique<RecordingSpeech>(m_speech));
    }
    void TearDown() override
    {
        m_director.reset();
        m_graph.reset();
        m_cloud.reset();
        m_local.reset();
    }

    testing::ScratchDirectory m_dir{"korvana-director"};
    std::unique_ptr<KorvanaLocalDefaultsStore> m_local;
    std::unique_ptr<KorvanaCloudFolderStore> m_cloud;
    std::unique_ptr<KorvanaPortfolioGraph> m_graph;
    std::unique_ptr<KorvanaOfflineVoiceDirector> m_director;
    SpeechLog m_speech;
};

TEST_F(DirectorTest, CalibrateThrowRunsInOrderCountsAndSpeaksNothing)
{
    auto& d = *m_director;
    EXPECT_EQ(d.statusNote(), "100% On-Device Voice Ready");
    EXPECT_FALSE(d.lastResolution());
    std::vector<std::string> order;
    QObject::connect(&d, &KorvanaOfflineVoiceDirector::liveTranscriptChanged, [&] { order.push_back("transcript"); });
    QObject::connect(&d, &KorvanaOfflineVoiceDirector::lastResolutionChanged, [&] { order.push_back("resolution"); });
    QObject::connect(&d, &KorvanaOfflineVoiceDirector::lastReplyChanged, [&] { order.push_back("reply"); });
    QObject::connect(&d, &KorvanaOfflineVoiceDirector::statusNoteChanged, [&] { order.push_back("note"); });

    std::optional<VoiceCommandResolution> received;
    const auto r = d.executePhrase(QStringLiteral("Calibrate throw"), false, [&](const VoiceCommandResolution& x) {
        received = x;
        // The command is already counted when the callback runs.
        order.push_back("callback " + std::to_string(m_graph->currentProfile().voiceCommandsExecuted));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"transcript", "resolution", "reply", "note", "callback 1"}));
    EXPECT_EQ(received, r);
    EXPECT_EQ(d.lastResolution(), r);
    EXPECT_EQ(r.actionID, "calibrate_throw");
    EXPECT_EQ(d.liveTranscript(), "Calibrate throw");
    EXPECT_EQ(d.lastReply(), "Optimizing 4K laser throw distance for reference forty-degree viewing angle.");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Executed offline in \\d+\\.\\d\\d ms$")).match(d.statusNote()).hasMatch())
        << d.statusNote().toStdString();
    EXPECT_EQ(d.statusNote(), KorvanaOfflineVoiceDirector::executedNote(r.parseMs));
    EXPECT_TRUE(m_graph->currentProfile().milestones.contains("used_handsfree_voice"));
    EXPECT_TRUE(m_speech.events.empty());

    const QVariantMap map = d.lastResolutionVariant().toMap();
    EXPECT_EQ(map.value("actionID").toString(), "calibrate_throw");
    EXPECT_EQ(map.value("domain").toString(), "cinequill");
    EXPECT_EQ(map.value("slotValue").toString(), "throwRatio");
    EXPECT_FLOAT_EQ(map.value("confidence").toFloat(), 0.94f);
}

TEST_F(DirectorTest, EmptyPhraseCountsAndResolvesToUnknown)
{
    auto& d = *m_director;
    d.executePhrase(QStringLiteral("Recline seats"), false, {});
    int calls = 0;
    const auto r = d.executePhrase(QString(), false, [&](const VoiceCommandResolution&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.actionID, "unknown");
    EXPECT_EQ(r.spokenReply, "Say recline seats, blackout room lights, test Atmos heights, or calibrate throw.");
    EXPECT_EQ(d.liveTranscript(), "");
    EXPECT_EQ(d.lastReply(), QString::fromStdString(r.spokenReply));
    EXPECT_EQ(m_graph->currentProfile().voiceCommandsExecuted, 2);
}

TEST(DirectorNote, AlwaysTwoDecimalsWithAPointInAnyLocale)
{
    const struct {
        double ms;
        const char* note;
    } cases[] = {
        {0.004, "Executed offline in 0.00 ms"},
        {0.0, "Executed offline in 0.00 ms"},
        {0.016, "Executed offline in 0.02 ms"},
        {3.14159, "Executed offline in 3.14 ms"},
        {1234.5, "Executed offline in 1234.50 ms"},
        {0.125, "Executed offline in 0.12 ms"},  // a tie rounds to even, as printf does
    };
    korvana::testing::GermanLocale german;
    ASSERT_TRUE(german.ok()) << german.missing();
    for (const auto& c : cases)
        EXPECT_EQ(KorvanaOfflineVoiceDirector::executedNote(c.ms), QString::fromLatin1(c.note)) << c.ms;
}

TEST_F(DirectorTest, SpeaksRepliesCuttingOffTheRunningOne)
{
    auto& d = *m_director;
    d.executePhrase(QStringLiteral("Recline seats"), true, {});
    d.executePhrase(QStringLiteral("Blackout room lights"), true, {});
    d.speak(QString());  // leaves the running reply alone
    EXPECT_EQ(m_speech.events,
              (std::vector<std::string>{
                  "speak Extending motorized theater recliners to check back-wall clearance. @0.51 en_US",
                  "stop",
                  "speak Switching to cinema blackout mode to evaluate screen contrast. @0.51 en_US",
              }));
    EXPECT_TRUE(m_speech.speaking);
}

TEST_F(DirectorTest, ListeningChangesOnlyTheNote)
{
    auto& d = *m_director;
    int listeningSignals = 0;
    QObject::connect(&d, &KorvanaOfflineVoiceDirector::isListeningChanged, [&] { ++listeningSignals; });
    for (int i = 0; i < 3; ++i)
        d.startListening();
    EXPECT_EQ(d.statusNote(), "Tap any quick command below to execute hands-free.");
    EXPECT_FALSE(d.isListening());
    d.setIsListening(false);  // same value: nobody told
    EXPECT_EQ(listeningSignals, 0);
    d.setIsListening(true);
    d.stopListening();
    EXPECT_FALSE(d.isListening());
    EXPECT_EQ(listeningSignals, 2);
    EXPECT_EQ(d.liveTranscript(), "");
}

// The desktop synthesiser: with or without a working engine, speaking never fails.
TEST(SystemSpeechOutput, SpeaksOrQuietlyDoesNothing)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    testing::qtApplication<QGuiApplication>();
    EXPECT_DOUBLE_EQ(qtSpeechRate(0.5), 0.0);
    EXPECT_NEAR(qtSpeechRate(0.51), 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(qtSpeechRate(0.0), -1.0);
    EXPECT_DOUBLE_EQ(qtSpeechRate(1.0), 1.0);
    auto out = makeSystemSpeechOutput();
    out->speak(QStringLiteral("Ready."), 0.51, QLocale(QLocale::English, QLocale::UnitedStates));
    out->stopImmediately();
    EXPECT_FALSE(out->isSpeaking());
}

// The sheet in a real window: tapping a quick command hands its resolution to the host and
// closes the sheet; reopening shows what was said, the reply and the time it took.
TEST_F(DirectorTest, HandsFreeSheetRunsATappedQuickCommand)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));  // where the static modules keep their qmldir
    engine.setInitialProperties({{QStringLiteral("director"), QVariant::fromValue(m_director.get())}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Korvana.Voice
        ApplicationWindow {
            id: root
            required property KorvanaOfflineVoiceDirector director
            property var received: null
            property int commands: 0
            width: 640; height: 760; visible: true
            KorvanaHandsFreeVoiceSheet {
                objectName: "sheet"
                director: root.director
                onCommand: (resolution) => { received = resolution; commands += 1 }
            }
        })");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 10000));

    auto findItem = [&](const QString& name) { return testing::findVisualItem(window->contentItem(), name); };
    auto text = [&](const QString& name) {
        QQuickItem* item = findItem(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    };
    auto tap = [&](QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };

    EXPECT_EQ(text("statusNote"), "100% On-Device Voice Ready");
    EXPECT_FALSE(findItem("transcriptCard")->isVisible());
    QStringList shown;
    for (const QString& phrase : m_director->quickCommandList()) {
        QQuickItem* button = findItem("quickCommand_" + phrase);
        ASSERT_TRUE(button) << phrase.toStdString();
        EXPECT_TRUE(button->isVisible());
        shown << button->property("text").toString();
    }
    EXPECT_EQ(shown, (QStringList{"Recline seats", "Blackout room lights", "Test Atmos heights", "Calibrate throw"}));

    tap(findItem("speakButton"));
    EXPECT_EQ(text("statusNote"), "Tap any quick command below to execute hands-free.");
    EXPECT_EQ(findItem("speakButton")->property("text").toString(), "Tap to Speak Hands-Free");

    tap(findItem("quickCommand_Calibrate throw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 10000));
    EXPECT_EQ(window->property("commands").toInt(), 1);
    const QVariantMap received = window->property("received").toMap();
    EXPECT_EQ(received.value("actionID").toString(), "calibrate_throw");
    EXPECT_EQ(received.value("transcript").toString(), "Calibrate throw");
    EXPECT_EQ(m_graph->currentProfile().voiceCommandsExecuted, 1);
    EXPECT_TRUE(m_speech.events.empty());

    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 10000));
    EXPECT_TRUE(findItem("transcriptCard")->isVisible());
    EXPECT_EQ(text("transcriptText"), "You said: \"Calibrate throw\"");
    EXPECT_EQ(text("replyText"), "Optimizing 4K laser throw distance for reference forty-degree viewing angle.");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Executed offline in \\d+\\.\\d\\d ms$")).match(text("statusNote")).hasMatch());

    // Done closes without running anything and leaves the note as it was.
    const QString note = text("statusNote");
    tap(findItem("doneButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 10000));
    EXPECT_EQ(window->property("commands").toInt(), 1);
    EXPECT_EQ(m_director->statusNote(), note);
}

}  // namespace
}  // namespace korvana
