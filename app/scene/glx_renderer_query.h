// SPDX-License-Identifier: GPL-3.0-or-later
//
// The name of the OpenGL renderer an X display's screen would give its contexts, asked of the
// GLX driver without making a context (GLX_MESA_query_renderer). Loading the driver is what the
// window's first frame needs anyway; making, binding and dropping a context only to read
// GL_RENDERER is not.
#pragma once

#include <string>

namespace cinequill {

// The renderer's name for the display's default screen, as glGetString(GL_RENDERER) would give it, or an empty string when the
// display's GLX has no such query (then a context has to be made to know).
std::string glxQueryRendererName(void* xlibDisplay);

}  // namespace cinequill
