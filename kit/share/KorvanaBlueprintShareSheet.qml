// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Share
import Korvana.Symbols

// The blueprint share sheet: the scene's share code, its browser room, and import of a
// friend's code. Its package is computed once, from the blueprint it is created with; a
// successful import emits `imported` and closes the sheet.
//
//   KorvanaBlueprintShareSheet {
//       appID: "com.korvana.sonvarapro"
//       blueprintJson: store.makeBlueprintJson()
//       onImported: (json, title) => store.applyBlueprintJson(json)
//   }
Popup {
    id: sheet
    required property string appID
    required property string blueprintJson
    signal imported(string blueprintJson, string title)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(680, parent ? parent.height - 32 : 680)
    padding: 0
    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.11, 0.11, 0.13, 0.985)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }

    readonly property color secondary: Qt.rgba(0.92, 0.92, 0.96, 0.6)
    readonly property color cyan: "#64D2FF"

    KorvanaBlueprintShareModel {
        id: model
        appID: sheet.appID
        blueprintJson: sheet.blueprintJson
        onImported: (json, title) => {
            sheet.imported(json, title)
            sheet.close()
        }
    }

    component SectionHeader: Label {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: sheet.secondary
        Layout.topMargin: 14
        Layout.leftMargin: 4
    }
    component SectionCard: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.07)
        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
        }
    }
    component ShareMenu: Menu {
        id: menu
        property string text
        property string subject
        property var onShared: function() {}
        MenuItem {
            text: "Copy"
            onTriggered: { KorvanaShareMenu.copyText(menu.text); menu.onShared() }
        }
        MenuItem {
            text: "E-mail…"
            onTriggered: { KorvanaShareMenu.emailText(menu.subject, menu.text); menu.onShared() }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "3D Blueprint Share"

        // Navigation bar: title and Done.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48
            Label {
                anchors.centerIn: parent
                text: "3D Blueprint Share"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Button {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "Done"
                font.weight: Font.DemiBold
                flat: true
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

                SectionHeader { text: "Share This 3D Scene"; Layout.leftMargin: 20 }
                SectionCard {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Label {
                        text: model.title
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        Accessible.name: text
                    }
                    Label {
                        text: "Compact " + model.compressedBytes + "-byte share code — send by message or AirDrop so anyone can open your exact 3D setup."
                        font.pixelSize: 12
                        color: sheet.secondary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Accessible.name: text
                    }
                    Label {
                        id: codeText
                        text: model.shareCode
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 11
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        padding: 10
                        Layout.fillWidth: true
                        background: Rectangle { radius: 10; color: Qt.rgba(0.92, 0.92, 0.96, 0.6 * 0.12) }
                        Accessible.name: text
                    }
                    Button {
                        id: shareCodeButton
                        Layout.fillWidth: true
                        highlighted: true
                        text: "Share Code"
                        icon.width: 0
                        contentItem: RowLayout {
                            spacing: 6
                            Item { Layout.fillWidth: true }
                            SymbolImage { name: "square.and.arrow.up"; size: 13; color: "black" }
                            Label { text: "Share Code"; color: "black"; font.weight: Font.DemiBold }
                            Item { Layout.fillWidth: true }
                        }
                        background: Rectangle { radius: 8; color: shareCodeButton.down ? Qt.darker("#64D2FF", 1.2) : "#64D2FF" }
                        Accessible.name: "Share Code"
                        onClicked: {
                            // The tap counts as sharing, whether or not a share is completed.
                            model.recordShared()
                            codeMenu.popup(shareCodeButton, 0, shareCodeButton.height)
                        }
                        ShareMenu { id: codeMenu; text: model.shareCode; subject: model.title }
                    }
                }

                SectionHeader { text: "Instant Cloudflare 3s Browser Room Link"; Layout.leftMargin: 20 }
                SectionCard {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 2
                            Label {
                                text: model.roomCode
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: 17
                                font.bold: true
                                color: sheet.cyan
                                Accessible.name: text
                            }
                            Label {
                                text: "Share for 3-second Safari preview & cross-device sync"
                                font.pixelSize: 11
                                color: sheet.secondary
                                Accessible.name: text
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            id: inviteButton
                            contentItem: RowLayout {
                                spacing: 5
                                SymbolImage { name: "globe"; size: 13; color: sheet.cyan }
                                Label { text: "Invite"; color: sheet.cyan; font.weight: Font.DemiBold }
                            }
                            background: Rectangle {
                                radius: 8
                                color: Qt.rgba(0.39, 0.82, 1, inviteButton.down ? 0.3 : 0.15)
                            }
                            Accessible.name: "Invite"
                            onClicked: inviteMenu.popup(inviteButton, 0, inviteButton.height)
                            ShareMenu { id: inviteMenu; text: model.previewURL; subject: model.title }
                        }
                    }
                }

                SectionHeader { text: "Import a Friend's 3D Code"; Layout.leftMargin: 20 }
                SectionCard {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    TextField {
                        id: importField
                        Layout.fillWidth: true
                        placeholderText: "Paste KV3D-... share code"
                        font.family: "monospace"
                        font.pixelSize: 12
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        Accessible.name: "Paste KV3D-... share code"
                        onAccepted: if (loadButton.enabled) loadButton.clicked()
                    }
                    Button {
                        id: loadButton
                        Layout.fillWidth: true
                        enabled: model.hasImportText(importField.text)
                        contentItem: Label {
                            text: "Load 3D Scene"
                            horizontalAlignment: Text.AlignHCenter
                            color: loadButton.enabled ? "black" : Qt.rgba(1, 1, 1, 0.35)
                            font.weight: Font.DemiBold
                        }
                        background: Rectangle {
                            radius: 8
                            color: !loadButton.enabled ? Qt.rgba(1, 1, 1, 0.1)
                                   : loadButton.down ? Qt.darker("#64D2FF", 1.2) : "#64D2FF"
                        }
                        Accessible.name: "Load 3D Scene"
                        onClicked: model.load(importField.text)
                    }
                }

                SectionCard {
                    visible: model.statusBanner.length > 0
                    Layout.topMargin: 14
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Label {
                        objectName: "shareStatusBanner"
                        text: model.statusBanner
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: sheet.cyan
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Accessible.name: text
                    }
                }
                Item { implicitHeight: 16 }
            }
        }
    }
}
