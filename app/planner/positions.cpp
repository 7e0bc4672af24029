// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/positions.h"

namespace cinequill::planner {

std::vector<MountingPosition> mountingPositions(const Plan&)
{
    return {};  // STUB
}

std::string formatLength(double, LengthUnit)
{
    return {};  // STUB
}

std::string formatAngle(double)
{
    return {};  // STUB
}

std::string mountingPositionsCsv(const Plan&, LengthUnit)
{
    return {};  // STUB
}

}  // namespace cinequill::planner
