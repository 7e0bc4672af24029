// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/korvana_shortcut_action.h"

#include "core/raw_value_table.h"

namespace korvana {

std::string_view rawValue(KorvanaShortcutAction action)
{
    return kKorvanaShortcutBindings[static_cast<size_t>(action)].rawValue;
}

std::optional<KorvanaShortcutAction> shortcutActionFromRawValue(std::string_view raw)
{
    return caseForRawValue(kKorvanaShortcutBindings, raw, &KorvanaShortcutBinding::action);
}

std::optional<KorvanaShortcutAction> shortcutForKey(std::string_view key)
{
    for (const auto& b : kKorvanaShortcutBindings)
        if (b.key == key)
            return b.action;
    return std::nullopt;
}

}  // namespace korvana
