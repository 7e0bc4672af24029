// SPDX-License-Identifier: GPL-3.0-or-later
//
// The accessible interface of CinequillPlanValueBox: a spin box whose value, range and step
// are the box's own (in the unit it shows), whose text is the text it shows, and whose
// description is the value in words. Qt Quick's own interface for a spin box reads an integer
// "value" and no range, and offers no text at all.
//
//   installPlanValueBoxAccessibility();   // once; every box does it when it is made
#pragma once

namespace cinequill {

void installPlanValueBoxAccessibility();

}  // namespace cinequill
