// SPDX-License-Identifier: GPL-3.0-or-later
// The shader compiler warm-up compiles its shaders, also on a thread of its own while another
// thread compiles, as it runs beside the window's start-up.
#include "scene/shader_compiler_warmup.h"

#include <gtest/gtest.h>

#include <future>

namespace cinequill {
namespace {

TEST(ShaderCompilerWarmUp, CompilesOnAnyThreadAlongsideAnother)
{
    auto first = std::async(std::launch::async, warmUpShaderCompiler);
    auto second = std::async(std::launch::async, warmUpShaderCompiler);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(warmUpShaderCompiler());
}

}  // namespace
}  // namespace cinequill
