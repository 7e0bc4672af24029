// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up on a real X display: the window's content is built while another
// thread loads the OpenGL driver, and the window that holds it comes up with Qt Quick 3D's
// surface format, the render quality of the display's renderer and the keyboard focus in the
// room's view. The driver's answer is the one an OpenGL context gives.
#include "core/testing/qt_application.h"
#include "scene/glx_renderer_query.h"
#include "scene/render_quality.h"
#include "shell/app_startup.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "shell/qml_modules.h"

namespace cinequill {
namespace {

class MainWindowStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display with OpenGL (scripts/test starts Xvfb)";
        korvana::testing::qtApplication<QGuiApplication>();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }
};

TEST_F(MainWindowStart, TheDisplaysDriverNamesTheRendererAsAContextDoes)
{
    const QString fromContext = RenderQuality::contextRendererName();
    ASSERT_FALSE(fromContext.isEmpty());
    EXPECT_EQ(QString::fromStdString(glxQueryRendererName(xlibDisplay())), fromContext);
    EXPECT_EQ(RenderQuality::detectGlRenderer(), fromContext);
    EXPECT_TRUE(glxQueryRendererName(nullptr).empty());
}

TEST_F(MainWindowStart, TheWindowHoldsItsContentWithTheDriversFormatAndQuality)
{
    RenderQuality::configure({});
    prepareGraphics();
    QQmlApplicationEngine engine;
    const std::unique_ptr<QQuickWindow> window = loadMainWindow(engine);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    const QSurfaceFormat wanted = QQuick3D::idealSurfaceFormat();
    EXPECT_EQ(window->format().depthBufferSize(), wanted.depthBufferSize());
    EXPECT_EQ(window->format().stencilBufferSize(), wanted.stencilBufferSize());
    EXPECT_EQ(window->format().version(), wanted.version());
    EXPECT_EQ(window->format().profile(), wanted.profile());
    const RenderQuality quality;
    EXPECT_EQ(quality.rendererName(), RenderQuality::contextRendererName());

    // The room's view sits in the window's content item and holds the keyboard focus there, so
    // the window's shortcut keys reach the room.
    auto* holder = window->property("contentItem").value<QQuickItem*>();
    auto* rootView = window->findChild<QQuickItem*>(QStringLiteral("rootView"));
    ASSERT_TRUE(holder);
    ASSERT_TRUE(rootView);
    EXPECT_TRUE(holder->isAncestorOf(rootView));
    EXPECT_TRUE(rootView->hasFocus());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->activeFocusItem(), rootView);
    RenderQuality::configure({});
}

TEST_F(MainWindowStart, ABenchmarksForcedRendererDecidesTheQuality)
{
    prepareGraphics();
    QQmlApplicationEngine engine;
    const std::unique_ptr<QQuickWindow> window = loadMainWindow(engine, QStringLiteral("forced full quality"));
    ASSERT_TRUE(window);
    const RenderQuality quality;
    EXPECT_EQ(quality.rendererName(), QStringLiteral("forced full quality"));
    EXPECT_FALSE(quality.softwareRasteriser());
    RenderQuality::configure({});
}

}  // namespace
}  // namespace cinequill
