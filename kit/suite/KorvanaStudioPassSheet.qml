// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Symbols
import Korvana.Suite

// The studio pass sheet: the suite's cross-app rewards and sister products to discover. Each
// opening records a visit of currentApp and takes a snapshot that stays as it is while open.
//
//   KorvanaStudioPassSheet { id: studioPass; currentApp: "com.korvana.sonvarapro" }
//   ... studioPass.open()
Popup {
    id: sheet

    property string currentApp: "com.korvana.sonvarapro"
    // The model behind the sheet (see KorvanaStudioPass).
    readonly property KorvanaStudioPass pass: studioPass

    readonly property color cyan: Qt.rgba(0.196, 0.678, 0.902, 1)
    readonly property color mint: Qt.rgba(0.0, 0.78, 0.745, 1)
    readonly property color secondary: Qt.rgba(0.92, 0.92, 0.96, 0.6)
    readonly property color primary: "#f2f2f7"
    readonly property int headlineSize: 17
    readonly property int subheadlineSize: 15
    readonly property int title3Size: 20
    readonly property int captionSize: 12
    readonly property int caption2Size: 11

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(600, parent ? parent.width - 32 : 600)
    height: Math.min(760, parent ? parent.height - 32 : 760)
    padding: 0

    KorvanaStudioPass {
        id: studioPass
        currentApp: sheet.currentApp
    }

    onAboutToShow: studioPass.takeSnapshot()

    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.11, 0.11, 0.13, 0.985)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }

    component SectionHeader: Label {
        Layout.fillWidth: true
        Layout.topMargin: 14
        color: sheet.secondary
        font.pixelSize: sheet.captionSize
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
    }

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "Studio Pass"

        Item {
            Layout.fillWidth: true
            implicitHeight: 48
            Label {
                anchors.centerIn: parent
                text: "Studio Pass"
                color: sheet.primary
                font.pixelSize: sheet.headlineSize
                font.weight: Font.DemiBold
            }
            Button {
                objectName: "doneButton"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                flat: true
                contentItem: Label {
                    text: "Done"
                    color: sheet.cyan
                    font.pixelSize: sheet.headlineSize
                    font.weight: Font.DemiBold
                }
                Accessible.name: "Done"
                onClicked: sheet.close()
            }
        }

        ScrollView {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 8

                // Header row.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 14
                    SymbolImage {
                        name: "sparkles.rectangle.stack.fill"
                        size: 32
                        color: sheet.cyan
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: "Korvana Studio Pass"
                            color: sheet.primary
                            font.pixelSize: sheet.headlineSize
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "headerText"
                            Layout.fillWidth: true
                            text: studioPass.headerText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: sheet.primary
                            font.pixelSize: sheet.captionSize
                        }
                    }
                }

                SectionHeader {
                    Layout.leftMargin: 16
                    text: "Unlocked & Available Studio Finishes"
                }
                Repeater {
                    model: studioPass.rewards
                    delegate: RowLayout {
                        id: rewardRow
                        required property var modelData
                        objectName: "rewardRow_" + modelData.id
                        readonly property string symbol: modelData.isUnlocked ? "checkmark.seal.fill" : "lock.circle"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        spacing: 12
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.rewardTitle + (modelData.isUnlocked ? ", unlocked" : ", locked")
                        SymbolImage {
                            name: rewardRow.symbol
                            size: sheet.title3Size
                            color: rewardRow.modelData.isUnlocked ? sheet.mint : sheet.secondary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: rewardRow.modelData.rewardTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: sheet.primary
                                font.pixelSize: sheet.subheadlineSize
                                font.weight: Font.DemiBold
                            }
                            Label {
                                Layout.fillWidth: true
                                text: rewardRow.modelData.requirementText
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: sheet.secondary
                                font.pixelSize: sheet.captionSize
                            }
                        }
                        // Badge with the product the finish is for; long names keep their text.
                        Label {
                            text: rewardRow.modelData.targetAppName
                            textFormat: Text.PlainText
                            color: sheet.primary
                            font.pixelSize: sheet.caption2Size
                            font.weight: Font.Medium
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 4
                            bottomPadding: 4
                            background: Rectangle {
                                radius: height / 2
                                color: Qt.rgba(sheet.cyan.r, sheet.cyan.g, sheet.cyan.b, 0.14)
                            }
                        }
                    }
                }

                SectionHeader {
                    Layout.leftMargin: 16
                    text: "Explore Sister 3D Studios"
                }
                Repeater {
                    model: studioPass.discoveryCards
                    delegate: AbstractButton {
                        id: cardRow
                        required property var modelData
                        objectName: "discoveryRow_" + modelData.id
                        Layout.fillWidth: true
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 6
                        bottomPadding: 6
                        Accessible.role: Accessible.Link
                        Accessible.name: modelData.displayName
                        Accessible.description: modelData.perkSubtitle
                        contentItem: RowLayout {
                            spacing: 12
                            SymbolImage {
                                Layout.preferredWidth: 28
                                name: cardRow.modelData.iconSymbol
                                size: sheet.title3Size
                                color: sheet.cyan
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: cardRow.modelData.displayName
                                    textFormat: Text.PlainText
                                    color: sheet.primary
                                    font.pixelSize: sheet.subheadlineSize
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: cardRow.modelData.perkSubtitle
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: sheet.secondary
                                    font.pixelSize: sheet.captionSize
                                }
                            }
                            SymbolImage {
                                name: "arrow.up.right.square"
                                size: sheet.captionSize
                                color: sheet.cyan
                            }
                        }
                        background: Rectangle {
                            color: cardRow.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                        }
                        onClicked: studioPass.openStoreURL(modelData.appStoreURL)
                    }
                }

                Item {
                    implicitHeight: 12
                }
            }
        }
    }
}
