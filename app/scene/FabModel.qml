// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// A furniture model file under one node, one model per material of the file. status tells
// whether it could be read here (Ready) or needs the full importer (Unsupported).
Node {
    id: fabModel
    property alias source: file.source
    readonly property alias status: file.status
    readonly property alias errorString: file.errorString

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
}
