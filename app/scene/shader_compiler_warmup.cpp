// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/shader_compiler_warmup.h"

#include <QtShaderTools/private/qshaderbaker_p.h>

namespace cinequill {

namespace {

// Bakes one stage's GLSL source to SPIR-V alone and answers whether the result is valid; a source
// that fails to compile gives an invalid shader, hence false.
bool compiles(QShader::Stage stage, const char* source)
{
    QShaderBaker baker;
    baker.setGeneratedShaders({{QShader::SpirvShader, QShaderVersion(100)}});
    baker.setGeneratedShaderVariants({QShader::StandardShader});
    baker.setSourceString(QByteArray(source), stage);
    return baker.bake().isValid();
}

}  // namespace

bool warmUpShaderCompiler()
{
    const char* vertex = "#version 440\n"
                         "layout(location = 0) in vec3 position;\n"
                         "void main() { gl_Position = vec4(position, 1.0); }\n";
    const char* fragment = "#version 440\n"
                           "layout(location = 0) out vec4 colour;\n"
                           "void main() { colour = vec4(1.0); }\n";
    // Compiled into its own variable first, so both stages are always compiled; the fragment call
    // stays left of && and cannot be skipped.
    const bool vertexCompiled = compiles(QShader::VertexStage, vertex);
    return compiles(QShader::FragmentStage, fragment) && vertexCompiled;
}

}  // namespace cinequill
