// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// Bass at every seat: the plan's subwoofers (position, gain and delay as the plan's fields,
// polarity, add and remove), every seat's level from 20 to 200 Hz, the four figures, the
// standard placements from the most even to the least, and the suggested placements, each with
// "Use". Every figure, placement and suggestion is one accessible element read as a sentence;
// the plot takes the focus, and the arrow keys walk its lines (up, down) and frequencies (left,
// right), each reading said as the plot's name.
ColumnLayout {
    id: group
    required property var planModel
    readonly property alias bass: bassModel
    spacing: 6

    CinequillPlanBass {
        id: bassModel
        planModel: group.planModel
    }

    component Heading: Text {
        color: "white"
        font.family: "DejaVu Sans"
        font.pixelSize: 13
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Cell: Text {
        color: Qt.rgba(1, 1, 1, 0.9)
        font.family: "DejaVu Sans"
        font.pixelSize: 11
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
    // A row a screen reader reads whole, reached with Tab.
    component SentenceRow: Rectangle {
        id: row
        property string sentence
        property alias text: rowText.text
        property color textColor: Qt.rgba(1, 1, 1, 0.9)
        implicitHeight: rowText.implicitHeight + 8
        radius: 6
        color: activeFocus ? Qt.rgba(0.98, 0.74, 0.24, 0.25) : Qt.rgba(1, 1, 1, 0.05)
        activeFocusOnTab: true
        Accessible.role: Accessible.ListItem
        Accessible.name: sentence
        Cell {
            id: rowText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            wrapMode: Text.Wrap
            color: row.textColor
        }
    }

    Heading { text: "Bass" }
    Cell {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        text: "Each seat's level from 20 to 200 Hz with the plan's subwoofers; 0 dB is one subwoofer at 1 m in free "
              + "field. The figures are taken over 20–80 Hz, where the room's modes make seats differ most."
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(200, Math.min(320, width * 0.5)) + key.height + 4
        radius: 8
        color: "white"
        border.width: plot.activeFocus ? 3 : 0
        border.color: Qt.rgba(0.98, 0.74, 0.24, 1)
        CinequillBassPlot {
            id: plot
            objectName: "bassPlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            height: Math.max(200, Math.min(320, parent.width * 0.5)) - 8
            bass: bassModel
            activeFocusOnTab: true
            Accessible.role: Accessible.Graphic
            Accessible.name: reading.length > 0 ? "Bass levels: " + reading : "Bass levels at every seat"
            Accessible.description: bassModel.plotDescription
            onActiveFocusChanged: if (activeFocus && cursorLine < 0) moveCursor(0, 0)
            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Left: moveCursor(0, -1); break;
                case Qt.Key_Right: moveCursor(0, 1); break;
                case Qt.Key_Up: moveCursor(-1, 0); break;
                case Qt.Key_Down: moveCursor(1, 0); break;
                case Qt.Key_Home: moveCursor(0, -1000); break;
                case Qt.Key_End: moveCursor(0, 1000); break;
                default: return;
                }
                event.accepted = true;
            }
            HoverHandler {
                id: hover
                onPointChanged: if (hovered) plot.pointAt(point.position)
                onHoveredChanged: if (!hovered && !plot.activeFocus) plot.clearCursor()
            }
            ToolTip.visible: (hover.hovered || activeFocus) && reading.length > 0
            ToolTip.text: reading
            ToolTip.delay: hover.hovered ? 200 : 0
        }
        // Which line is which seat; the plot's own description and readings say it in words.
        Flow {
            id: key
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: plot.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            Accessible.ignored: true
            Repeater {
                model: plot.legend
                delegate: Row {
                    required property var modelData
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: modelData.bold ? 3 : 2
                        color: modelData.colour
                    }
                    Text {
                        text: modelData.name
                        color: "#202020"
                        font.family: "DejaVu Sans"
                        font.pixelSize: 10
                        font.bold: modelData.bold
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
    Cell {
        objectName: "bassLimits"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 10
        text: bassModel.limits
        Accessible.ignored: false
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Repeater {
        model: bassModel.figures.length
        delegate: SentenceRow {
            required property int index
            readonly property var modelData: bassModel.figures[index] || ({})
            Layout.fillWidth: true
            text: (modelData.label ?? "") + ": " + (modelData.value ?? "")
            sentence: modelData.sentence ?? ""
        }
    }

    Heading { text: "Subwoofers" }
    Repeater {
        model: bassModel.subwoofers.length
        delegate: ColumnLayout {
            id: subwoofer
            required property int index
            readonly property var modelData: bassModel.subwoofers[index] || ({})
            Layout.fillWidth: true
            spacing: 4
            // Its position, gain and delay in the panel's value boxes: the model's field list
            // for "Subwoofer N" keeps the boxes while the plan changes.
            PlanGroup {
                Layout.fillWidth: true
                planModel: group.planModel
                title: "Subwoofer " + (subwoofer.index + 1)
            }
            RowLayout {
                spacing: 12
                // The plan decides: the switch shows the plan's polarity whatever the answer.
                PlanSwitch {
                    objectName: "subwooferInverted" + (subwoofer.index + 1)
                    text: "Polarity inverted"
                    planChecked: subwoofer.modelData.inverted ?? false
                    onToggledByUser: (on) => bassModel.setInverted(subwoofer.index, on)
                    Accessible.name: "Subwoofer " + (subwoofer.index + 1) + " polarity inverted"
                }
                PlanButton {
                    objectName: "removeSubwoofer" + (subwoofer.index + 1)
                    text: "Remove"
                    visible: bassModel.subwoofers.length > 1
                    onClicked: bassModel.removeSubwoofer(subwoofer.index)
                    Accessible.name: "Remove subwoofer " + (subwoofer.index + 1)
                }
            }
        }
    }
    PlanButton {
        objectName: "addSubwoofer"
        text: "Add Subwoofer"
        enabled: bassModel.canAdd
        onClicked: bassModel.addSubwoofer()
        Accessible.name: "Add a subwoofer"
    }

    Heading { text: "Standard placements" }
    Cell {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        text: bassModel.searching ? "Working out the placements…"
                                  : "0.25 m from the walls and 0.25 m up, the most even first."
        Accessible.ignored: false
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: bassModel.placements.length
        delegate: SentenceRow {
            required property int index
            readonly property var modelData: bassModel.placements[index] || ({})
            Layout.fillWidth: true
            text: (modelData.name ?? "") + " — " + (modelData.values ?? "")
            sentence: modelData.sentence ?? ""
        }
    }

    Heading { text: "Suggested placements" }
    Cell {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
        text: bassModel.searching ? "Searching every set of 1 to 4 of 32 places along the walls…"
                                  : "The most even of every set of 1 to 4 of 32 places along the walls."
        Accessible.ignored: false
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: bassModel.suggestions.length
        delegate: RowLayout {
            id: suggestion
            required property int index
            readonly property var modelData: bassModel.suggestions[index] || ({})
            Layout.fillWidth: true
            spacing: 8
            SentenceRow {
                Layout.fillWidth: true
                text: (suggestion.modelData.title ?? "") + " — " + (suggestion.modelData.values ?? "") + "\n"
                      + (suggestion.modelData.positions ?? "")
                sentence: suggestion.modelData.sentence ?? ""
            }
            PlanButton {
                objectName: "useSuggestion" + ((suggestion.modelData.count ?? 0))
                text: "Use"
                onClicked: bassModel.useSuggestion(suggestion.index)
                Accessible.name: "Use the suggested " + (suggestion.modelData.title ?? "")
            }
        }
    }
}
