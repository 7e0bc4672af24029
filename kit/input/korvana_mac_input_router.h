// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaMacInputRouter: turns single key presses into suite shortcut actions. Key repeats are
// dropped and each key is debounced on its own; the caller supplies the clock.
//
//   korvana::KorvanaMacInputRouter router;
//   router.handleKeyDown("R", /*isRepeat=*/false, 10.0);   // -> resetCameraOrbit
//   router.handleKeyDown("r", false, 10.1);                // -> nullopt (within 0.14 s)
#pragma once

#include "input/korvana_shortcut_action.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace korvana {

class KorvanaMacInputRouter {
public:
    KorvanaMacInputRouter() = default;

    std::optional<KorvanaShortcutAction> handleKeyDown(std::string_view key, bool isRepeat, double now);
    void handleKeyUp(std::string_view key);
    void flushOnFocusLoss();

    const std::set<std::string>& activeKeys() const { return m_activeKeys; }
    double debounceSeconds() const { return m_debounceSeconds; }
    void setDebounceSeconds(double seconds) { m_debounceSeconds = seconds; }

private:
    std::set<std::string> m_activeKeys;
    // Grows by one entry per distinct key text and is never pruned; std::less<> lets the hot
    // path look a key up without building a string.
    std::map<std::string, double, std::less<>> m_lastTriggerTime;
    double m_debounceSeconds = 0.14;
};

}  // namespace korvana
