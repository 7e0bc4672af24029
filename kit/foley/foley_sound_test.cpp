// SPDX-License-Identifier: GPL-3.0-or-later
//
// Plays a cue through the engine's real output into the sound server the test command starts
// (a PulseAudio null sink) and records the sink's monitor with parec: the recording must carry
// the whole take as the graph renders it, every block in order.
#include "foley/korvana_sound_fab3_foley.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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

// The sink plays exact zeros wherever nothing was sent: before and after the cue, and in any
// moment when a busy machine fed the server late. Such a moment delays the rest of the take but
// loses none of it, so runs of zeros are dropped from both signals before they are compared.
std::vector<float> withoutSilence(const std::vector<float>& samples)
{
    std::vector<float> kept;
    kept.reserve(samples.size());
    for (size_t i = 0; i < samples.size();) {
        size_t zeros = 0;
        while (i + zeros < samples.size() && samples[i + zeros] == 0.0f)
            ++zeros;
        if (zeros >= 4) {
            i += zeros;
            continue;
        }
        kept.insert(kept.end(), samples.begin() + long(i), samples.begin() + long(i + std::max<size_t>(zeros, 1)));
        i += std::max<size_t>(zeros, 1);
    }
    return kept;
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

// How many consecutive blocks of the take, from its first, the recording carries: each block is
// looked for near where the one before it was found (a sample or so either way: dropping the
// zeros can take a sample of the take that happens to be zero).
int blocksHeard(const std::vector<float>& rec, const std::vector<float>& ref, size_t block)
{
    long expected = 0;
    long window = 4410;  // the first block: wherever the cue began
    int found = 0;
    for (size_t start = 0; start + block <= ref.size(); start += block) {
        double best = 0;
        long bestLag = expected;
        for (long lag = std::max(-long(start), expected - window); lag <= expected + window; ++lag) {
            if (size_t(lag) + start + block > rec.size())
                break;
            const double c = correlation(rec.data() + lag + start, ref.data() + start, block);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
        if (best <= 0.98)
            break;
        ++found;
        expected = bestLag;
        window = 64;
    }
    return found;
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

    // What the graph makes of take 0 in the studio, rendered offline.
    const FoleyTake& take = foley.pools().of(SoundFab3FoleyCue::hydraulicDoor)[0];
    FoleyGraph offline(6800.0f, 24.0f);
    offline.schedule(take.left.data(), take.right.data(), take.frameCount());
    std::vector<float> rendered(2 * size_t(take.frameCount()));
    offline.render(rendered.data(), size_t(take.frameCount()));
    const auto ref = withoutSilence(leftChannel(rendered.data(), size_t(take.frameCount())));
    const size_t block = 1024;
    const int blocks = int(ref.size() / block);
    ASSERT_GT(blocks, 4);

    // Record until every block of the take has been heard, however long a busy machine makes
    // that take. The bound is on recorded sound, only so that a take that never comes fails
    // with a message instead of at the test's timeout.
    constexpr qsizetype kBytesPerSecond = 44100 * 8;  // stereo floats
    int found = 0;
    qsizetype checked = 0;
    while (found < blocks) {
        ASSERT_EQ(recorder.state(), QProcess::Running) << "parec stopped";
        ASSERT_LT(raw.size(), 30 * kBytesPerSecond)
            << "half a minute recorded and only " << found << " of " << blocks << " blocks of the take heard";
        if (recorder.waitForReadyRead(-1))
            raw += recorder.readAllStandardOutput();
        if (raw.size() - checked < kBytesPerSecond / 4)
            continue;
        checked = raw.size();
        const auto rec =
            withoutSilence(leftChannel(reinterpret_cast<const float*>(raw.constData()), size_t(raw.size()) / 8));
        found = blocksHeard(rec, ref, block);
    }
    recorder.kill();
    recorder.waitForFinished(10000);
    EXPECT_EQ(found, blocks);
}

}  // namespace
}  // namespace korvana
