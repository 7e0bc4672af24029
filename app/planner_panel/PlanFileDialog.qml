// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// Where a plan or a sheet is saved or read from: a path field and the action button, or
// "Browse…" for the desktop's file dialog (Qt's own where the desktop has none), whose answer
// is taken at once. The path field is the sure way for the keyboard and assistive technologies;
// the file dialog is there to look around and to pick a name.
// A Dialog rather than a plain popup: its title is the name a screen reader says as it opens.
Dialog {
    id: dialog
    required property var planModel
    property string actionText
    property string suggestedName
    property bool saving: true
    property var nameFilters: []
    signal chosen(url file)

    function accept() {
        const url = planModel.fileUrl(pathField.text);
        if (url.toString().length === 0)
            return;
        close();
        chosen(url);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 40 : 560)
    modal: true
    focus: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The title is shown as the first line of the content, in the panel's style.
    header: null
    footer: null
    onOpened: {
        pathField.text = planModel.suggestedPath(suggestedName);
        pathField.forceActiveFocus(Qt.TabFocusReason);
        pathField.select(pathField.text.lastIndexOf("/") + 1, pathField.text.length);
    }
    background: Rectangle {
        radius: 14
        color: "#1b1e26"
        border.color: Qt.rgba(1, 1, 1, 0.16)
        border.width: 0.8
    }
    contentItem: ColumnLayout {
        spacing: 10
        Text {
            text: dialog.title
            color: "white"
            font.family: "DejaVu Sans"
            font.pixelSize: 14
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: pathField
                objectName: "planFilePath"
                Layout.fillWidth: true
                font.pixelSize: 12
                color: "white"
                selectByMouse: true
                selectionColor: Qt.rgba(0.98, 0.74, 0.24, 0.6)
                selectedTextColor: "black"
                background: Rectangle {
                    radius: 6
                    color: "#16181f"
                    border.width: pathField.activeFocus ? 2 : 1
                    border.color: pathField.activeFocus ? Qt.rgba(0.98, 0.74, 0.24, 1) : Qt.rgba(1, 1, 1, 0.3)
                }
                onAccepted: dialog.accept()
                Accessible.name: "File"
            }
            PlanButton {
                objectName: "planFileBrowse"
                text: "Browse…"
                enabled: !chooser.busy
                onClicked: chooser.choose(dialog.title, dialog.actionText, dialog.saving,
                                          dialog.planModel.folderUrl(pathField.text),
                                          pathField.text.substring(pathField.text.lastIndexOf("/") + 1),
                                          dialog.nameFilters)
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PlanButton {
                text: "Cancel"
                onClicked: dialog.close()
            }
            PlanButton {
                objectName: "planFileAccept"
                text: dialog.actionText
                highlighted: true
                onClicked: dialog.accept()
            }
        }
    }

    CinequillFileChooser {
        id: chooser
        window: dialog.parent ? dialog.parent.Window.window : null
        onChosen: (file) => {
            pathField.text = dialog.planModel.localPath(file);
            dialog.accept();
        }
        onCancelled: pathField.forceActiveFocus(Qt.TabFocusReason)
    }
}
