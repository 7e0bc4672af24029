// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbols/symbol_font_setup.h"

#include <fontconfig/fontconfig.h>

namespace korvana {

namespace {

// Only the icon font's web copies; any other web font stays visible.
constexpr char kRejectWebCopies[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <glob>*/material-design-icons-iconfont/*.woff</glob>
      <glob>*/material-design-icons-iconfont/*.woff2</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

}  // namespace

bool preferTrueTypeSymbolFont()
{
    // The system's configuration, as FcInit would load it, plus the rule above; it becomes the
    // process's configuration before anything reads the font list.
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return false;
    const auto* rules = reinterpret_cast<const FcChar8*>(kRejectWebCopies);
    if (!FcConfigParseAndLoadFromMemory(config, rules, FcTrue) || !FcConfigBuildFonts(config) ||
        !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return false;
    }
    // Setting it current took a reference of its own.
    FcConfigDestroy(config);
    return true;
}

}  // namespace korvana
