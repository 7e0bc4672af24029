// SPDX-License-Identifier: GPL-3.0-or-later
//
// One "device" for the portfolio graph's two-process test: its own local defaults file, a cloud
// folder shared with the other device. It records voice commands and visits while processing
// the cloud folder's change reports, marks itself done, waits until it has seen the other
// device's done mark, then reloads the profile from its stores and writes it to OUT_FILE. It
// keeps answering change reports until OUT_FILE.exit appears, so that neither device leaves
// while the other may still need its copy.
//
//   korvana_portfolio_graph_test_writer LOCAL.sqlite3 CLOUD_DIR OWN_APP OTHER_APP COUNT OUT_FILE
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"
#include "suite/korvana_portfolio_graph.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 7)
        return 2;
    using namespace korvana;
    const auto own = appIDFromRawValue(argv[3]);
    const auto other = appIDFromRawValue(argv[4]);
    const int count = std::atoi(argv[5]);
    if (!own || !other)
        return 2;
    const std::string ownDone = std::string("done_") + argv[3];
    const std::string otherDone = std::string("done_") + argv[4];

    KorvanaLocalDefaultsStore local(argv[1]);
    KorvanaCloudFolderStore cloud(argv[2]);
    KorvanaPortfolioGraph graph(local, cloud);
    QCoreApplication::processEvents();  // starts watching the folder

    for (int i = 0; i < count; ++i) {
        graph.recordVoiceCommand(*own);
        graph.recordVisit(*own, "step_" + std::to_string(i % 5) + "_" + argv[3]);
        QCoreApplication::processEvents();
    }
    graph.recordVisit(*own, std::nullopt, ownDone, 1.0);

    const QDeadlineTimer deadline(150000);
    while (!graph.currentProfile().bestMetrics.contains(otherDone)) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "never saw %s\n", otherDone.c_str());
            return 3;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }

    KorvanaPortfolioGraph reloaded(local, cloud);
    const auto bytes = encodeStudioProfile(reloaded.currentProfile());
    {
        const std::string part = std::string(argv[6]) + ".part";
        std::ofstream out(part, std::ios::binary);
        out << bytes.value_or("");
        if (!out)
            return 1;
        out.close();
        std::filesystem::rename(part, argv[6]);
    }
    const std::string exitFlag = std::string(argv[6]) + ".exit";
    while (!std::filesystem::exists(exitFlag)) {
        if (deadline.hasExpired())
            return 4;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return 0;
}
