// SPDX-License-Identifier: GPL-3.0-or-later
//
// Whether a configured text is a plain host name ("name.example" or "name.example:8443": ASCII
// letters, digits, "-" and "." and an optional port from 1 to 65535), so that putting it between "https://"
// and a path can never change the URL's scheme, user, path or query.
//
//   korvana::isPlainHostName("hub.korvana.studio")   // true
//   korvana::isPlainHostName("evil.example/x?")      // false
#pragma once

#include <string_view>

namespace korvana {

bool isPlainHostName(std::string_view host);

}  // namespace korvana
