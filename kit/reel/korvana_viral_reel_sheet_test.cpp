// SPDX-License-Identifier: GPL-3.0-or-later
// The reel sheet in a live (offscreen) window, driven with real clicks.
#include "core/testing/qt_application.h"
#include "foley/korvana_sound_fab3_foley.h"
#include "reel/korvana_reel_sheet_state.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Korvana_ReelPlugin)

namespace korvana {
namespace {

class ReelSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display the window is rendered offscreen; it is still a real window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        korvana::testing::qtApplication<QGuiApplication>();
        // The engine still records every cue it is asked for; muted, it opens no audio output.
        KorvanaSoundFab3Foley::shared().setMuted(true);
    }

    void SetUp() override
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->load(QUrl(QStringLiteral("qrc:/Korvana/Reel/KorvanaReelSheetPreview.qml")));
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QObject* sheet = window->findChild<QObject*>(QStringLiteral("reelSheet"));
        ASSERT_TRUE(sheet);
        state = qobject_cast<KorvanaReelSheetState*>(sheet->property("renderState").value<QObject*>());
        ASSERT_TRUE(state);
        // A small reel keeps the test quick; the sheet's own request is the 1080x1920 showcase.
        EXPECT_EQ(state->property("requestWidth").toInt(), 1080);
        EXPECT_EQ(state->property("requestFrameCount").toInt(), 90);
        state->setProperty("requestWidth", 360);
        state->setProperty("requestHeight", 640);
        state->setProperty("requestFps", 30);
        state->setProperty("requestFrameCount", 6);
    }

    void TearDown() override
    {
        if (state && state->hasReceipt())
            QFile::remove(state->fileUrl().toLocalFile());
        engine.reset();
    }

    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(QString::fromLatin1(name)); }

    void click(QQuickItem* target) const
    {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    KorvanaReelSheetState* state = nullptr;
};

TEST_F(ReelSheet, RendersThenOffersTheClip)
{
    QQuickItem* button = item("renderButton");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(item("resultCard")->isVisible());
    const auto callsBefore = KorvanaSoundFab3Foley::shared().callCount();

    QSignalSpy done(state, &KorvanaReelSheetState::receiptChanged);
    click(button);
    // At once: spinner, disabled button, no second render.
    EXPECT_TRUE(state->isExporting());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(item("renderSpinner")->isVisible());

    ASSERT_TRUE(!done.isEmpty() || done.wait(180000));
    EXPECT_FALSE(state->isExporting());
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(item("resultCard")->isVisible());
    EXPECT_TRUE(item("shareButton")->isVisible());
    EXPECT_FALSE(item("errorText")->isVisible());
    const QString summary = item("summaryLine")->property("text").toString();
    EXPECT_TRUE(QRegularExpression("^360x640 · 30 fps HEVC · \\d+ KB \\(\\d+\\.\\d\\ds\\)$").match(summary).hasMatch())
        << summary.toStdString();
    EXPECT_TRUE(QFile::exists(state->fileUrl().toLocalFile()));

    // The confirmation cue, without a haptic.
    const auto& foley = KorvanaSoundFab3Foley::shared();
    ASSERT_EQ(foley.callCount(), callsBefore + 1);
    const FoleyCall last = foley.recentCalls().back();
    EXPECT_EQ(last.kind, FoleyCall::Kind::play);
    EXPECT_EQ(last.cue, SoundFab3FoleyCue::uiGlassConfirm);
    EXPECT_FALSE(last.haptic.has_value());

    // Copy File puts the clip on the clipboard as a file.
    state->copyFile();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{state->fileUrl()});
}

TEST_F(ReelSheet, ShowsTheFailureAndLetsTheUserTryAgain)
{
    // An odd width cannot be encoded as 4:2:0 video: the writer cannot be set up.
    state->setProperty("requestWidth", 361);
    QSignalSpy exporting(state, &KorvanaReelSheetState::isExportingChanged);
    click(item("renderButton"));
    ASSERT_TRUE(!state->isExporting() || exporting.wait(60000));
    QQuickItem* error = item("errorText");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), "Could not initialize hardware video writer.");
    EXPECT_EQ(error->property("color").value<QColor>().red(), 255);
    EXPECT_TRUE(item("renderButton")->isVisible());
    EXPECT_TRUE(item("renderButton")->isEnabled());

    state->setProperty("requestWidth", 360);
    QSignalSpy done(state, &KorvanaReelSheetState::receiptChanged);
    click(item("renderButton"));
    EXPECT_TRUE(state->errorText().isEmpty());  // cleared as the second render starts
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(!done.isEmpty() || done.wait(180000));
    EXPECT_TRUE(state->hasReceipt());
    EXPECT_TRUE(state->errorText().isEmpty());
}

}  // namespace
}  // namespace korvana
