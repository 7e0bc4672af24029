// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/korvana_mac_input_router.h"

#include "core/text_case.h"

namespace korvana {

std::optional<KorvanaShortcutAction> KorvanaMacInputRouter::handleKeyDown(std::string_view key, bool isRepeat,
                                                                          double now)
{
    const std::string k = lowercased(key);
    if (isRepeat)
        return std::nullopt;
    auto last = m_lastTriggerTime.find(k);
    if (last != m_lastTriggerTime.end()) {
        // Strict: a press exactly debounceSeconds after the last accepted one goes through.
        if (m_debounceSeconds > now - last->second)
            return std::nullopt;
        last->second = now;
    } else {
        m_lastTriggerTime.emplace(k, now);
    }
    if (!m_activeKeys.contains(k))
        m_activeKeys.insert(k);
    return shortcutForKey(k);
}

void KorvanaMacInputRouter::handleKeyUp(std::string_view key)
{
    auto it = m_activeKeys.find(lowercased(key));
    if (it != m_activeKeys.end())
        m_activeKeys.erase(it);
}

void KorvanaMacInputRouter::flushOnFocusLoss()
{
    m_activeKeys.clear();
}

}  // namespace korvana
