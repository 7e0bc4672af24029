// SPDX-License-Identifier: GPL-3.0-or-later
//
// KeyRouter: the main window's keyboard shortcut router for QML. It hands each key-down and
// key-repeat press, with the current time, to the suite's KorvanaMacInputRouter and answers
// with the raw value of the shortcut action to carry out, or an empty text when the press is
// not a shortcut and belongs to the system.
//
// Given a scope, it takes the presses of the scope's window itself, before the focused control
// sees them, as long as the keyboard focus is in the scope (not in a sheet): a shortcut is
// carried out through `shortcut` whichever control has the focus, and the shortcut keys never
// reach a control, so Space stays the blackout key while a button holds the focus. There the
// time of each press is the time its key went down.
//
// Keys typed while the focus is inside `exclude` (a panel of its own, like the Plan panel) are
// that item's: they are never shortcuts, whatever control in it has the focus.
//
//   KeyRouter { scope: root; exclude: planPanel; onShortcut: (action) => ... }
#pragma once

#include "input/korvana_mac_input_router.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace cinequill {

class KeyRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged FINAL)
    Q_PROPERTY(QQuickItem* exclude READ exclude WRITE setExclude NOTIFY excludeChanged FINAL)

public:
    explicit KeyRouter(QObject* parent = nullptr);

    // The time is taken from a monotonic clock: the debounce compares presses with each other,
    // so a wall-clock change must not hold a key back.
    Q_INVOKABLE QString handleKeyDown(const QString& text, bool isRepeat);
    QString handleKeyDownAt(const QString& text, bool isRepeat, double now);

    QQuickItem* scope() const { return m_scope; }
    void setScope(QQuickItem* scope);
    QQuickItem* exclude() const { return m_exclude; }
    void setExclude(QQuickItem* exclude);

signals:
    void scopeChanged();
    void excludeChanged();
    // A press that maps to an action, with the action's raw value.
    void shortcut(const QString& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    bool focusInScope() const;

    korvana::KorvanaMacInputRouter m_router;
    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_exclude;
    QPointer<QQuickWindow> m_window;
};

}  // namespace cinequill
