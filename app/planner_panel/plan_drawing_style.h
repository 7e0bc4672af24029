// SPDX-License-Identifier: GPL-3.0-or-later
//
// The colours and fonts of the panel's drawings: the printed mounting sheet's, so a drawing on
// screen and on paper read the same.
#pragma once

#include "planner/report.h"

#include <QColor>
#include <QFont>

namespace cinequill::drawing_style {

inline QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

// The printed sheet's palette.
inline const QColor kPaper = rgb(1, 1, 1);
inline const QColor kInk = rgb(0, 0, 0);
inline const QColor kWall = rgb(0.45, 0.45, 0.45);
inline const QColor kFaint = rgb(0.82, 0.82, 0.82);
inline const QColor kScreen = rgb(0.45, 0.45, 0.45);
inline const QColor kSeat = rgb(0.18, 0.42, 0.82);
inline const QColor kSpeaker = rgb(0.72, 0.10, 0.12);
inline const QColor kSubwoofer = rgb(0.30, 0.16, 0.45);
inline const QColor kAim = rgb(0.92, 0.62, 0.62);
inline const QColor kBeam = rgb(1.0, 0.93, 0.55);
inline const QColor kBeamEdge = rgb(0.80, 0.62, 0.0);
inline const QColor kReflection = rgb(0.95, 0.50, 0.05);
inline const QColor kClear = rgb(0.10, 0.55, 0.20);
inline const QColor kBlocked = rgb(0.85, 0.12, 0.12);

inline QColor modeColor(planner::ModeKind kind)
{
    switch (kind) {
    case planner::ModeKind::Axial: return kBlocked;
    case planner::ModeKind::Tangential: return kSeat;
    case planner::ModeKind::Oblique: return kClear;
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
