// SPDX-License-Identifier: GPL-3.0-or-later
// Cost on the main loop of one change in a large cloud folder: another writer replaces one key
// file (as a sync engine does, by renaming a finished file in) or edits one in place, and the
// store finds and reports it. Also the cost of opening the store on such a folder, which is
// what a full look at the folder costs (at start, and when the system dropped change events).
//
//   build/bench/cloud_folder_bench --benchmark_filter=30000
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "store/cloud_folder_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string keyFile(int i)
{
    return "com.korvana.bench.key_" + std::to_string(i);
}

fs::path fillFolder(const korvana::testing::ScratchDirectory& dir, int files)
{
    const fs::path folder = dir / "cloud-kv";
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i)
        std::ofstream(folder / keyFile(i)) << "{\"v\":" << i << "}";
    return folder;
}

void waitForReport(const int& reported, int before)
{
    while (reported == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_ExternalChange(benchmark::State& state)
{
    korvana::testing::qtApplication();
    const int files = static_cast<int>(state.range(0));
    const bool inPlace = state.range(1) != 0;
    korvana::testing::ScratchDirectory dir("korvana-cloud-bench");
    const fs::path folder = fillFolder(dir, files);
    korvana::KorvanaCloudFolderStore store(folder);
    int reported = 0;
    QObject::connect(&store, &korvana::KorvanaCloudFolderStore::changedExternally, [&] { ++reported; });
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        const int i = (round * 7919) % files;
        const std::string value = "{\"v\":" + std::to_string(++round) + "}";
        const int before = reported;
        if (inPlace) {
            const int fd = ::open((folder / keyFile(i)).c_str(), O_WRONLY | O_TRUNC);
            (void)!::write(fd, value.data(), value.size());
            ::close(fd);
        } else {
            const fs::path incoming = dir / "incoming";
            std::ofstream(incoming) << value;
            fs::rename(incoming, folder / keyFile(i));
        }
        waitForReport(reported, before);
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_ExternalChange)
    ->ArgsProduct({{1000, 10000, 30000}, {0, 1}})
    ->ArgNames({"files", "inPlace"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OpenOnFolder(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    korvana::testing::ScratchDirectory dir("korvana-cloud-bench");
    const fs::path folder = fillFolder(dir, files);
    for (auto _ : state) {
        korvana::KorvanaCloudFolderStore store(folder);
        benchmark::DoNotOptimize(&store);
    }
}
BENCHMARK(BM_OpenOnFolder)->Arg(30000)->ArgName("files")->Unit(benchmark::kMillisecond);

}  // namespace
