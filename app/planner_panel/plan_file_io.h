// SPDX-License-Identifier: GPL-3.0-or-later
//
// Plan files on disk for the Plan panel, and the worker that keeps file work off the GUI
// thread. A plan file is read only when it is a regular file of at most kMaxPlanFileBytes,
// opened so that a FIFO or a device never blocks; it is written whole or not at all (a hidden
// file beside it, synced, then renamed over it, keeping a replaced file's permissions), and a
// device, FIFO or folder at the path is refused with the reason. runFileWork() runs a job on a
// worker thread and hands its result to a function on the context object's thread, so a slow
// disk, a network folder or a hostile path never freezes the window.
//
//   PlanFileRead read = readPlanFile("/home/ann/room.cinequill-plan.json");
//   if (!read.plan)
//       say("Could not open room.cinequill-plan.json: " + read.error);   // "is a FIFO, not a regular file"
//
//   runFileWork(this, [path, plan] { return writePlanFile(path, plan); },
//               [this](const std::optional<QString>& error) { ... });
#pragma once

#include "planner/plan.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace cinequill {

// Plan files are a few kilobytes; anything much larger is not one, and is not read into memory.
inline constexpr std::uint64_t kMaxPlanFileBytes = 1024 * 1024;

struct PlanFileRead {
    std::optional<planner::Plan> plan;
    QString error;  // why there is no plan: about the file, or about what it holds
};

PlanFileRead readPlanFile(const QString& path);
// Nothing when the plan is on disk, else why not.
std::optional<QString> writePlanFile(const QString& path, const planner::Plan& plan);
// Why a file may not be written at path ("is a FIFO, not a regular file"), found without
// opening it; nothing for a regular file or a free name.
std::optional<QString> unwritableTarget(const QString& path);

// Runs job() on a worker thread, then done(result) on context's thread; done is not called
// once context is gone (the job itself runs to its end).
template <typename Job, typename Done>
void runFileWork(QObject* context, Job job, Done done)
{
    using Result = std::invoke_result_t<Job>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(job)));
}

}  // namespace cinequill
