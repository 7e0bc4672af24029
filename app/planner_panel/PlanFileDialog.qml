// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// Where a plan or a sheet is saved or read from: a path field (typed, or filled by the
// desktop's file dialog behind "Browse…") and the action button. The path field is the sure way
// for the keyboard and assistive technologies; the desktop dialog is there to look around.
Popup {
    id: dialog
    required property var planModel
    property string title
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
    onOpened: {
        pathField.text = planModel.suggestedPath(suggestedName);
        pathField.forceActiveFocus();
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
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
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
                selectByMouse: true
                onAccepted: dialog.accept()
                Accessible.name: "File"
            }
            PlanButton {
                text: "Browse…"
                onClicked: browser.open()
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

    FileDialog {
        id: browser
        title: dialog.title
        fileMode: dialog.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        nameFilters: dialog.nameFilters
        currentFolder: dialog.planModel.folderUrl(pathField.text)
        onAccepted: {
            const path = dialog.planModel.localPath(selectedFile);
            if (path.length > 0)
                pathField.text = path;
        }
    }
}
