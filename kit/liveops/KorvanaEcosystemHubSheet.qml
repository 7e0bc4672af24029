// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Foley
import Korvana.LiveOps
import Korvana.Symbols

// The ecosystem hub: today's three studio contracts, the season's drops from the live-ops
// catalog and the walk-in portals to the suite's products. Created for one showing: contract
// ticks are not kept, and the catalog is refreshed once per showing.
//
//   KorvanaEcosystemHubSheet { currentApp: "com.korvana.sonvarapro"; accent: "#FABD3D" }
Popup {
    id: sheet
    required property string currentApp
    property color accent: "#FABD3D"

    readonly property color mint: Qt.rgba(0.0, 0.78, 0.745, 1)
    readonly property color secondary: Qt.rgba(0.92, 0.92, 0.96, 0.6)
    readonly property color primary: "#f2f2f7"

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(620, parent ? parent.width - 32 : 620)
    // Large only: the hub always takes the window's height.
    height: parent ? parent.height - 32 : 720
    padding: 0
    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.11, 0.11, 0.13, 0.985)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }

    KorvanaEcosystemHubModel {
        id: hub
        currentApp: sheet.currentApp
        onContractToggled: Foley.play("uiGlassConfirm", "successChime")
    }

    onOpened: {
        hub.reloadContracts()
        KorvanaLiveOpsCatalog.refreshFromCloudflare(KorvanaLiveOpsCatalog.defaultEndpoint)
    }

    component SectionHeader: Label {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: sheet.secondary
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Card: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: inner.implicitHeight
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.07)
        ColumnLayout {
            id: inner
            width: parent.width
            spacing: 0
        }
    }
    component RowDivider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "Korvana Ecosystem"

        Item {
            Layout.fillWidth: true
            implicitHeight: 48
            Label {
                anchors.centerIn: parent
                text: "Korvana Ecosystem"
                color: sheet.primary
                font.pixelSize: 17
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Button {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                flat: true
                font.weight: Font.DemiBold
                palette.windowText: sheet.accent
                Accessible.name: text
                onClicked: sheet.close()
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: parent.width
                spacing: 6

                SectionHeader { text: "Daily Studio Contracts · " + hub.seedID }
                Card {
                    Repeater {
                        model: hub.contracts
                        delegate: ColumnLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            RowDivider { visible: index > 0 }
                            ItemDelegate {
                                Layout.fillWidth: true
                                padding: 12
                                // A row outside a list view: it takes Tab like any button.
                                focusPolicy: Qt.StrongFocus
                                background: Rectangle { color: parent.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
                                Accessible.name: modelData.title + (modelData.completed ? ", done" : "") + ", +" + modelData.rewardPoints + " XP"
                                Accessible.checkable: true
                                Accessible.checked: modelData.completed
                                onClicked: hub.toggleContract(index)
                                contentItem: RowLayout {
                                    spacing: 10
                                    SymbolImage {
                                        name: modelData.completed ? "checkmark.circle.fill" : "circle"
                                        size: 15
                                        color: modelData.completed ? sheet.mint : sheet.secondary
                                    }
                                    Label {
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        color: sheet.primary
                                        font.pixelSize: 15
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    Label {
                                        text: "+" + modelData.rewardPoints + " XP"
                                        color: sheet.accent
                                        font.pixelSize: 12
                                        font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }

                SectionHeader {
                    objectName: "dropsHeader"
                    text: "Seasonal LiveOps Drops · " + KorvanaLiveOpsCatalog.seasonTitle
                }
                Card {
                    Repeater {
                        model: KorvanaLiveOpsCatalog.drops
                        delegate: ColumnLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            RowDivider { visible: index > 0 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.margins: 12
                                spacing: 3
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.title + ", " + modelData.badge + ", " + modelData.subtitle
                                RowLayout {
                                    spacing: 8
                                    Label {
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        color: sheet.primary
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                        Layout.maximumWidth: sheet.width - 160
                                    }
                                    Label {
                                        text: modelData.badge
                                        textFormat: Text.PlainText
                                        color: sheet.accent
                                        font.pixelSize: 9
                                        font.bold: true
                                        leftPadding: 7
                                        rightPadding: 7
                                        topPadding: 2
                                        bottomPadding: 2
                                        background: Rectangle {
                                            radius: height / 2
                                            color: Qt.rgba(sheet.accent.r, sheet.accent.g, sheet.accent.b, 0.2)
                                        }
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                                Label {
                                    text: modelData.subtitle
                                    textFormat: Text.PlainText
                                    color: sheet.secondary
                                    font.pixelSize: 12
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }

                SectionHeader { text: "Walk-In Ecosystem Portals" }
                Card {
                    Repeater {
                        model: hub.portals
                        delegate: ColumnLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            RowDivider { visible: index > 0 }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.margins: 12
                                spacing: 8
                                SymbolImage {
                                    name: modelData.icon
                                    size: 20
                                    color: sheet.accent
                                    Layout.preferredWidth: 30
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Layout.fillWidth: true
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: modelData.title + ", " + modelData.doorwayPitch
                                    Label {
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        color: sheet.primary
                                        font.pixelSize: 15
                                        font.bold: true
                                    }
                                    Label {
                                        text: modelData.doorwayPitch
                                        textFormat: Text.PlainText
                                        color: sheet.secondary
                                        font.pixelSize: 12
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                }
                                Button {
                                    visible: modelData.hasPreview
                                    flat: true
                                    text: "Open"
                                    font.pixelSize: 12
                                    font.bold: true
                                    palette.windowText: sheet.accent
                                    Accessible.name: "Open " + modelData.title
                                    onClicked: Qt.openUrlExternally(modelData.webPreviewURL)
                                }
                            }
                        }
                    }
                }
                Item { implicitHeight: 16 }
            }
        }
    }
}
