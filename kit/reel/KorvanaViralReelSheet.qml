// SPDX-License-Identifier: GPL-3.0-or-later
// The reel sheet: renders the 9:16 showcase reel with one button, then offers the file.
// Create a fresh sheet for every presentation; its state starts empty each time.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Reel

Popup {
    id: sheet

    property string appName: ""
    // Described by the presenter; neither the sheet nor the video shows it.
    property string subtitle: ""
    property color accent: "#14e0c7"
    // Optional function returning a QImage of the 3D view (or null).
    property var captureSnapshot: null
    readonly property alias renderState: sheetState

    readonly property color secondaryText: Qt.rgba(0.92, 0.94, 0.97, 0.62)
    readonly property color mint: "#00c7be"
    readonly property string iconFont: "Material Icons"
    // Glyphs of the icon font standing in for the symbol names of the design.
    readonly property var symbols: ({
        "film.stack.fill": "\ue02c",
        "record.circle.fill": "\ue061",
        "checkmark.seal.fill": "\ue8e8",
        "square.and.arrow.up": "\ue80d",
        "folder": "\ue2c7",
        "doc.on.doc": "\ue14d"
    })

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    padding: 0

    ReelSheetState { id: sheetState }

    function renderNow() {
        const snapshot = typeof captureSnapshot === "function" ? captureSnapshot() : null
        sheetState.render(snapshot)
    }

    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.08, 0.09, 0.12, 0.94)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Navigation bar: "Done" in the cancellation position, the title in the middle.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48
            Button {
                objectName: "doneButton"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                flat: true
                Accessible.name: "Done"
                onClicked: sheet.close()
                contentItem: Label {
                    text: "Done"
                    font.pixelSize: 17
                    color: sheet.accent
                }
            }
            Label {
                anchors.centerIn: parent
                text: sheet.appName
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                color: "white"
                Accessible.name: sheet.appName
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            spacing: 18

            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: sheet.symbols["film.stack.fill"]
                font.family: sheet.iconFont
                font.pixelSize: 46
                color: sheet.accent
                Accessible.ignored: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Export 9:16 Vertical Reel"
                font.pixelSize: 20
                font.bold: true
                color: "white"
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: "Renders a crisp 1080×1920 @ 60 fps HEVC video right on your device for TikTok, Instagram Reels, or YouTube Shorts — zero cloud upload."
                font.pixelSize: 15
                color: sheet.secondaryText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.name: text
            }

            Button {
                id: renderButton
                objectName: "renderButton"
                visible: !sheetState.hasReceipt
                enabled: !sheetState.isExporting
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                topPadding: 12
                bottomPadding: 12
                highlighted: true
                palette.button: sheet.accent
                palette.buttonText: "#06201d"
                Accessible.name: sheetState.isExporting ? "Rendering 60 fps HEVC..." : "Render 9:16 Reel Now"
                onClicked: sheet.renderNow()
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        objectName: "renderSpinner"
                        visible: sheetState.isExporting
                        running: visible
                        palette.dark: "#06201d"
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        Accessible.name: "Rendering"
                    }
                    Label {
                        visible: !sheetState.isExporting
                        text: sheet.symbols["record.circle.fill"]
                        font.family: sheet.iconFont
                        font.pixelSize: 20
                        color: renderButton.palette.buttonText
                        Accessible.ignored: true
                    }
                    Label {
                        text: sheetState.isExporting ? "Rendering 60 fps HEVC..." : "Render 9:16 Reel Now"
                        font.pixelSize: 17
                        font.bold: true
                        color: renderButton.palette.buttonText
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 10
                    color: sheet.accent
                    opacity: renderButton.enabled ? (renderButton.down ? 0.8 : 1.0) : 0.55
                }
            }

            Pane {
                id: resultCard
                objectName: "resultCard"
                visible: sheetState.hasReceipt
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                padding: 16
                background: Rectangle {
                    radius: 16
                    color: Qt.rgba(0.92, 0.94, 0.97, 0.12)
                }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 6
                        Label {
                            text: sheet.symbols["checkmark.seal.fill"]
                            font.family: sheet.iconFont
                            font.pixelSize: 18
                            color: sheet.mint
                            Accessible.ignored: true
                        }
                        Label {
                            text: "CLIP READY"
                            font.pixelSize: 17
                            font.bold: true
                            color: sheet.mint
                            Accessible.name: text
                        }
                    }
                    Label {
                        objectName: "summaryLine"
                        Layout.alignment: Qt.AlignHCenter
                        text: sheetState.summary
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: sheet.secondaryText
                        Accessible.name: text
                    }
                    Button {
                        id: shareButton
                        objectName: "shareButton"
                        Layout.fillWidth: true
                        highlighted: true
                        Accessible.name: "Share 9:16 Video"
                        onClicked: shareMenu.popup(shareButton, 0, shareButton.height)
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            Label {
                                text: sheet.symbols["square.and.arrow.up"]
                                font.family: sheet.iconFont
                                font.pixelSize: 18
                                color: "#06201d"
                                Accessible.ignored: true
                            }
                            Label {
                                text: "Share 9:16 Video"
                                font.pixelSize: 15
                                font.bold: true
                                color: "#06201d"
                            }
                            Item { Layout.fillWidth: true }
                        }
                        background: Rectangle {
                            radius: 10
                            color: sheet.accent
                            opacity: shareButton.down ? 0.8 : 1.0
                        }
                        Menu {
                            id: shareMenu
                            objectName: "shareMenu"
                            MenuItem {
                                objectName: "showInFolderItem"
                                text: "Show in Folder"
                                Accessible.name: text
                                onTriggered: sheetState.showInFolder()
                            }
                            MenuItem {
                                objectName: "copyFileItem"
                                text: "Copy File"
                                Accessible.name: text
                                onTriggered: sheetState.copyFile()
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "errorText"
                visible: sheetState.errorText !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: sheetState.errorText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#ff453a"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.name: text
            }
        }
    }
}
