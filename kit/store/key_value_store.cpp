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

KorvanaKeyValueStore::BoundedData KorvanaKeyValueStore::dataAtMost(std::string_view key, std::uint64_t maxBytes) const
{
    BoundedData result;
    std::optional<std::string> bytes = data(key);
    if (!bytes)
        return result;
    result.size = bytes->size();
    if (bytes->size() > maxBytes) {
        result.found = BoundedData::Found::tooLarge;
    } else {
        result.found = BoundedData::Found::bytes;
        result.bytes = std::move(*bytes);
    }
    return result;
}

bool KorvanaKeyValueStore::moveData(std::string_view from, std::string_view to)
{
    const std::optional<std::string> bytes = data(from);
    return bytes && setData(to, *bytes) && remove(from);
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
