// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Korvana.Foley
import Korvana.LiveOps
import Korvana.Reel
import Korvana.Share
import Korvana.Suite
import Korvana.Symbols
import Korvana.Toolbar
import Korvana.Voice

// The suite's floating toolbar: five round buttons that open the voice, reel, share, hub and
// studio pass sheets, and a toast under them that confirms a voice command or an import. The
// host gives its product, voice domain and accent, a function that describes its scene as
// blueprint JSON, and handles the two signals.
//
//   KorvanaNextControlPill {
//       appID: "com.korvana.sonvarapro"; domain: "cinequill"; accent: "#FABD3D"
//       makeBlueprint: () => store.makeBlueprintJson()
//       onImportBlueprint: (json) => store.applyBlueprintJson(json)
//       onVoiceCommand: (resolution) => store.handleVoice(resolution)
//   }
ColumnLayout {
    id: pill

    property string appID: "com.korvana.sonvarapro"
    property string domain: "cinequill"
    property color accent: "#FABD3D"
    property var makeBlueprint: function () { return "" }
    // A function returning a still of the scene for the reel, or null for the built-in design.
    property var captureSnapshot: null

    signal importBlueprint(string blueprintJson, string title)
    signal voiceCommand(var resolution)

    // Which sheet is presented (each set back when its sheet closes).
    readonly property bool showVoiceSheet: voiceSheet !== null
    readonly property bool showViralReelSheet: reelSheet !== null
    readonly property bool showShareSheet: shareSheet !== null
    readonly property bool showEcosystemSheet: hubSheet !== null
    readonly property bool showStudioPassSheet: passSheet !== null
    readonly property alias toast: toastState
    readonly property alias voiceDirector: director

    property var voiceSheet: null
    property var reelSheet: null
    property var shareSheet: null
    property var hubSheet: null
    property var passSheet: null

    spacing: 6

    KorvanaOfflineVoiceDirector {
        id: director
        appID: pill.appID
        domain: pill.domain
    }
    KorvanaToast { id: toastState }

    Component.onCompleted: KorvanaToolbarSupport.recordVisit(pill.appID)

    function flashToast(text) {
        toastState.flash(text)
    }

    // Each presentation builds a fresh sheet, so its state (the share package, the contract
    // ticks, the studio pass snapshot) belongs to that presentation only.
    // The sheet takes the keyboard focus while it is open and gives it back to whatever held it
    // before, usually the button that opened it, with its focus ring if it had one.
    // A sheet's QML is read the first time it is presented, not while the window starts: none of
    // it shows before then.
    readonly property var sheetFiles: ({
        voiceSheet: "qrc:/Korvana/Voice/KorvanaHandsFreeVoiceSheet.qml",
        reelSheet: "qrc:/Korvana/Reel/KorvanaViralReelSheet.qml",
        shareSheet: "qrc:/Korvana/Share/KorvanaBlueprintShareSheet.qml",
        hubSheet: "qrc:/Korvana/LiveOps/KorvanaEcosystemHubSheet.qml",
        passSheet: "qrc:/Korvana/Suite/KorvanaStudioPassSheet.qml"
    })
    property var sheetComponents: ({})

    function present(slot, properties, wire) {
        let component = sheetComponents[slot]
        if (!component) {
            component = Qt.createComponent(sheetFiles[slot])
            if (component.status !== Component.Ready) {
                console.warn(component.errorString())
                return null
            }
            sheetComponents[slot] = component
        }
        const previousFocus = pill.Window.activeFocusItem
        const ringed = previousFocus !== null && previousFocus.visualFocus === true
        const sheet = component.createObject(pill, properties)
        if (sheet === null)
            return null
        if (wire)
            wire(sheet)
        pill[slot] = sheet
        sheet.closed.connect(() => {
            pill[slot] = null
            if (previousFocus)
                previousFocus.forceActiveFocus(ringed ? Qt.TabFocusReason : Qt.OtherFocusReason)
            sheet.destroy()
        })
        sheet.open()
        return sheet
    }

    component GlassIconButton: AbstractButton {
        id: button
        property string symbol
        property string accessibilityLabel
        implicitWidth: 27
        implicitHeight: 27
        Accessible.role: Accessible.Button
        Accessible.name: accessibilityLabel
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: accessibilityLabel
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(pill.accent.r, pill.accent.g, pill.accent.b, button.down ? 0.28 : 0.14)
        }
        contentItem: SymbolImage {
            name: button.symbol
            size: 12.5
            color: pill.accent
            font.weight: Font.DemiBold
        }
    }

    // The capsule.
    Rectangle {
        Layout.alignment: Qt.AlignRight
        implicitWidth: buttons.implicitWidth + 12
        implicitHeight: buttons.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(0.12, 0.12, 0.14, 0.72 * 0.92)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
        Accessible.role: Accessible.ToolBar
        Accessible.name: "Korvana suite"

        RowLayout {
            id: buttons
            anchors.centerIn: parent
            spacing: 5

            GlassIconButton {
                objectName: "voiceButton"
                symbol: "mic.fill"
                accessibilityLabel: "Hands-Free Offline Voice"
                onClicked: {
                    Foley.play("uiGlassConfirm", "softClick")
                    if (!pill.voiceSheet)
                        pill.present("voiceSheet", {director: director}, (sheet) => {
                            sheet.command.connect((resolution) => {
                                Foley.play("uiGlassConfirm", "successChime")
                                pill.voiceCommand(resolution)
                                pill.flashToast(resolution.spokenReply)
                            })
                        })
                }
            }
            GlassIconButton {
                objectName: "reelButton"
                symbol: "film.stack.fill"
                accessibilityLabel: "Export 9:16 Viral Reel"
                onClicked: {
                    Foley.play("uiGlassConfirm", "softClick")
                    if (!pill.reelSheet)
                        pill.present("reelSheet", {
                            appName: KorvanaToolbarSupport.displayName(pill.appID),
                            subtitle: "1080×1920 60fps Showcase",
                            accent: pill.accent,
                            captureSnapshot: pill.captureSnapshot
                        })
                }
            }
            GlassIconButton {
                objectName: "shareButton"
                symbol: "square.and.arrow.up"
                accessibilityLabel: "Share 3D Blueprint or Live Room"
                onClicked: {
                    Foley.play("uiGlassConfirm", "softClick")
                    if (!pill.shareSheet)
                        pill.present("shareSheet", {
                            appID: pill.appID,
                            blueprintJson: pill.makeBlueprint()
                        }, (sheet) => {
                            sheet.imported.connect((json, title) => {
                                Foley.play("uiGlassConfirm", "successChime")
                                pill.importBlueprint(json, title)
                                pill.flashToast("Loaded 3D Blueprint: " + title)
                            })
                        })
                }
            }
            GlassIconButton {
                objectName: "hubButton"
                symbol: "door.left.hand.open"
                accessibilityLabel: "Living Ecosystem Portals & Daily Contracts"
                onClicked: {
                    Foley.play("softCloseLatch", "softClick")
                    if (!pill.hubSheet)
                        pill.present("hubSheet", {currentApp: pill.appID, accent: pill.accent})
                }
            }
            GlassIconButton {
                objectName: "studioPassButton"
                symbol: "sparkles.rectangle.stack"
                accessibilityLabel: "Korvana Studio Pass"
                onClicked: {
                    Foley.play("uiGlassConfirm", "softClick")
                    if (!pill.passSheet)
                        pill.present("passSheet", {currentApp: pill.appID})
                }
            }
        }
    }

    // The toast: only while it holds a text; fades in and out.
    Label {
        id: toastLabel
        objectName: "suiteToast"
        Layout.alignment: Qt.AlignRight
        Layout.maximumWidth: 420
        text: toastState.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
        leftPadding: 10
        rightPadding: 10
        topPadding: 5
        bottomPadding: 5
        background: Rectangle { radius: height / 2; color: Qt.rgba(0, 0, 0, 0.82) }
        opacity: toastState.visible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: toastState.visible ? 200 : 250; easing.type: Easing.InOutQuad }
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: toastState.visible ? text : ""
        Accessible.description: "Suite notice"
    }
}
