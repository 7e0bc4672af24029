// SPDX-License-Identifier: GPL-3.0-or-later
//
// The Qt Multimedia back end: a QAudioSink living on its own QThread, fed from the graph by a
// precise timer of that thread. Every few milliseconds the feeder renders exactly as much of the
// graph as the sink has room for, so the sound server's buffer stays full however late a tick
// comes. (Qt's own pull mode reads one period per tick of a coarse timer and never makes up a
// late tick: the server's buffer runs dry and the start of a cue is lost.) The thread runs an
// event loop of its own and never waits for the user interface.
#include "foley/audio_output.h"

#include "foley/foley_graph.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <cstdlib>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <vector>

namespace korvana {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));
// About 120 ms of sound buffered at the server: short enough that a cue follows its click, long
// enough to ride out a busy moment of the machine.
constexpr qsizetype kBufferBytes = kSampleRate * kBytesPerFrame * 120 / 1000;

constexpr int kFeedMs = 5;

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
                m_sink = new QAudioSink(device, format);
                m_sink->setBufferSize(kBufferBytes);
                m_device = m_sink->start();
                ok = m_device && m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
                if (!ok)
                    return;
                // The sink may have settled on a larger buffer than asked for.
                m_scratch.assign(static_cast<size_t>(std::max(m_sink->bufferSize(), kBufferBytes)) / sizeof(float), 0.0f);
                feed();
                m_feeder = new QTimer;
                m_feeder->setTimerType(Qt::PreciseTimer);
                QObject::connect(m_feeder, &QTimer::timeout, m_feeder, [this] { feed(); });
                m_feeder->start(kFeedMs);
                m_description = "qt: " + device.description().toStdString();
            },
            Qt::BlockingQueuedConnection);
        if (ok) {
            std::lock_guard lock(g_liveMutex);
            // Stop the sink's thread before Qt tears itself down: when the application object
            // is destroyed, or at process exit for programs that never destroy it (a running
            // thread during Qt's static teardown crashes the exit).
            static const bool registered = [] {
                qAddPostRoutine(stopAllOutputs);
                std::atexit(stopAllOutputs);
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
                delete m_feeder;
                m_feeder = nullptr;
                if (m_sink)
                    m_sink->stop();
                delete m_sink;
                m_sink = nullptr;
                m_device = nullptr;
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
                running = m_device && m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
            },
            Qt::BlockingQueuedConnection);
        return running;
    }

    std::string description() const override { return m_description; }

private:
    // Renders as much as the sink can take right now (on m_thread). What the sink does not
    // accept of a write is kept and sent first the next time: rendered sound is never dropped.
    void feed()
    {
        if (!m_device)
            return;
        if (!sendPending())
            return;
        const qsizetype room = std::min<qsizetype>(m_sink->bytesFree(), qsizetype(m_scratch.size() * sizeof(float)));
        const size_t frames = static_cast<size_t>(room / kBytesPerFrame);
        if (frames == 0)
            return;
        m_graph.render(m_scratch.data(), frames);
        const char* bytes = reinterpret_cast<const char*>(m_scratch.data());
        const qint64 size = qint64(frames) * kBytesPerFrame;
        const qint64 written = std::max<qint64>(m_device->write(bytes, size), 0);
        m_pending.assign(bytes + written, bytes + size);
    }

    // Writes what an earlier write left over; true once nothing is left.
    bool sendPending()
    {
        while (!m_pending.empty()) {
            const qint64 written = m_device->write(m_pending.data(), qint64(m_pending.size()));
            if (written <= 0)
                return false;
            m_pending.erase(m_pending.begin(), m_pending.begin() + written);
        }
        return true;
    }

    FoleyGraph& m_graph;
    QThread m_thread;
    QObject* m_context = nullptr;
    // Created, used and destroyed on m_thread only.
    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;  // owned by m_sink
    QTimer* m_feeder = nullptr;
    std::vector<float> m_scratch;
    std::vector<char> m_pending;  // rendered, not yet taken by the sink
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
