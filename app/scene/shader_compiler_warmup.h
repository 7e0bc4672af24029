// SPDX-License-Identifier: GPL-3.0-or-later
//
// Qt Quick 3D turns the room's materials into shaders on the render thread, before the first
// frame, through Qt's shader compiler (glslang inside Qt Shader Tools). The compiler's first
// use in a process sets up its built-in symbol tables, which takes far longer than compiling
// every material of the room after it. Compiling one small shader on another thread while the
// window is still being built does that set-up there instead.
//
//   auto warm = std::async(std::launch::async, cinequill::warmUpShaderCompiler);
//   ...  // build the window
//   warm.wait();  // before it is shown
#pragma once

namespace cinequill {

// Compiles a minimal GLSL 4.40 vertex and fragment shader to SPIR-V, as Qt Quick 3D's own
// shaders are compiled; returns whether both compiled. Safe on any thread.
bool warmUpShaderCompiler();

}  // namespace cinequill
