// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_case.h"

#include <QString>

namespace korvana {

std::string lowercased(std::string_view utf8)
{
    // Plain ASCII is by far the common case (single key presses, voice phrases): map it here
    // without a round trip through UTF-16.
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return text.toLower().toStdString();
}

}  // namespace korvana
