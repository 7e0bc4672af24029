// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaShortcutAction: the nine keyboard shortcut actions shared by every product of the
// suite, with the key that triggers each. Each product decides what an action does.
//
//   korvana::shortcutForKey("r") == KorvanaShortcutAction::resetCameraOrbit
//   korvana::rawValue(KorvanaShortcutAction::switchPreset1) == "switchPreset1"
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvana {

enum class KorvanaShortcutAction {
    togglePrimaryPhysics,
    resetCameraOrbit,
    exportViralReel,
    triggerVoiceDirector,
    toggleTurntable360,
    switchPreset1,
    switchPreset2,
    switchPreset3,
    switchPreset4,
};

struct KorvanaShortcutBinding {
    KorvanaShortcutAction action;
    std::string_view rawValue;
    std::string_view key;  // lower-case text the key press produces
};

inline constexpr std::array<KorvanaShortcutBinding, 9> kKorvanaShortcutBindings{{
    {KorvanaShortcutAction::togglePrimaryPhysics, "togglePrimaryPhysics", " "},
    {KorvanaShortcutAction::resetCameraOrbit, "resetCameraOrbit", "r"},
    {KorvanaShortcutAction::exportViralReel, "exportViralReel", "v"},
    {KorvanaShortcutAction::triggerVoiceDirector, "triggerVoiceDirector", "m"},
    {KorvanaShortcutAction::toggleTurntable360, "toggleTurntable360", "t"},
    {KorvanaShortcutAction::switchPreset1, "switchPreset1", "1"},
    {KorvanaShortcutAction::switchPreset2, "switchPreset2", "2"},
    {KorvanaShortcutAction::switchPreset3, "switchPreset3", "3"},
    {KorvanaShortcutAction::switchPreset4, "switchPreset4", "4"},
}};

std::string_view rawValue(KorvanaShortcutAction action);
std::optional<KorvanaShortcutAction> shortcutActionFromRawValue(std::string_view raw);
// The action whose key equals the (already lower-cased) key text exactly.
std::optional<KorvanaShortcutAction> shortcutForKey(std::string_view key);

}  // namespace korvana
