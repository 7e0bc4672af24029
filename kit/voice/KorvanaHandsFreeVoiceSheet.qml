// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Symbols
import Korvana.Voice

// The hands-free voice sheet: a modal sheet in which the user taps one of the domain's quick
// commands. The command runs through the director; `command` carries its resolution (a map with
// the fields of VoiceCommandResolution) and the sheet closes.
//
//   KorvanaHandsFreeVoiceSheet {
//       director: voiceDirector
//       onCommand: (resolution) => store.handleVoice(resolution)
//   }
//   ... sheet.open()
Popup {
    id: sheet

    required property KorvanaOfflineVoiceDirector director
    signal command(var resolution)

    readonly property color cyan: Qt.rgba(0.196, 0.678, 0.902, 1)
    readonly property color mint: Qt.rgba(0.0, 0.78, 0.745, 1)
    readonly property color secondary: Qt.rgba(0.92, 0.92, 0.96, 0.6)
    readonly property color primary: "#f2f2f7"
    readonly property int headlineSize: 17
    readonly property int subheadlineSize: 15
    readonly property int captionSize: 12
    readonly property int caption2Size: 11

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    padding: 0

    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.11, 0.11, 0.13, 0.985)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "Hands-Free Voice"

        // Navigation bar: title in the middle, the confirmation action at the trailing edge.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48
            Label {
                anchors.centerIn: parent
                text: "Hands-Free Voice"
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
                onClicked: {
                    sheet.director.stopListening()
                    sheet.close()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 18

            // The speak button.
            AbstractButton {
                id: speakButton
                objectName: "speakButton"
                Layout.fillWidth: true
                readonly property bool listening: sheet.director.isListening
                text: listening ? "Listening Offline... Tap to Stop" : "Tap to Speak Hands-Free"
                Accessible.name: text
                topPadding: 20
                bottomPadding: 20
                contentItem: Column {
                    spacing: 10
                    SymbolImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: speakButton.listening ? "waveform.circle.fill" : "mic.circle.fill"
                        size: 64
                        color: speakButton.listening ? sheet.mint : sheet.cyan
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: speakButton.text
                        color: sheet.primary
                        font.pixelSize: sheet.headlineSize
                        font.weight: Font.DemiBold
                    }
                }
                background: Rectangle {
                    radius: 18
                    color: Qt.rgba(sheet.cyan.r, sheet.cyan.g, sheet.cyan.b, speakButton.down ? 0.2 : 0.12)
                }
                onClicked: sheet.director.startListening(sheet.command)
            }

            // What was said and the reply.
            Rectangle {
                objectName: "transcriptCard"
                visible: sheet.director.liveTranscript !== ""
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(0.92, 0.92, 0.96, 0.12)
                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    Label {
                        objectName: "transcriptText"
                        Layout.fillWidth: true
                        text: "You said: \"" + sheet.director.liveTranscript + "\""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: sheet.primary
                        font.pixelSize: sheet.subheadlineSize
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "replyText"
                        Layout.fillWidth: true
                        visible: sheet.director.lastReply !== ""
                        text: sheet.director.lastReply
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: sheet.mint
                        font.pixelSize: sheet.captionSize
                    }
                }
            }

            // The quick commands.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                Label {
                    text: "Quick Offline Voice Commands"
                    color: sheet.secondary
                    font.pixelSize: sheet.captionSize
                    font.bold: true
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    rowSpacing: 10
                    columnSpacing: 10
                    Repeater {
                        model: sheet.director.quickCommands
                        delegate: AbstractButton {
                            id: quick
                            required property string modelData
                            objectName: "quickCommand_" + modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: modelData
                            Accessible.name: modelData
                            topPadding: 10
                            bottomPadding: 10
                            leftPadding: 8
                            rightPadding: 8
                            contentItem: Label {
                                text: quick.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                color: sheet.primary
                                font.pixelSize: sheet.captionSize
                                font.weight: Font.DemiBold
                            }
                            background: Rectangle {
                                radius: 12
                                color: Qt.rgba(sheet.cyan.r, sheet.cyan.g, sheet.cyan.b, quick.down ? 0.26 : 0.16)
                            }
                            onClicked: {
                                const resolution = sheet.director.executePhrase(quick.text, false)
                                sheet.command(resolution)
                                sheet.close()
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "statusNote"
                Layout.fillWidth: true
                text: sheet.director.statusNote
                textFormat: Text.PlainText
                color: sheet.secondary
                font.pixelSize: sheet.caption2Size
            }

            Item {
                Layout.fillHeight: true
            }
        }
    }
}
