// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/key_router.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <chrono>

namespace cinequill {

KeyRouter::KeyRouter(QObject* parent)
    : QObject(parent)
{
}

QString KeyRouter::handleKeyDown(const QString& text, bool isRepeat)
{
    using namespace std::chrono;
    return handleKeyDownAt(text, isRepeat, duration<double>(steady_clock::now().time_since_epoch()).count());
}

QString KeyRouter::handleKeyDownAt(const QString& text, bool isRepeat, double now)
{
    const std::optional<korvana::KorvanaShortcutAction> action =
        m_router.handleKeyDown(text.toStdString(), isRepeat, now);
    if (!action)
        return {};
    const std::string_view raw = korvana::rawValue(*action);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

void KeyRouter::setScope(QQuickItem* scope)
{
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    watchWindow(scope ? scope->window() : nullptr);
    if (scope)
        connect(scope, &QQuickItem::windowChanged, this, &KeyRouter::watchWindow);
    emit scopeChanged();
}

void KeyRouter::setExclude(QQuickItem* exclude)
{
    if (exclude == m_exclude)
        return;
    m_exclude = exclude;
    emit excludeChanged();
}

void KeyRouter::watchWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool KeyRouter::focusInScope() const
{
    // Sheets live in the window's overlay, outside the scope; the window's own content item,
    // above the scope, holds the focus between a sheet closing and the focus coming back.
    const QQuickItem* focus = m_window->activeFocusItem();
    // Typing into a field is text, not room shortcuts; and a panel of its own keeps its keys,
    // whichever of its parts has the focus (a box being rebuilt, the panel's scrolling area).
    if (focus && focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
        return false;
    if (focus && m_exclude && (focus == m_exclude || m_exclude->isAncestorOf(focus)))
        return false;
    return !focus || focus == m_scope || m_scope->isAncestorOf(focus) || focus->isAncestorOf(m_scope);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_scope || !focusInScope())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Bounces are judged by when the keys went down, not by when a busy event loop (the room
    // is drawn on it) got round to them. Window systems stamp presses in milliseconds of the
    // same monotonic clock as steady_clock; a press without a stamp takes the time now.
    const QString action = key->timestamp() != 0
        ? handleKeyDownAt(key->text(), key->isAutoRepeat(), static_cast<double>(key->timestamp()) / 1000.0)
        : handleKeyDown(key->text(), key->isAutoRepeat());
    if (!action.isEmpty()) {
        emit shortcut(action);
        return true;
    }
    // A bounced or held shortcut key is no shortcut, but it must not press the focused
    // control either: it goes on only when no control has the focus.
    const QQuickItem* focus = m_window->activeFocusItem();
    const bool controlFocused = focus && focus != m_scope && m_scope->isAncestorOf(focus);
    return controlFocused && korvana::shortcutForKey(key->text().toLower().toStdString()).has_value();
}

}  // namespace cinequill
