// Shader programs of effect passes and of the device's own stages. Every stage is framed the
// same way: the effect's parameters and samplers as uniforms, the vertex inputs by usage, the
// fragment outputs of up to four targets, and a closing step that turns positions from the
// game's clip space (depth 0..1, pixel centres on integers, rows top first) into
// OpenGL's, and applies the alpha test.
#include <regex>
#include <sstream>
#include <vector>

#include "platform/gfx/gl/OpenGlBackend.h"

namespace platform::gfx {
namespace {

// Vertex inputs and the attribute location of each; the device binds elements by usage.
const char* const vertexInputs[] = {
    "inPosition", "inBlendWeight", "inBlendIndices", "inNormal", "inColor0", "inColor1",
    "inTexCoord0", "inTexCoord1", "inTexCoord2", "inTexCoord3", "inTexCoord4", "inTexCoord5",
    "inTexCoord6", "inTexCoord7", "inPosition1", "inTangent",
};

// The version directive has to be the first thing in a shader, so this text opens both stages. A
// uniform declared in both stages is one uniform of the linked program, and a single location
// serves both.
const char* const commonPrelude =
    "#version 330 core\n"
    "uniform mat4 dxWorld;\n"
    "uniform mat4 dxView;\n"
    "uniform mat4 dxProjection;\n"
    "uniform int dxPretransformed;\n"
    "uniform vec2 dxViewport;\n"
    "uniform int dxAlphaFunc;\n"
    "uniform float dxAlphaRef;\n";

// Adding w over the viewport size moves the result by half a pixel after the division by w: at a
// width of 800 a pixel spans 2/800, and the shift is 1/800. Negating y puts the game's top row in
// OpenGL's row 0, and 2z - w stretches a depth of 0..w to -w..w.
const char* const vertexPrelude =
    "vec4 dxToGl(vec4 p) {\n"
    "    return vec4(p.x + p.w / dxViewport.x, -p.y + p.w / dxViewport.y, 2.0 * p.z - p.w, p.w);\n"
    "}\n";

// Pretransformed positions are in pixels and carry 1/w in their fourth component, with 0 read as w
// = 1. Pixel 0 of 800 becomes 0.5 / 800 * 2 - 1 = -0.99875, the centre of the first column.
// Multiplying by w undoes the coming division and keeps interpolation perspective-correct. This
// branch skips dxToGl because its rows already count from the top and the half pixel is already
// added.
const char* const builtinVertex =
    "out vec4 vColor;\n"
    "out vec2 vTexCoord0;\n"
    "void main() {\n"
    "    vColor = inColor0;\n"
    "    vTexCoord0 = inTexCoord0.xy;\n"
    "    if (dxPretransformed != 0) {\n"
    "        float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
    "        vec2 ndc = (inPosition.xy + 0.5) / dxViewport * 2.0 - 1.0;\n"
    "        gl_Position = vec4(ndc * w, (2.0 * inPosition.z - 1.0) * w, w);\n"
    "    } else {\n"
    "        gl_Position = dxToGl(vec4(inPosition.xyz, 1.0) * dxWorld * dxView * dxProjection);\n"
    "    }\n"
    "}\n";

// The pass's own main was renamed to dxUserMain by a define placed before it. The define has to go
// before the real main is declared here, or that one would be renamed too and call itself.
const char* const userVertexClosing =
    "#undef main\n"
    "void main() {\n"
    "    dxUserMain();\n"
    "    gl_Position = dxToGl(gl_Position);\n"
    "}\n";

// The location is the index of the draw buffer, which setTargets maps to the colour attachment of
// the same number, so outColor2 lands in the third target.
const char* const fragmentOutputs =
    "layout(location = 0) out vec4 outColor0;\n"
    "layout(location = 1) out vec4 outColor1;\n"
    "layout(location = 2) out vec4 outColor2;\n"
    "layout(location = 3) out vec4 outColor3;\n";

// Alpha is rounded to a whole number of 0..255 before comparing, so that equality with the
// reference is meaningful: 0.5 gives floor(128.0) = 128, which passes function 7 against 128 and
// fails function 5. Function 8 skips the test, and a value outside 2..8 fails every fragment. The
// alpha of the first output decides for all targets, since discard drops the whole fragment.
const char* const fragmentClosing =
    "#undef main\n"
    "void main() {\n"
    "    dxUserMain();\n"
    "    if (dxAlphaFunc != 8) {\n"
    "        float a = floor(clamp(outColor0.a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "        bool pass = dxAlphaFunc == 2 ? a < dxAlphaRef : dxAlphaFunc == 3 ? a == dxAlphaRef :\n"
    "                    dxAlphaFunc == 4 ? a <= dxAlphaRef : dxAlphaFunc == 5 ? a > dxAlphaRef :\n"
    "                    dxAlphaFunc == 6 ? a != dxAlphaRef : dxAlphaFunc == 7 ? a >= dxAlphaRef : false;\n"
    "        if (!pass) discard;\n"
    "    }\n"
    "}\n";

// The closing of a pass that turns the alpha test off: nothing is ever discarded by it.
const char* const untestedFragmentClosing =
    "#undef main\n"
    "void main() { dxUserMain(); }\n";

// Whether a pass's own states turn the alpha test off, so that no draw of it can need one.
bool turnsAlphaTestOff(const EffectPassDesc& pass) {
    // The first setting of this state decides and later ones are not looked at.
    for (const StateSetting& state : pass.renderStates)
        if (state.first == RsAlphaTestEnable) return state.second == 0;
    // A pass that does not mention the state keeps the tested closing, as the state may then be on
    // from elsewhere.
    return false;
}

// The two inputs must match the outputs of builtinVertex by name and type. With dxUseTexture at 0
// the vertex colour passes through unchanged.
const char* const fixedFragment =
    "in vec4 vColor;\n"
    "in vec2 vTexCoord0;\n"
    "uniform sampler2D dxTexture0;\n"
    "uniform int dxUseTexture;\n"
    "void main() {\n"
    "    outColor0 = vColor;\n"
    "    if (dxUseTexture != 0) outColor0 *= texture(dxTexture0, vTexCoord0);\n"
    "}\n";

// An empty result means that the parameter gets no plain uniform; effectUniforms skips it.
// Textures reach a shader through the sampler declarations instead.
std::string glslType(ParameterType type) {
    switch (type) {
    case ParameterType::Float: return "float";
    case ParameterType::Float2: return "vec2";
    case ParameterType::Float3: return "vec3";
    case ParameterType::Float4: return "vec4";
    case ParameterType::Float4x4: return "mat4";
    case ParameterType::Int: return "int";
    case ParameterType::Bool: return "bool";
    case ParameterType::Texture: return "";
    }
    return "";
}

// An array size of 0 stands for a plain value, so a Float4 named c gives "uniform vec4 c;" and
// with size 3 "uniform vec4 c[3];". The text goes into both stages of a pass, which keeps the
// declarations identical, as linking requires.
std::string effectUniforms(const EffectDescription& effect) {
    std::ostringstream s;
    for (const EffectParameterDesc& p : effect.parameters) {
        std::string type = glslType(p.type);
        if (type.empty()) continue;
        s << "uniform " << type << " " << p.name;
        if (p.arraySize) s << "[" << p.arraySize << "]";
        s << ";\n";
    }
    for (const EffectSamplerDesc& sampler : effect.samplers)
        s << "uniform " << (sampler.cube ? "samplerCube " : "sampler2D ") << sampler.name << ";\n";
    return s.str();
}

// Every input can be a vec4 whatever the vertex buffer holds, because OpenGL fills absent
// components from (0, 0, 0, 1).
std::string vertexInputDeclarations() {
    std::string s;
    for (const char* name : vertexInputs) s += std::string("in vec4 ") + name + ";\n";
    return s;
}

// The directive numbers the next line as it is in the effect's file, which is what lets mapLog
// report usable positions. The newline at the end makes sure that a directive appended afterwards
// starts on a line of its own.
std::string codeAt(const ShaderCode& code) {
    return "#line " + std::to_string(code.line) + "\n" + code.text + "\n";
}

// Rewrites the compiler's "0:12(5): error: ..." (or "0(12) : error ...") as "file(12): error: ...".
std::string mapLog(const char* log, const std::string& fileName) {
    std::string out;
    std::istringstream lines(log);
    std::string line;
    static const std::regex mesa(R"(^\s*\d+:(\d+)\(\d+\):\s*(.*)$)");
    static const std::regex other(R"(^\s*(?:ERROR:\s*)?\d+[:(](\d+)\)?\s*:?\s*(.*)$)");
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::smatch match;
        // The order of the two patterns matters: the second would also accept "0:12(5): error: x",
        // but would leave "(5): error: x" as the message. A line neither matches is kept whole
        // behind the file name.
        if (std::regex_match(line, match, mesa) || std::regex_match(line, match, other))
            out += fileName + "(" + match[1].str() + "): " + match[2].str() + "\n";
        else
            out += fileName + ": " + line + "\n";
    }
    return out;
}

GLuint compile(GLenum stage, const std::string& source, const std::string& fileName, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zero byte ends the text even when the driver reports a log length of 0.
        std::vector<char> text_(static_cast<size_t>(length) + 1, 0);
        glGetShaderInfoLog(shader, length, nullptr, text_.data());
        log += mapLog(text_.data(), fileName);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Links a vertex and a fragment stage; 0 on failure, with the messages appended to `log`.
GLuint link(const std::string& vertexSource, const std::string& fragmentSource, const std::string& fileName,
            std::string& log) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, fileName, log);
    // Both stages are compiled before either result is checked, so one attempt logs the errors of
    // both.
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, fileName, log);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    // Bindings take effect at the next link, so they must precede it. The index in vertexInputs is
    // the location, for example 3 for inNormal and 6 for inTexCoord0; the 16 names just fit the
    // minimum number of attributes OpenGL guarantees.
    for (GLuint i = 0; i < sizeof vertexInputs / sizeof *vertexInputs; ++i) glBindAttribLocation(id, i, vertexInputs[i]);
    glLinkProgram(id);
    // An attached shader is merely marked for deletion and goes with the program, so this covers
    // success and failure alike.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length) + 1, 0);
        glGetProgramInfoLog(id, length, nullptr, text.data());
        log += fileName + ": link error: " + text.data() + "\n";
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

// The sources of an effect pass's stages.
void passSources(const EffectDescription& effect, const EffectPassDesc& pass, std::string& vertex,
                 std::string& fragment) {
    std::string uniforms = effectUniforms(effect);
    std::string shared;
    for (const ShaderCode& code : effect.shared) shared += codeAt(code);
    vertex = std::string(commonPrelude) + uniforms + vertexInputDeclarations() + vertexPrelude;
    fragment = std::string(commonPrelude) + uniforms + fragmentOutputs;
    // Without a vertex shader the pass uses the built-in one, and its two outputs are declared
    // here for the fragment code to read. A pass with its own vertex shader has to declare
    // matching inputs itself.
    if (pass.vertex.text.empty()) {
        vertex += builtinVertex;
        fragment += "in vec4 vColor;\nin vec2 vTexCoord0;\n";
    } else {
        // The define comes after the shared code, so it renames main in the pass's own text.
        vertex += shared + "#define main dxUserMain\n" + codeAt(pass.vertex) + userVertexClosing;
    }
    fragment += shared + "#define main dxUserMain\n" + codeAt(pass.fragment) +
                (turnsAlphaTestOff(pass) ? untestedFragmentClosing : fragmentClosing);
}

// Entry u is looked up as DeviceUniform u, so the order here has to be that of the enumeration.
const char* const deviceUniformNames[int(DeviceUniform::Count)] = {
    "dxWorld", "dxView", "dxProjection", "dxPretransformed", "dxViewport", "dxAlphaFunc", "dxAlphaRef", "dxUseTexture",
};

}  // namespace

ProgramId OpenGlBackend::createProgram(const EffectDescription* effect, const EffectPassDesc* pass,
                                       const std::string& fileName, std::string& log) {
    std::string vertex, fragment;
    if (effect && pass) {
        passSources(*effect, *pass, vertex, fragment);
    } else {
        vertex = std::string(commonPrelude) + vertexInputDeclarations() + vertexPrelude + builtinVertex;
        fragment = std::string(commonPrelude) + fragmentOutputs + "#define main dxUserMain\n" + fixedFragment +
                   fragmentClosing;
    }
    GLuint id = link(vertex, fragment, fileName, log);
    if (!id) return 0;
    GlProgram program;
    program.id = id;
    for (int u = 0; u < int(DeviceUniform::Count); ++u) program.device[u] = glGetUniformLocation(id, deviceUniformNames[u]);
    // glUniform1i acts on the current program, so the new one must be in use before its samplers
    // are given their units.
    useProgramNow(id);
    if (effect) {
        for (size_t unit = 0; unit < effect->samplers.size(); ++unit) {
            GLint location = glGetUniformLocation(id, effect->samplers[unit].name.c_str());
            // A sampler the linker dropped has no location and leaves its bit clear. Samplers 0
            // and 2 in use give the mask 5, and the checks before a draw then look at those two
            // units alone.
            if (location < 0) continue;
            glUniform1i(location, static_cast<GLint>(unit));
            program.sampledUnits |= 1u << unit;
        }
    } else {
        glUniform1i(glGetUniformLocation(id, "dxTexture0"), 0);
        program.sampledUnits = 1;
    }
    // useProgramNow changed the program without touching this mask, which has to describe the
    // program in use.
    boundSampledUnits_ = program.sampledUnits;
    // An id is the slot number plus one, which leaves 0 to mean failure. Slots emptied by
    // destroyProgram are taken first.
    for (size_t slot = 0; slot < programs_.size(); ++slot)
        if (!programs_[slot].id) {
            programs_[slot] = program;
            return ProgramId(slot + 1);
        }
    programs_.push_back(program);
    return ProgramId(programs_.size());
}

void OpenGlBackend::destroyProgram(ProgramId program) {
    if (!program || program > programs_.size()) return;
    GlProgram& slot = programs_[program - 1];
    // OpenGL may give the same name to a later program; were it still remembered as bound,
    // useProgramNow would skip binding the new one.
    if (boundProgram_ == slot.id) {
        boundProgram_ = 0;
        boundSampledUnits_ = 0;
    }
    glDeleteProgram(slot.id);
    // The slot is emptied rather than erased, so the ids of the programs behind it stay valid.
    slot = GlProgram{};
}

int OpenGlBackend::uniformLocation(ProgramId program, const char* name) const {
    if (!program || program > programs_.size() || !name) return -1;
    return glGetUniformLocation(programs_[program - 1].id, name);
}

int OpenGlBackend::deviceUniformLocation(ProgramId program, DeviceUniform uniform) const {
    if (!program || program > programs_.size()) return -1;
    return programs_[program - 1].device[int(uniform)];
}

void OpenGlBackend::useProgramNow(GLuint id) {
    if (boundProgram_ == id) return;
    glUseProgram(id);
    boundProgram_ = id;
}

void OpenGlBackend::useProgram(ProgramId program) {
    if (!program || program > programs_.size()) return;
    const GlProgram& chosen = programs_[program - 1];
    useProgramNow(chosen.id);
    boundSampledUnits_ = chosen.sampledUnits;
}

// The count is in array elements, not floats: three Float4 values read twelve floats. A negative
// location, which a uniform dropped by the linker has, is ignored. Matrices arrive by rows and are
// transposed on upload.
void OpenGlBackend::setUniform(ProgramId program, int location, ParameterType type, int count, const float* data) {
    if (location < 0 || count <= 0) return;
    useProgram(program);
    switch (type) {
    case ParameterType::Float: glUniform1fv(location, count, data); break;
    case ParameterType::Float2: glUniform2fv(location, count, data); break;
    case ParameterType::Float3: glUniform3fv(location, count, data); break;
    case ParameterType::Float4: glUniform4fv(location, count, data); break;
    case ParameterType::Float4x4: glUniformMatrix4fv(location, count, GL_TRUE, data); break;
    case ParameterType::Int:
    case ParameterType::Bool: {
        GLint values[64];
        // Integers come as floats and are converted in batches of 64, truncating towards zero. A
        // count of 100 sends 64 values at the location and 36 at the location plus 64, which
        // relies on array elements having consecutive locations.
        for (int start = 0; start < count; start += 64) {
            int n = count - start < 64 ? count - start : 64;
            for (int i = 0; i < n; ++i) values[i] = static_cast<GLint>(data[start + i]);
            glUniform1iv(location + start, n, values);
        }
        break;
    }
    case ParameterType::Texture: break;
    }
}

void OpenGlBackend::setIntUniform(ProgramId program, int location, int value) {
    if (location < 0) return;
    useProgram(program);
    glUniform1i(location, value);
}

void OpenGlBackend::setVectorUniform(ProgramId program, int location, const float* values, int components) {
    if (location < 0) return;
    useProgram(program);
    switch (components) {
    case 1: glUniform1fv(location, 1, values); break;
    case 2: glUniform2fv(location, 1, values); break;
    case 3: glUniform3fv(location, 1, values); break;
    default: glUniform4fv(location, 1, values); break;
    }
}

// The transposing upload goes with the vertex code's vector-times-matrix order: together they
// apply the matrix to a row vector.
void OpenGlBackend::setMatrixUniform(ProgramId program, int location, const float* rowMajor) {
    if (location < 0) return;
    useProgram(program);
    glUniformMatrix4fv(location, 1, GL_TRUE, rowMajor);
}

}  // namespace platform::gfx
