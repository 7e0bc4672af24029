// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app_startup.h"

#include "access/control_activation.h"
#include "scene/glx_renderer_query.h"
#include "scene/render_quality.h"
#include "scene/shader_compiler_warmup.h"

#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuick3D>
#include <QQuickGraphicsConfiguration>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QUrl>

#include <future>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cinequill {

namespace {

// Every frame the renderer allocates and frees a few megabytes of scratch memory (on a software
// rasteriser, on its render thread). With glibc's defaults each free hands the pages back to the
// system and the next frame faults them in again, one page at a time, which on virtual machines
// cost more than drawing the room. Freed memory is kept for reuse instead, up to a bound.
void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    constexpr int kMiB = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);  // the largest glibc accepts; blocks above it are mapped
    mallopt(M_TRIM_THRESHOLD, 32 * kMiB);
    mallopt(M_TOP_PAD, 8 * kMiB);
#endif
}

struct GraphicsAnswers {
    QString rendererName;  // empty: the display's driver cannot tell without a context
    std::optional<QSurfaceFormat> format;
};

// On a thread of its own: loads the display's OpenGL driver and asks it the renderer's name.
// When a Mesa driver answers (only Mesa has that query), it also lets Qt make the trial context
// with which it checks, once per process, that its OpenGL can render on a thread (else the
// window's construction makes it), and finds Qt Quick 3D's surface format with a trial context
// of its own: with Mesa, Qt makes the trial surface as a pbuffer, which any thread may make.
// Each of these Qt calls is made on this thread only until the answers are taken.
GraphicsAnswers askTheGraphicsDriver(void* display)
{
    GraphicsAnswers answers;
    answers.rendererName = QString::fromStdString(glxQueryRendererName(display));
    if (!answers.rendererName.isEmpty()) {
        QOpenGLContext::supportsThreadedOpenGL();
        answers.format = QQuick3D::idealSurfaceFormat();
    }
    return answers;
}

std::future<GraphicsAnswers> g_graphicsAnswers;
std::future<bool> g_shaderCompilerWarm;

void settleGraphics(const QString& forcedRendererName)
{
    if (g_shaderCompilerWarm.valid())
        g_shaderCompilerWarm.wait();
    if (g_graphicsAnswers.valid()) {
        const GraphicsAnswers answers = g_graphicsAnswers.get();
        QSurfaceFormat::setDefaultFormat(answers.format ? *answers.format : QQuick3D::idealSurfaceFormat());
        // Without the driver's answer, a context made here tells.
        RenderQuality::configure(answers.rendererName.isEmpty() ? RenderQuality::contextRendererName()
                                                                : answers.rendererName);
    }
    if (!forcedRendererName.isEmpty())
        RenderQuality::configure(forcedRendererName);
}

// Loads the libraries of the Qt QML modules the window imports at start, by compiling a component
// that only imports them. Compiling the window's own QML afterwards loads no library, so it can
// run beside the driver's thread, which loads large ones: two threads loading libraries at once
// wait for each other. A module missing here is loaded by the window's compile all the same.
void loadQtQmlModules(QQmlEngine& engine)
{
    QQmlComponent imports(&engine);
    imports.setData("import QtQuick\n"
                    "import QtQuick.Controls\n"
                    "import QtQuick.Layouts\n"
                    "import QtQuick3D\n"
                    "import QtQuick3D.Helpers\n"
                    "QtObject {}\n",
                    QUrl(QStringLiteral("qrc:/Cinequill/Shell/qt_modules.qml")));
}

// The component's object, or null with its errors printed, as QQmlApplicationEngine would.
template <typename T>
std::unique_ptr<T> create(QQmlComponent& component)
{
    std::unique_ptr<QObject> object(component.isError() ? nullptr : component.create());
    auto* typed = qobject_cast<T*>(object.get());
    if (!typed) {
        const auto errors = component.errors();
        for (const QQmlError& error : errors)
            qWarning().noquote() << error.toString();
        if (object)
            qWarning().noquote() << component.url().toString() << "is not of the expected type";
        return nullptr;
    }
    object.release();
    return std::unique_ptr<T>(typed);
}

}  // namespace

void prepareGraphics()
{
    keepFreedMemoryForReuse();
    g_shaderCompilerWarm = std::async(std::launch::async, warmUpShaderCompiler);
    // Qt Quick's graphics settings are read here, on the GUI thread, before another thread asks.
    (void)QQuickWindow::graphicsApi();
    // On X the driver is asked once the window's QML is compiled (loadMainWindow).
    if (xlibDisplay())
        return;
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    RenderQuality::configure(RenderQuality::detectGlRenderer());
}

std::unique_ptr<QQuickWindow> loadMainWindow(QQmlApplicationEngine& engine, const QString& forcedRendererName)
{
    // Static QML modules keep their qmldir under qrc:/<URI as path>.
    engine.addImportPath(QStringLiteral("qrc:/"));
    korvana::installControlActivation();

    loadQtQmlModules(engine);
    if (void* display = xlibDisplay(); display && !g_graphicsAnswers.valid())
        g_graphicsAnswers = std::async(std::launch::async, askTheGraphicsDriver, display);
    QQmlComponent contentComponent(&engine, QUrl(QStringLiteral("qrc:/Cinequill/Shell/CinequillContent.qml")));
    QQmlComponent windowComponent(&engine, QUrl(QStringLiteral("qrc:/Cinequill/Shell/CinequillApp.qml")));
    std::unique_ptr<QQuickItem> content = create<QQuickItem>(contentComponent);
    settleGraphics(forcedRendererName);
    if (!content)
        return nullptr;

    // The window is built hidden: its surface takes the format only before it is first shown.
    std::unique_ptr<QQuickWindow> window = create<QQuickWindow>(windowComponent);
    if (!window)
        return nullptr;
    // Controls over the room in painting order: a depth test against what the room left in the
    // depth buffer would let the room show through a panel, as more controls push the panel's
    // own depth back. Taken before the scene graph starts.
    QQuickGraphicsConfiguration graphics = window->graphicsConfiguration();
    graphics.setDepthBufferFor2D(false);
    window->setGraphicsConfiguration(graphics);
    // An ApplicationWindow holds its content in an item of its own, between its header and footer.
    auto* holder = window->property("contentItem").value<QQuickItem*>();
    content->setParentItem(holder ? holder : window->contentItem());
    content.release()->setParent(window.get());
    window->setVisible(true);
    return window;
}

void openPlanFile(QQuickWindow& window, const QString& path)
{
    QObject* panel = window.findChild<QObject*>(QStringLiteral("planPanel"));
    QObject* model = panel ? panel->property("planModel").value<QObject*>() : nullptr;
    if (!model)
        return;
    QMetaObject::invokeMethod(model, "openPlan", Q_ARG(QUrl, QUrl::fromLocalFile(path)));
    panel->setProperty("open", true);
}

}  // namespace cinequill
