// SPDX-License-Identifier: GPL-3.0-or-later
//
// Plays a cue through the engine's real output into the sound server the test command starts
// (a PulseAudio null sink) and records the sink's monitor with parec: the recording must carry
// the take as the graph renders it.
#include "foley/korvana_sound_fab3_foley.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvana {
namespace {

std::vector<float> leftChannel(const float* interleaved, size_t frames)
{
    std::vector<float> left(frames);
    for (size_t i = 0; i < frames; ++i)
        left[i] = interleaved[2 * i];
    return left;
}

double correlation(const float* x, const float* y, size_t n)
{
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
        xy += double(x[i]) * y[i];
        xx += double(x[i]) * x[i];
        yy += double(y[i]) * y[i];
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

TEST(FoleySound, ACuePlaysThroughTheSoundServer)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server: scripts/test starts one";
    int argc = 1;
    char name[] = "foley_sound_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--device=@DEFAULT_MONITOR@"),
                                             QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                                             QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted(10000)) << "parec: " << recorder.errorString().toStdString();
    QByteArray raw;
    // The monitor streams silence as soon as it is connected.
    while (raw.isEmpty()) {
        ASSERT_TRUE(recorder.waitForReadyRead(20000)) << "the monitor sends nothing";
        raw += recorder.readAllStandardOutput();
    }
    raw.clear();

    KorvanaSoundFab3Foley foley;
    foley.play(SoundFab3FoleyCue::hydraulicDoor, KorvanaHapticSignature::heavyLatch);
    ASSERT_TRUE(foley.isOutputRunning());
    const qsizetype wanted = 3 * 44100 * 8;  // three seconds of stereo floats
    QElapsedTimer clock;
    clock.start();
    while (raw.size() < wanted && clock.elapsed() < 60000) {
        if (recorder.waitForReadyRead(1000))
            raw += recorder.readAllStandardOutput();
    }
    recorder.kill();
    recorder.waitForFinished(10000);
    ASSERT_GE(raw.size(), wanted);
    const auto rec = leftChannel(reinterpret_cast<const float*>(raw.constData()), size_t(raw.size()) / 8);

    // What the graph makes of take 0 in the studio, rendered offline.
    const FoleyTake& take = foley.pools().of(SoundFab3FoleyCue::hydraulicDoor)[0];
    FoleyGraph offline(6800.0f, 24.0f);
    offline.schedule(take.left.data(), take.right.data(), take.frameCount());
    std::vector<float> rendered(2 * size_t(take.frameCount()));
    offline.render(rendered.data(), size_t(take.frameCount()));
    const auto ref = leftChannel(rendered.data(), size_t(take.frameCount()));

    double energy = 0;
    size_t onset = 0;
    for (size_t i = 0; i < rec.size(); ++i) {
        energy += double(rec[i]) * rec[i];
        if (!onset && std::fabs(rec[i]) > 0.005f)
            onset = i;
    }
    EXPECT_GT(std::sqrt(energy / double(rec.size())), 0.01) << "the recording is silent";
    ASSERT_GT(onset, 0u);

    // Find each 1024-frame block of the take in the recording, each near where the one before
    // was found: a busy machine may delay the stream for a moment, which moves what follows
    // but leaves every block intact.
    const size_t block = 1024;
    const long window = 4410;
    long expected = long(onset);
    int found = 0, blocks = 0;
    for (size_t start = 0; start + block <= ref.size(); start += block, ++blocks) {
        double best = 0;
        long bestLag = expected;
        for (long lag = std::max(0L, expected - window); lag <= expected + window; ++lag) {
            if (size_t(lag) + start + block > rec.size())
                break;
            const double c = correlation(rec.data() + lag + start, ref.data() + start, block);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
        if (best > 0.98) {
            ++found;
            expected = bestLag;
        }
    }
    EXPECT_GE(found, blocks * 3 / 4) << "only " << found << " of " << blocks << " blocks of the take were heard";
}

}  // namespace
}  // namespace korvana
