#pragma once
// The shader programs of effect passes, as the effect sees them: built, asked for uniform
// locations, fed values. Their OpenGL side is in GlProgram.cpp.
#include <string>

#include "platform/gfx/EffectFile.h"

namespace platform::gfx {

class Device;
class ShaderProgram;

// Null on failure, with compiler messages as "file(line): error: ..." appended to `log`.
ShaderProgram* buildPassProgram(const EffectDescription& effect, const EffectPassDesc& pass,
                                const std::string& fileName, std::string& log);
void destroyProgram(ShaderProgram* program);
// -1 when the program does not use the uniform.
int programUniform(const ShaderProgram* program, const std::string& name);
void programUpload(Device* device, ShaderProgram* program, int location, ParameterType type, int count,
                   const float* values);

}  // namespace platform::gfx
