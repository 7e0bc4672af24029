// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_file_io.h"

#include "core/regular_file.h"
#include "core/replacing_file.h"
#include "planner/plan_json.h"

#include <QFile>

#include <sys/stat.h>

namespace cinequill {

namespace {

QString fromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlanFileRead readPlanFile(const QString& path)
{
    PlanFileRead result;
    if (path.isEmpty()) {
        result.error = QStringLiteral("no file chosen");
        return result;
    }
    // The path is turned into the platform's file name bytes, and the read is capped at
    // kMaxPlanFileBytes, so an oversized file never reaches the JSON parser.
    const korvana::RegularFileRead file = korvana::readRegularFile(QFile::encodeName(path).toStdString(), kMaxPlanFileBytes);
    if (!file.bytes) {
        result.error = fromStd(file.error);
        return result;
    }
    planner::PlanReadResult read = planner::readPlanJson(*file.bytes);
    if (!read.plan)
        result.error = fromStd(read.error);
    // Moving is harmless when parsing failed, since the plan is then empty and the error was set
    // just above.
    result.plan = std::move(read.plan);
    return result;
}

std::optional<QString> writePlanFile(const QString& path, const planner::Plan& plan)
{
    if (path.isEmpty())
        return QStringLiteral("no file chosen");
    const std::optional<std::string> json = planner::writePlanJson(plan);
    if (!json)
        return QStringLiteral("the plan cannot be written as JSON");
    const std::string target = QFile::encodeName(path).toStdString();
    korvana::ReplacingFile file(target);
    // Short-circuiting means commit() runs only after a complete write, so a failed write never
    // replaces the file on disk.
    if (file.write(*json) && file.commit())
        return std::nullopt;
    // The writer names the path; the panel names the file itself.
    std::string error = file.error();
    // rfind at position 0 tests for a prefix: with target "/a/p.json", "/a/p.json: Permission
    // denied" becomes "Permission denied".
    if (error.rfind(target + ": ", 0) == 0)
        error.erase(0, target.size() + 2);
    return fromStd(error);
}

std::optional<QString> unwritableTarget(const QString& path)
{
    struct stat info {};
    // A failed stat, such as for a name that does not exist yet, counts as writable; stat follows
    // symlinks, so a link to a regular file passes too.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("is a FIFO, not a regular file");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("is a device, not a regular file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("is a folder, not a regular file");
    return QStringLiteral("is not a regular file");
}

}  // namespace cinequill
