// SPDX-License-Identifier: GPL-3.0-or-later
// The theater store's mapping to and from the suite's blueprint document.
#include "theater/cinequill_store.h"

#include "ledger/korvana_cloud_workspace_sync.h"
#include "store/cloud_folder_store.h"
#include "suite/korvana_app_id.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace cinequill {

namespace {

// The diagonal as a whole number of inches, cut toward zero. Every path that sets the
// diagonal keeps it finite; a value that is not still gives a readable title.
std::string wholeInches(double inches)
{
    if (!std::isfinite(inches))
        return "0";
    const double whole = std::trunc(inches);
    if (std::fabs(whole) >= 1e15)
        return "0";
    return std::to_string(static_cast<std::int64_t>(std::fabs(whole)));
}

// A save reads and writes two stores on disk and may have to wait its turn on the cloud
// folder; none of that is for the UI thread. One background thread takes the saves in the
// order they were made. When the application quits it waits for the last of them, and for the
// cloud folder to take what it had to leave for later, as long as an update waits its turn.
QThreadPool& ledgerWriter()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;  // lives for the process, as the stores it writes do
        created->setMaxThreadCount(1);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, created, [created] {
                created->waitForDone();
                korvana::KorvanaCloudFolderStore::shared().waitForPendingChanges(std::chrono::seconds(5));
            });
        }
        return created;
    }();
    return *pool;
}

}  // namespace

korvana::Korvana3DBlueprint CinequillStore::makeBlueprint()
{
    korvana::Korvana3DBlueprint blueprint(
        1, korvana::BlueprintSceneKind::roomLayout,
        "Cinequill " + wholeInches(m_screenDiagonalInches) + "\" \xC2\xB7 7.1.4 Atmos",
        m_blackoutMode ? "blackout" : "ambient",
        {{"screenIn", m_screenDiagonalInches}, {"seatFt", m_seatingDistanceFt}, {"throw", m_throwRatio}},
        {{"blackout", m_blackoutMode}, {"recliners", m_reclinersExtended}, {"atmos", m_showAtmosCones}},
        {});
    saveAsLatestTheater(blueprint);
    return blueprint;
}

void CinequillStore::saveAsLatestTheater(const korvana::Korvana3DBlueprint& blueprint)
{
    ledgerWriter().start([self = QPointer<CinequillStore>(this), blueprint]() mutable {
        // A fresh sync object reads the stores again, so the save merges into whatever other
        // instances or devices stored since the last one.
        korvana::KorvanaCloudWorkspaceSync sync(korvana::KorvanaAppID::sonvaraPro);
        sync.saveBlueprint("theater_latest", blueprint);
        // Told on the application's thread, where the store may be checked for being gone.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [self = std::move(self)] {
                if (self)
                    emit self->blueprintSaved();
            }, Qt::QueuedConnection);
        }
    });
}

void CinequillStore::applyBlueprint(const korvana::Korvana3DBlueprint& blueprint)
{
    const auto& parameters = blueprint.parameters();
    // A NaN would pass both clamps; a decoded document never holds one, and the title needs a
    // finite diagonal, so it is ignored like a missing entry.
    if (const auto it = parameters.find("screenIn"); it != parameters.end() && !std::isnan(it->second))
        setScreenDiagonalInches(std::max(std::min(it->second, 165.0), 100.0));
    if (const auto it = parameters.find("seatFt"); it != parameters.end() && !std::isnan(it->second))
        setSeatingDistanceFt(std::max(std::min(it->second, 18.0), 8.0));

    const auto& flags = blueprint.flags();
    if (const auto it = flags.find("blackout"); it != flags.end())
        setBlackoutMode(it->second);
    if (const auto it = flags.find("recliners"); it != flags.end())
        setReclinersExtended(it->second);
    if (const auto it = flags.find("atmos"); it != flags.end())
        setShowAtmosCones(it->second);
}

QString CinequillStore::makeBlueprintJson()
{
    const auto json = korvana::blueprintToJSON(makeBlueprint());
    return json ? QString::fromStdString(*json) : QString();
}

bool CinequillStore::applyBlueprintJson(const QString& json)
{
    const auto blueprint = korvana::blueprintFromJSON(json.toStdString());
    if (!blueprint)
        return false;
    applyBlueprint(*blueprint);
    return true;
}

}  // namespace cinequill
