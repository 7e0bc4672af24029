// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_value_box_accessible.h"

#include "planner_panel/plan_value_box.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickWindow>

namespace cinequill {

namespace {

class PlanValueBoxAccessible : public QAccessibleObject,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface,
                               public QAccessibleActionInterface {
public:
    explicit PlanValueBoxAccessible(CinequillPlanValueBox* box) : QAccessibleObject(box) {}

    CinequillPlanValueBox* box() const { return static_cast<CinequillPlanValueBox*>(object()); }

    // QAccessibleInterface
    QWindow* window() const override { return box()->window(); }
    QAccessibleInterface* parent() const override
    {
        // As Qt Quick walks it: the nearest item with an accessible interface of its own, and
        // the window above the window's content item.
        QQuickWindow* window = box()->window();
        for (QQuickItem* item = box()->parentItem(); item; item = item->parentItem()) {
            if (window && item == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
                return iface;
        }
        return nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name: return box()->label();
        case QAccessible::Description: return box()->spokenText();
        case QAccessible::Value: return box()->text();
        default: return {};
        }
    }
    QAccessible::Role role() const override { return QAccessible::SpinBox; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QQuickWindow* window = box()->window();
        state.focusable = box()->isEnabled();
        state.focused = box()->hasActiveFocus();
        state.editable = true;
        state.disabled = !box()->isEnabled();
        const QRect shown = rect();
        if (!window || !window->isVisible() || !box()->isVisible() || shown.isEmpty())
            state.invisible = true;
        else if (!QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(shown))
            state.offscreen = true;
        return state;
    }
    QRect rect() const override
    {
        const QQuickWindow* window = box()->window();
        if (!window || !box()->isVisible())
            return {};
        const QPointF topLeft = box()->mapToScene(QPointF(0, 0));
        return QRect(window->mapToGlobal(topLeft.toPoint()), QSize(static_cast<int>(box()->width()), static_cast<int>(box()->height())));
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::ValueInterface: return static_cast<QAccessibleValueInterface*>(this);
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
        default: return nullptr;
        }
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override { return box()->value(); }
    void setCurrentValue(const QVariant& value) override { box()->setValue(value.toDouble()); }
    QVariant maximumValue() const override { return box()->maximumValue(); }
    QVariant minimumValue() const override { return box()->minimumValue(); }
    QVariant minimumStepSize() const override { return box()->stepSize(); }

    // QAccessibleTextInterface: the text the box shows, read only (typing goes to the box).
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            box()->stepBy(1);
        else if (name == decreaseAction())
            box()->stepBy(-1);
        else if (name == setFocusAction())
            box()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* planValueBoxFactory(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<CinequillPlanValueBox*>(object))
        return new PlanValueBoxAccessible(box);
    return nullptr;
}

}  // namespace

void installPlanValueBoxAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(planValueBoxFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace cinequill
