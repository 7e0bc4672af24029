// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// A furniture model file under one node, one model per material of the file. The file is read
// off the GUI thread: the node is empty until it is read (status Loading), and stays empty
// when it cannot be read (Error), leaving the room's own shapes in its place. A file that
// needs the full importer (Unsupported, after passing every check of the reader) goes to it.
// shown tells when the model is in the room, whichever of the two read it.
Node {
    id: fabModel
    property alias source: file.source
    readonly property alias status: file.status
    readonly property alias errorString: file.errorString
    readonly property bool shown: file.status === FabModelFile.Ready
                                  || (importer.item !== null && importer.item.ready)

    FabModelFile {
        id: file
    }

    Repeater3D {
        model: file.parts
        delegate: Model {
            required property var modelData
            objectName: modelData.materialName
            geometry: modelData.geometry
            materials: PrincipledMaterial {
                baseColor: modelData.baseColor
                metalness: modelData.metalness
                roughness: modelData.roughness
                emissiveFactor: modelData.emissive
                alphaMode: modelData.blend ? PrincipledMaterial.Blend : PrincipledMaterial.Opaque
                cullMode: modelData.doubleSided ? Material.NoCulling : Material.BackFaceCulling
            }
        }
    }

    // Made only for such a file, so the importer is not loaded otherwise.
    Loader3D {
        id: importer
        active: file.status === FabModelFile.Unsupported
        onActiveChanged: {
            if (active)
                setSource("FabRuntimeModel.qml", { source: file.source });
        }
    }
}
