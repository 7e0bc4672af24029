// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/key_value_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace korvana {

bool KorvanaKeyValueStore::update(std::string_view key, const Change& change)
{
    const std::optional<std::string> next = change(data(key));
    return next ? setData(key, *next) : remove(key);
}

std::filesystem::path korvanaDataDirectory()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "korvana";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    else
        home = "/tmp";
    return home / ".local" / "share" / "korvana";
}

}  // namespace korvana
