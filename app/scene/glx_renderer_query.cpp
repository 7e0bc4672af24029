// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/glx_renderer_query.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace cinequill {

// Returns an empty string at the first step that fails: no display, a server without GLX, a screen
// whose extension list lacks GLX_MESA_query_renderer, or no driver entry point. Each check guards
// the call after it.
std::string glxQueryRendererName(void* xlibDisplay)
{
    auto* display = static_cast<Display*>(xlibDisplay);
    if (!display)
        return {};
    const int screen = DefaultScreen(display);
    int errorBase = 0;
    int eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase))
        return {};
    const char* extensions = glXQueryExtensionsString(display, screen);
    if (!extensions || !std::strstr(extensions, "GLX_MESA_query_renderer"))
        return {};
    auto query = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
    if (!query)
        return {};
    // Asks about renderer 0 of the default screen; a null answer also gives an empty string.
    const char* name = query(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA);
    return name ? std::string(name) : std::string();
}

}  // namespace cinequill
