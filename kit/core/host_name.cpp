// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/host_name.h"

namespace korvana {

bool isPlainHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    std::string_view name = host;
    if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return false;
        unsigned number = 0;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + unsigned(c - '0');
        }
        // Port 0 cannot be connected to, and TCP ports end at 65535.
        if (number == 0 || number > 65535)
            return false;
        name = host.substr(0, colon);
    }
    if (name.empty() || name.front() == '.' || name.front() == '-' || name.back() == '.' || name.back() == '-')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return name.find("..") == std::string_view::npos;
}

}  // namespace korvana
