// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import QtQuick3D.AssetUtils

// A model file that needs the full importer (textures, skins, other formats). Read only when
// such a file is there, so the importer is not loaded otherwise.
RuntimeLoader {
    readonly property bool ready: status === RuntimeLoader.Success
}
