// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/fab_asset_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cinequill {

QStringList fabAssetSearchRoots()
{
    QStringList roots;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << QDir(dir).filePath(QStringLiteral("cinequill3d"));
    if (QCoreApplication::instance()) {
        roots << QDir::cleanPath(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/../share/cinequill3d"));
    }
    roots.removeDuplicates();
    return roots;
}

std::optional<QString> findFabAsset(const QString& name, const QStringList& roots)
{
    // A name is a plain file name: never let it walk out of the data folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    static const char* const kExtensions[] = {"usdz", "glb", "gltf"};
    for (const QString& root : roots) {
        for (const QString& folder : {QDir(root).filePath(QStringLiteral("FabAssets")), root}) {
            for (const char* extension : kExtensions) {
                const QString path = QDir(folder).filePath(name + QLatin1Char('.') + QLatin1String(extension));
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
    }
    return std::nullopt;
}

}  // namespace cinequill
