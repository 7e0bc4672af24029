// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel
import Cinequill.Theater

// The room planner beside the live room: it slides in from the right edge of the area it is
// placed in, holds the plan's inputs, the two to-scale drawings, the checks of every seat and
// the room's summary, and saves, opens and exports plans. The plan model lives as long as the
// panel, open or not, so the plan is restored at start and follows the store all the time.
//
// The panel is one focus scope: keys typed while the focus is in it are its own (the window
// leaves them alone), the control with the focus is always scrolled into sight, and when the
// control with the focus goes away or hides, the focus moves to its neighbour rather than out
// of the panel.
FocusScope {
    id: panel
    required property CinequillStore store
    property bool open: false
    readonly property alias planModel: planModel
    // The control that opened the panel, which gets the focus back when it closes.
    property Item opener: null

    // Opens or closes the panel. Opened from the keyboard (`byKeyboard`), its first control
    // takes the focus with a visible ring.
    function toggle(byKeyboard) {
        openedByKeyboard = byKeyboard === true;
        open = !open;
    }
    property bool openedByKeyboard: false

    // How far the panel is in, from 0 (out of sight past the right edge) to 1. Only opening and
    // closing animate: the window's layout settling at start, or a resize, moves it at once,
    // and a closed panel is never shown, not even for the length of a slide.
    property real shown: open ? 1 : 0
    Behavior on shown {
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }
    x: parent.width - width * shown
    visible: shown > 0

    onOpenChanged: {
        if (!open && activeFocus && opener)
            opener.forceActiveFocus(Qt.TabFocusReason);
    }

    CinequillPlanPanelModel {
        id: planModel
        store: panel.store
    }

    Shortcut {
        sequences: ["Escape"]
        enabled: panel.open
        onActivated: panel.open = false
    }

    // Saving, opening and exporting share one file dialog, made the first time a file is asked
    // for: it brings the desktop's file dialog with it, which nothing needs before that.
    Loader {
        id: fileDialog
        property var chosenAction: null
        property Item returnFocus: null

        function ask(request) {
            if (!item)
                setSource("PlanFileDialog.qml", { planModel: panel.planModel });
            returnFocus = panel.Window.activeFocusItem;
            item.title = request.title;
            item.actionText = request.actionText;
            item.saving = request.saving;
            item.suggestedName = request.suggestedName;
            item.nameFilters = request.nameFilters;
            chosenAction = request.chosenAction;
            item.open();
        }

        Connections {
            target: fileDialog.item
            function onChosen(file) { fileDialog.chosenAction(file) }
            function onClosed() {
                if (fileDialog.returnFocus && fileDialog.returnFocus.visible)
                    fileDialog.returnFocus.forceActiveFocus(Qt.TabFocusReason);
            }
        }
    }

    function savePlan() {
        fileDialog.ask({
            title: "Save Plan", actionText: "Save", saving: true,
            suggestedName: "room.cinequill-plan.json",
            nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)"],
            chosenAction: (file) => planModel.savePlan(file)
        });
    }
    function openPlan() {
        fileDialog.ask({
            title: "Open Plan", actionText: "Open", saving: false,
            suggestedName: "room.cinequill-plan.json",
            nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)", "All files (*)"],
            chosenAction: (file) => planModel.openPlan(file)
        });
    }
    function exportSheet() {
        fileDialog.ask({
            title: "Export Mounting Sheet", actionText: "Export", saving: true,
            suggestedName: "mounting-sheet.pdf",
            nameFilters: ["PDF (*.pdf)"],
            chosenAction: (file) => planModel.exportSheet(file)
        });
    }
    function exportDxf() {
        fileDialog.ask({
            title: "Export DXF", actionText: "Export", saving: true,
            suggestedName: "room-plan.dxf",
            nameFilters: ["DXF drawings (*.dxf)"],
            chosenAction: (file) => planModel.exportDxf(file)
        });
    }
    function exportSvg() {
        fileDialog.ask({
            title: "Export SVG", actionText: "Export", saving: true,
            suggestedName: "room-plan.svg",
            nameFilters: ["SVG drawings (*.svg)"],
            chosenAction: (file) => planModel.exportSvg(file)
        });
    }
    function exportModel() {
        fileDialog.ask({
            title: "Export 3D Model", actionText: "Export", saving: true,
            suggestedName: "room.glb",
            nameFilters: ["glTF models (*.glb)"],
            chosenAction: (file) => planModel.exportModel(file)
        });
    }

    // The panel's controls exist only while it shows: nothing of it is drawn, laid out or read
    // by a screen reader while it is closed, and the model above keeps the plan meanwhile.
    Loader {
        id: content
        anchors.fill: parent
        active: panel.visible
        focus: true
        sourceComponent: FocusScope {
            id: body
            focus: true
            Component.onCompleted: unitsSwitch.forceActiveFocus(panel.openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)

            // Fully opaque, whatever is drawn under it: the room must never show through.
            Rectangle {
                objectName: "planBackdrop"
                anchors.fill: parent
                radius: 18
                color: "#14171f"
                border.color: Qt.rgba(1, 1, 1, 0.16)
                border.width: 1
                antialiasing: true
                Accessible.role: Accessible.Pane
                Accessible.name: "Room Plan panel"
                // Clicks and the wheel on the panel stay in the panel, not in the room under it.
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: "Room Plan"
                        color: "white"
                        font.family: "DejaVu Sans"
                        font.pixelSize: 15
                        font.bold: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item { Layout.fillWidth: true }
                    PlanSwitch {
                        id: unitsSwitch
                        objectName: "planUnits"
                        text: "Metres"
                        planChecked: planModel.metric
                        onToggledByUser: (on) => planModel.metric = on
                        Accessible.name: "Metres"
                    }
                    PlanButton {
                        objectName: "planClose"
                        text: "Close"
                        onClicked: panel.open = false
                        Accessible.name: "Close Plan"
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    // While a file is written or read (on a worker: the rest of the panel stays
                    // live), the file actions wait; the message below says what is going on.
                    PlanButton { text: "Save Plan…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.savePlan() }
                    PlanButton { text: "Open Plan…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.openPlan() }
                    PlanButton { text: "Export Mounting Sheet…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportSheet() }
                    PlanButton { text: "Export DXF…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportDxf() }
                    PlanButton { text: "Export SVG…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportSvg() }
                    PlanButton { text: "Export 3D model…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportModel() }
                }

                PlanNotice {
                    objectName: "planMessage"
                    Layout.fillWidth: true
                    message: planModel.message
                    isError: planModel.messageIsError
                }

                Flickable {
                    id: scroller
                    objectName: "planScroller"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: width
                    contentHeight: sections.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    ColumnLayout {
                        id: sections
                        width: scroller.width - 12
                        spacing: 12

                        PlanDrawings {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                            viewport: scroller
                        }
                        PlanInputs {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                        PlanChecks {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                        PlanBass {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                    }

                    // Brings an item of the scrolling area into sight, with a little room around it.
                    function reveal(item) {
                        const margin = 16;
                        const at = item.mapToItem(scroller.contentItem, 0, 0);
                        const top = at.y - margin;
                        const bottom = at.y + item.height + margin;
                        const maxY = Math.max(0, scroller.contentHeight - scroller.height);
                        if (top < scroller.contentY)
                            scroller.contentY = Math.max(0, top);
                        else if (bottom > scroller.contentY + scroller.height)
                            scroller.contentY = Math.min(maxY, bottom - scroller.height);
                    }
                }
            }

            // Follows the keyboard focus inside the panel: the focused control is scrolled into
            // sight, and a focus left on a control that goes away or hides moves to its neighbour.
            QtObject {
                id: focusKeeper
                property Item focused: null      // the last control with the focus
                property Item before: null       // the control before it in the Tab order
                property string focusedName: ""  // its objectName, to find it again if it is rebuilt

                function isInside(item, ancestor) {
                    for (let p = item; p; p = p.parent) {
                        if (p === ancestor)
                            return true;
                    }
                    return false;
                }
                // The control a focused item belongs to: a box's text field belongs to the box.
                function controlOf(item) {
                    for (let p = item; p && p !== body; p = p.parent) {
                        if (p.activeFocusOnTab)
                            return p;
                    }
                    return null;
                }
                function findNamed(item, name) {
                    if (!item || name.length === 0)
                        return null;
                    if (item.objectName === name && item.visible)
                        return item;
                    for (let i = 0; i < item.children.length; ++i) {
                        const found = findNamed(item.children[i], name);
                        if (found)
                            return found;
                    }
                    return null;
                }
                function restore() {
                    if (!panel.open)
                        return;
                    const current = panel.Window.activeFocusItem;
                    if (current && controlOf(current) && controlOf(current).visible)
                        return;
                    let target = findNamed(body, focusedName);
                    if (!target && before && before.visible && isInside(before, body))
                        target = before.nextItemInFocusChain(true);
                    if (!target || !isInside(target, body))
                        target = unitsSwitch;
                    target.forceActiveFocus(Qt.TabFocusReason);
                }
                function follow() {
                    const item = panel.Window.activeFocusItem;
                    if (!item || !isInside(item, body)) {
                        // Gone from the panel: to a control outside it, or to nothing while the
                        // panel is open because the control went away.
                        if (panel.open && focused && (!item || item === panel || item === content || item === body))
                            Qt.callLater(restore);
                        return;
                    }
                    const control = controlOf(item);
                    if (!control) {
                        // The scrolling area or the panel itself: the control that had it is gone.
                        Qt.callLater(restore);
                        return;
                    }
                    if (focused !== control) {
                        focused = control;
                        focusedName = control.objectName;
                        before = control.nextItemInFocusChain(false);
                    }
                    if (isInside(control, scroller.contentItem))
                        scroller.reveal(control);
                }
            }
            Connections {
                target: panel.Window.window
                function onActiveFocusItemChanged() { focusKeeper.follow() }
            }
            Connections {
                target: focusKeeper.focused
                function onVisibleChanged() {
                    if (focusKeeper.focused && !focusKeeper.focused.visible)
                        Qt.callLater(focusKeeper.restore);
                }
            }
        }
    }
}
