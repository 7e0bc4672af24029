// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/decimal_text_qml.h"

#include "core/decimal_text.h"

namespace cinequill {

QString DecimalText::fixed(double value, int decimals)
{
    // Converts the kit's std::string result, so QML shows the same digits the kit writes.
    return QString::fromStdString(korvana::fixedDecimal(value, decimals));
}

}  // namespace cinequill
