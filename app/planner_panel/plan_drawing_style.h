// SPDX-License-Identifier: GPL-3.0-or-later
//
// The colours and fonts of the panel's drawings: dark ink on paper, like the printed mounting
// sheet, so a drawing on screen and on paper read the same.
#pragma once

#include "planner/report.h"

#include <QColor>
#include <QFont>

namespace cinequill::drawing_style {

inline const QColor kPaper{0xf7, 0xf5, 0xef};
inline const QColor kInk{0x22, 0x24, 0x2a};
inline const QColor kWall{0x4a, 0x4d, 0x55};
inline const QColor kFaint{0x9a, 0x9c, 0xa3};
inline const QColor kScreen{0x1f, 0x6f, 0xd1};
inline const QColor kSeat{0x8b, 0x6f, 0x4e};
inline const QColor kClear{0x2e, 0x9e, 0x4f};
inline const QColor kBlocked{0xd6, 0x45, 0x41};
inline const QColor kBeam{0xf0, 0x9a, 0x1a};
inline const QColor kSpeaker{0x6a, 0x4f, 0xb3};
inline const QColor kReflection{0x0f, 0x9b, 0x9b};

inline QColor modeColor(planner::ModeKind kind)
{
    switch (kind) {
    case planner::ModeKind::Axial: return kBlocked;
    case planner::ModeKind::Tangential: return kBeam;
    case planner::ModeKind::Oblique: return kScreen;
    }
    return kInk;
}

inline QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    return font;
}

}  // namespace cinequill::drawing_style
