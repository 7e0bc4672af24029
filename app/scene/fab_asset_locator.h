// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the optional room models live. Each data folder of the application (the user's own,
// ~/.local/share/cinequill3d, then the system's, e.g. /usr/share/cinequill3d, then the one
// installed next to the executable, <prefix>/share/cinequill3d) is searched first in its
// "FabAssets" sub-folder and then at its top level. A model is looked for as "<name>.usdz",
// the packaged format, and then in the interchange formats Qt's runtime loader reads here
// (".glb", ".gltf").
//
//   findFabAsset("fab_cq_atmos_tower", fabAssetSearchRoots());
//       // -> "/home/ann/.local/share/cinequill3d/FabAssets/fab_cq_atmos_tower.gltf"
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cinequill {

// The application's data folders, most personal first.
QStringList fabAssetSearchRoots();

// The first existing file for the model name, or nothing.
std::optional<QString> findFabAsset(const QString& name, const QStringList& roots);

}  // namespace cinequill
