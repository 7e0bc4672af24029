// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/control_activation.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

namespace korvana {

namespace {

constexpr char kButtonClass[] = "QQuickAbstractButton";
constexpr char kAttachedClass[] = "QQuickAccessibleAttached";
// Marks a button whose accessible actions are being watched, and each of its accessibility
// objects whose actions are connected.
constexpr char kConnectedMark[] = "_korvanaActivationConnected";

bool isButton(const QObject* object)
{
    return object && object->inherits(kButtonClass);
}

bool isAttached(const QObject* object)
{
    return qstrcmp(object->metaObject()->className(), kAttachedClass) == 0;
}

// Receives the actions of one button's accessible objects and clicks the button.
//
// A button may get more than one QML "Accessible" attached object: a checkable control sets
// its accessibility properties while it is being built, when a screen reader is listening,
// and that first object is not the one QML keeps for it once the object is complete; the one
// the accessible interface asks for is made afterwards. So every attached object the button
// ever gets is connected, when it appears (at most one of them is ever asked for an action).
class AccessibleActionReceiver : public QObject {
    Q_OBJECT
public:
    explicit AccessibleActionReceiver(QObject* button)
        : QObject(button)
    {
        button->installEventFilter(this);
        connectAttached();
    }

public slots:
    void activate() { activateButton(parent()); }

    void connectAttached()
    {
        const QObjectList children = parent()->children();
        for (QObject* child : children) {
            if (!isAttached(child) || child->property(kConnectedMark).toBool())
                continue;
            child->setProperty(kConnectedMark, true);
            // A connected action signal is what Qt Quick calls instead of its own default,
            // which for a checkable control flips its check without telling anyone.
            connect(child, SIGNAL(pressAction()), this, SLOT(activate()));
            connect(child, SIGNAL(toggleAction()), this, SLOT(activate()));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new child is not yet of its own class when it is added: look once it is built.
        if (watched == parent() && event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, &AccessibleActionReceiver::connectAttached, Qt::QueuedConnection);
        return false;
    }
};

// The QML "Accessible" attached object of an item: a child of the item, made on first use.
QObject* accessibleAttached(QObject* item)
{
    const auto find = [item]() -> QObject* {
        for (QObject* child : item->children()) {
            if (isAttached(child))
                return child;
        }
        return nullptr;
    };
    if (QObject* attached = find())
        return attached;
    // Reading an attached property makes the attached object.
    if (QQmlContext* context = qmlContext(item))
        QQmlProperty(item, QStringLiteral("Accessible.role"), context).read();
    return find();
}

// Qt asks the installed factories for an object's accessible interface once, when a client
// first reaches it, before the object has been touched by any action. The factory makes no
// interface itself (Qt Quick's own follows); it only connects the button's actions.
QAccessibleInterface* connectButtonActions(const QString& /*className*/, QObject* object)
{
    if (!isButton(object) || object->property(kConnectedMark).toBool())
        return nullptr;
    object->setProperty(kConnectedMark, true);
    (void)accessibleAttached(object);  // makes one when the button has none yet
    new AccessibleActionReceiver(object);
    return nullptr;
}

// Return and Enter on the focused button click it; a held key clicks once.
class EnterKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isButton(watched))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!static_cast<QQuickItem*>(watched)->hasActiveFocus())
            return false;
        if (!key->isAutoRepeat())
            activateButton(watched);
        return true;
    }
};

}  // namespace

bool activateButton(QObject* button)
{
    if (!isButton(button))
        return false;
    const auto* item = static_cast<QQuickItem*>(button);
    if (!item->isEnabled() || !item->isVisible())
        return false;
    // As a pointer does: a checked button of an exclusive group stays checked, and toggled()
    // comes only when the state really changed, before clicked().
    if (button->property("checkable").toBool()) {
        const bool wasChecked = button->property("checked").toBool();
        if (!(wasChecked && button->property("autoExclusive").toBool())) {
            QMetaObject::invokeMethod(button, "toggle");
            if (button->property("checked").toBool() != wasChecked)
                QMetaObject::invokeMethod(button, "toggled");
        }
    }
    QMetaObject::invokeMethod(button, "clicked");
    return true;
}

void installControlActivation()
{
    static QPointer<QObject> installedOn;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installedOn == app)
        return;
    installedOn = app;
    QAccessible::installFactory(connectButtonActions);
    app->installEventFilter(new EnterKeyFilter(app));
}

}  // namespace korvana

#include "control_activation.moc"
