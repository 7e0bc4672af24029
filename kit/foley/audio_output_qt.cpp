// SPDX-License-Identifier: GPL-3.0-or-later
//
// The Qt Multimedia back end: a QAudioSink in pull mode, living on its own QThread, reads from a
// QIODevice that renders the graph. Qt's sound-server sinks drive the pull from a timer of the
// thread they live on, which is why that thread runs an event loop of its own and never waits
// for the user interface.
#include "foley/audio_output.h"

#include "foley/foley_graph.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

namespace korvana {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));
// About 60 ms of sound buffered at the server: short enough that a cue follows its click.
constexpr qsizetype kBufferBytes = kSampleRate * kBytesPerFrame * 60 / 1000;

class GraphStream final : public QIODevice {
public:
    explicit GraphStream(FoleyGraph& graph)
        : m_graph(graph)
    {
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kBufferBytes + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / kBytesPerFrame;
        m_graph.render(reinterpret_cast<float*>(data), static_cast<size_t>(frames));
        return frames * kBytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FoleyGraph& m_graph;
};

class QtAudioOutput;

// Outputs still running; stopped from Qt's post routine, before the application object is gone.
std::mutex g_liveMutex;
std::vector<QtAudioOutput*> g_live;

void stopAllOutputs();

class QtAudioOutput final : public AudioOutput {
public:
    explicit QtAudioOutput(FoleyGraph& graph)
        : m_graph(graph)
    {
        m_thread.setObjectName(QStringLiteral("korvana-foley-audio"));
    }

    ~QtAudioOutput() override
    {
        stop();
        std::lock_guard lock(g_liveMutex);
        g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    }

    bool start()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            m_context,
            [this, &ok] {
                const QAudioDevice device = QMediaDevices::defaultAudioOutput();
                if (device.isNull())
                    return;
                QAudioFormat format;
                format.setSampleRate(kSampleRate);
                format.setChannelCount(2);
                format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
                format.setSampleFormat(QAudioFormat::Float);
                if (!device.isFormatSupported(format))
                    return;
                m_stream = new GraphStream(m_graph);
                m_stream->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                m_sink = new QAudioSink(device, format);
                m_sink->setBufferSize(kBufferBytes);
                m_sink->start(m_stream);
                ok = m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
                m_description = "qt: " + device.description().toStdString();
            },
            Qt::BlockingQueuedConnection);
        if (ok) {
            std::lock_guard lock(g_liveMutex);
            static const bool registered = [] {
                qAddPostRoutine(stopAllOutputs);
                return true;
            }();
            (void)registered;
            g_live.push_back(this);
        }
        return ok;
    }

    void stop()
    {
        if (!m_context)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                if (m_sink)
                    m_sink->stop();
                delete m_sink;
                m_sink = nullptr;
                delete m_stream;
                m_stream = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
        m_context = nullptr;
    }

    bool isRunning() const override
    {
        if (!m_context)
            return false;
        bool running = false;
        QMetaObject::invokeMethod(
            m_context,
            [this, &running] {
                running = m_sink && m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
            },
            Qt::BlockingQueuedConnection);
        return running;
    }

    std::string description() const override { return m_description; }

private:
    FoleyGraph& m_graph;
    QThread m_thread;
    QObject* m_context = nullptr;
    // Created, used and destroyed on m_thread only.
    QAudioSink* m_sink = nullptr;
    GraphStream* m_stream = nullptr;
    std::string m_description;
};

void stopAllOutputs()
{
    std::vector<QtAudioOutput*> live;
    {
        std::lock_guard lock(g_liveMutex);
        live = g_live;
    }
    for (auto* output : live)
        output->stop();
}

}  // namespace

std::unique_ptr<AudioOutput> startAudioOutput(FoleyGraph& graph)
{
    // Qt's sinks need the application object for their event loop; without one there is no sound.
    if (!QCoreApplication::instance())
        return nullptr;
    auto output = std::make_unique<QtAudioOutput>(graph);
    if (!output->start())
        return nullptr;
    return output;
}

}  // namespace korvana
