/*
 * Parses effect source into a description by recursive descent. The first word of a declaration
 * picks the method that reads it to its closing symbol and adds the finished result to the output.
 * The methods share one position and line count and fetch tokens on demand, so the order of their
 * calls is the grammar; GLSL bodies bypass the tokens and are cut out as raw text. The first error
 * stops the parse, each method passing false up to its caller, with the file and line in the
 * message.
 */
#include "platform/gfx/EffectFile.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/gfx/RenderStates.h"

namespace platform::gfx {

int parameterTypeFloats(ParameterType type) {
    switch (type) {
    case ParameterType::Float2: return 2;
    case ParameterType::Float3: return 3;
    case ParameterType::Float4: return 4;
    case ParameterType::Float4x4: return 16;
    // Covers float, int, bool and texture, so a texture also takes up one value in the counts made
    // while parsing.
    default: return 1;
    }
}

// There is no default label, so a compiler can warn when a new type has no name here; the question
// mark is for a value outside the enum.
const char* parameterTypeName(ParameterType type) {
    switch (type) {
    case ParameterType::Float: return "float";
    case ParameterType::Float2: return "float2";
    case ParameterType::Float3: return "float3";
    case ParameterType::Float4: return "float4";
    case ParameterType::Float4x4: return "float4x4";
    case ParameterType::Int: return "int";
    case ParameterType::Bool: return "bool";
    case ParameterType::Texture: return "texture";
    }
    return "?";
}

namespace {

// Says which words a state accepts, since one word can mean different things: None is both a cull
// mode and a filter, Point both a fill mode and a filter. Number has no words in the value table,
// so such states take numerals only.
enum class ValueKind { Bool, Number, Cmp, Blend, BlendOp, Cull, Fill, Address, Filter };

struct StateName {
    const char* name;
    int id;
    ValueKind kind;
};

// Names are matched without regard to case, and a state that is not listed stops the parse. A new
// entry needs the right kind, or its words will not be found.
const StateName renderStateNames[] = {
    {"ZEnable", RsZEnable, ValueKind::Bool},
    {"ZWriteEnable", RsZWriteEnable, ValueKind::Bool},
    {"ZFunc", RsZFunc, ValueKind::Cmp},
    {"FillMode", RsFillMode, ValueKind::Fill},
    {"CullMode", RsCullMode, ValueKind::Cull},
    {"AlphaTestEnable", RsAlphaTestEnable, ValueKind::Bool},
    {"AlphaRef", RsAlphaRef, ValueKind::Number},
    {"AlphaFunc", RsAlphaFunc, ValueKind::Cmp},
    {"AlphaBlendEnable", RsAlphaBlendEnable, ValueKind::Bool},
    {"SrcBlend", RsSrcBlend, ValueKind::Blend},
    {"DestBlend", RsDestBlend, ValueKind::Blend},
    {"BlendOp", RsBlendOp, ValueKind::BlendOp},
    {"SeparateAlphaBlendEnable", RsSeparateAlphaBlendEnable, ValueKind::Bool},
    {"SrcBlendAlpha", RsSrcBlendAlpha, ValueKind::Blend},
    {"DestBlendAlpha", RsDestBlendAlpha, ValueKind::Blend},
    {"BlendOpAlpha", RsBlendOpAlpha, ValueKind::BlendOp},
    {"ColorWriteEnable", RsColorWriteEnable, ValueKind::Number},
    {"Lighting", RsLighting, ValueKind::Bool},
};

// States the device keeps but does not apply (it has no stencil operations and no scissor
// rectangle): an effect that sets them is refused rather than drawn as if it had not.
const char* const unappliedStates[] = {"StencilEnable", "ScissorTestEnable"};

// Texture is missing here because the sampler method handles it before it looks at this table.
const StateName samplerStateNames[] = {
    {"AddressU", SampAddressU, ValueKind::Address},
    {"AddressV", SampAddressV, ValueKind::Address},
    {"AddressW", SampAddressW, ValueKind::Address},
    {"BorderColor", SampBorderColor, ValueKind::Number},
    {"MagFilter", SampMagFilter, ValueKind::Filter},
    {"MinFilter", SampMinFilter, ValueKind::Filter},
    {"MipFilter", SampMipFilter, ValueKind::Filter},
    {"MaxAnisotropy", SampMaxAnisotropy, ValueKind::Number},
    {"MaxMipLevel", SampMaxMipLevel, ValueKind::Number},
};

struct ValueName {
    ValueKind kind;
    const char* name;
    uint32_t value;
};

const ValueName valueNames[] = {
    {ValueKind::Bool, "true", 1}, {ValueKind::Bool, "false", 0},
    {ValueKind::Cmp, "Never", CmpNever}, {ValueKind::Cmp, "Less", CmpLess},
    {ValueKind::Cmp, "Equal", CmpEqual}, {ValueKind::Cmp, "LessEqual", CmpLessEqual},
    {ValueKind::Cmp, "Greater", CmpGreater}, {ValueKind::Cmp, "NotEqual", CmpNotEqual},
    {ValueKind::Cmp, "GreaterEqual", CmpGreaterEqual}, {ValueKind::Cmp, "Always", CmpAlways},
    {ValueKind::Blend, "Zero", BlendZero}, {ValueKind::Blend, "One", BlendOne},
    {ValueKind::Blend, "SrcColor", BlendSrcColor}, {ValueKind::Blend, "InvSrcColor", BlendInvSrcColor},
    {ValueKind::Blend, "SrcAlpha", BlendSrcAlpha}, {ValueKind::Blend, "InvSrcAlpha", BlendInvSrcAlpha},
    {ValueKind::Blend, "DestAlpha", BlendDestAlpha}, {ValueKind::Blend, "InvDestAlpha", BlendInvDestAlpha},
    {ValueKind::Blend, "DestColor", BlendDestColor}, {ValueKind::Blend, "InvDestColor", BlendInvDestColor},
    {ValueKind::Blend, "SrcAlphaSat", BlendSrcAlphaSat},
    {ValueKind::BlendOp, "Add", BlendOpAdd}, {ValueKind::BlendOp, "Subtract", BlendOpSubtract},
    {ValueKind::BlendOp, "RevSubtract", BlendOpRevSubtract}, {ValueKind::BlendOp, "Min", BlendOpMin},
    {ValueKind::BlendOp, "Max", BlendOpMax},
    {ValueKind::Cull, "None", CullNone}, {ValueKind::Cull, "CW", CullClockwise}, {ValueKind::Cull, "CCW", CullCounterClockwise},
    {ValueKind::Fill, "Point", FillPoint}, {ValueKind::Fill, "Wireframe", FillWireframe},
    {ValueKind::Fill, "Solid", FillSolid},
    {ValueKind::Address, "Wrap", AddressWrap}, {ValueKind::Address, "Mirror", AddressMirror},
    {ValueKind::Address, "Clamp", AddressClamp}, {ValueKind::Address, "Border", AddressBorder},
    {ValueKind::Address, "MirrorOnce", AddressMirrorOnce},
    {ValueKind::Filter, "None", FilterNone}, {ValueKind::Filter, "Point", FilterPoint},
    {ValueKind::Filter, "Linear", FilterLinear}, {ValueKind::Filter, "Anisotropic", FilterAnisotropic},
};

// Used for state names and their values; keywords, types and parameter names are compared exactly.
// The casts are needed because tolower is undefined for negative chars.
bool sameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A symbol is a single character. At the end of the source the kind is End and the text is empty,
// which matches no expected symbol or word, so loops that wait for a closing brace stop with an
// error.
struct Token {
    enum Kind { End, Identifier, Number, Symbol } kind = End;
    std::string text;
    int line = 0;
};

class Parser {
public:
    Parser(const std::string& source, const std::string& fileName) : src(source), file(fileName) {}

    bool run(EffectDescription& out) {
        while (true) {
            Token t = next();
            // The end of the source is accepted only here, between declarations.
            if (t.kind == Token::End) return true;
            if (t.kind != Token::Identifier) return error(t.line, "expected a declaration, found '" + t.text + "'");
            if (t.text == "technique") {
                if (!technique(out, t.line)) return false;
            } else if (t.text == "sampler2D" || t.text == "samplerCube" || t.text == "sampler") {
                if (!sampler(out, t.text == "samplerCube", t.line)) return false;
            } else if (t.text == "glsl") {
                ShaderCode code;
                if (!codeBlock(code)) return false;
                out.shared.push_back(code);
            } else {
                // Any other word is taken for a type, so a misspelt keyword is reported as an
                // unknown type.
                if (!parameter(out, t)) return false;
            }
        }
    }

    std::string errors;

private:
    static constexpr size_t maxParameterValues = 65536;

    // Held by reference, so the source text must outlive the parser.
    const std::string& src;
    std::string file;
    size_t pos = 0;
    int line = 1;
    size_t valueCount = 0;  // of all parameters so far

    // Returns false so that callers can report and fail in one statement.
    bool error(int at, const std::string& text) {
        std::ostringstream s;
        s << file << "(" << at << "): error: " << text << "\n";
        errors += s.str();
        return false;
    }

    void skipSpace() {
        while (pos < src.size()) {
            char c = src[pos];
            if (c == '\n') { ++line; ++pos; }
            else if (std::isspace(static_cast<unsigned char>(c))) ++pos;
            else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '/') {
                while (pos < src.size() && src[pos] != '\n') ++pos;
            } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '*') {
                // Newlines inside the comment are counted to keep later line numbers right. A line
                // comment, by contrast, stops before its newline and leaves the counting to the
                // loop.
                pos += 2;
                while (pos + 1 < src.size() && !(src[pos] == '*' && src[pos + 1] == '/')) {
                    if (src[pos] == '\n') ++line;
                    ++pos;
                }
                // Steps over the closing pair. In an unterminated comment the scan stops at the
                // last character, where two more would pass the end, so the position is held at
                // the end and the rest of the source counts as comment.
                pos = pos + 2 <= src.size() ? pos + 2 : src.size();
            } else break;
        }
    }

    Token next() {
        skipSpace();
        Token t;
        t.line = line;
        if (pos >= src.size()) return t;
        char c = src[pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos;
            while (pos < src.size() && (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '_')) ++pos;
            t.kind = Token::Identifier;
            t.text = src.substr(start, pos - start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            // Takes letters and digits together, so 0x1F and 1.5f are single tokens, and leaves it
            // to number() to reject text such as 12abc. A sign inside is taken only after an e:
            // 1e-3 is one token, but 1-3 splits into 1 and -3.
            size_t start = pos++;
            while (pos < src.size() && (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '.' ||
                                        ((src[pos] == '-' || src[pos] == '+') && (src[pos - 1] == 'e' || src[pos - 1] == 'E'))))
                ++pos;
            t.kind = Token::Number;
            t.text = src.substr(start, pos - start);
        } else {
            t.kind = Token::Symbol;
            t.text = std::string(1, c);
            ++pos;
        }
        return t;
    }

    Token peek() {
        // Position and line are all that next() changes, so putting both back undoes the read.
        size_t savedPos = pos;
        int savedLine = line;
        Token t = next();
        pos = savedPos;
        line = savedLine;
        return t;
    }

    bool expect(const char* symbol) {
        Token t = next();
        if (t.text != symbol) return error(t.line, std::string("expected '") + symbol + "', found '" + t.text + "'");
        return true;
    }

    bool number(const Token& t, double& value) {
        if (t.kind != Token::Number) return false;
        char* end = nullptr;
        value = std::strtod(t.text.c_str(), &end);
        // Allows the float suffix: for 0.5f, strtod stops at the f and the text must end right
        // after it.
        if (end && *end == 'f') ++end;
        if (end && *end == '\0') return true;
        // strtod reads 0xFF itself where the C library knows hexadecimal; where it stops at the x
        // instead, the text is read again in base 16.
        if (t.text.size() > 2 && (t.text[1] == 'x' || t.text[1] == 'X')) {
            value = double(std::strtoul(t.text.c_str(), &end, 16));
            return end && *end == '\0';
        }
        return false;
    }

    // A raw block of GLSL after its opening brace, up to the matching brace.
    bool codeBlock(ShaderCode& code) {
        if (!expect("{")) return false;
        // The line of the opening brace, where the block's text begins; the position now stands
        // just behind that brace.
        code.line = line;
        size_t start = pos;
        int depth = 1;
        while (pos < src.size()) {
            char c = src[pos];
            if (c == '\n') ++line;
            // Comments stay in the block's text but are stepped over here, so that a brace inside
            // one does not upset the depth.
            if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '/') {
                while (pos < src.size() && src[pos] != '\n') ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '*') {
                pos += 2;
                while (pos + 1 < src.size() && !(src[pos] == '*' && src[pos + 1] == '/')) {
                    if (src[pos] == '\n') ++line;
                    ++pos;
                }
                pos += 2;
                continue;
            }
            if (c == '{') ++depth;
            // The depth falls only on a closing brace. For { if (a) { b; } } it runs 1, 2, 1, 0,
            // and the text is cut before the last brace.
            if (c == '}' && --depth == 0) {
                code.text = src.substr(start, pos - start);
                ++pos;
                return true;
            }
            ++pos;
        }
        // Reported at the opening brace, since the scan itself has run to the end of the source.
        return error(code.line, "unterminated code block");
    }

    bool stateValue(const Token& t, ValueKind kind, uint32_t& value) {
        double number_;
        // A number is accepted for every kind of state, also for those that have words.
        if (number(t, number_)) {
            // A state is a 32-bit word: negative values wrap as the platform's do; anything
            // outside the word (or not a number at all) is no state value.
            if (!(number_ >= -2147483648.0 && number_ <= 4294967295.0))
                return error(t.line, "state value '" + t.text + "' out of range");
            // Goes through a signed 64-bit value because converting a negative double straight to
            // unsigned is undefined. So -1 becomes 4294967295, and 2.9 becomes 2.
            value = static_cast<uint32_t>(static_cast<int64_t>(number_));
            return true;
        }
        if (t.kind == Token::Identifier)
            for (const ValueName& v : valueNames)
                if (v.kind == kind && sameName(t.text, v.name)) {
                    value = v.value;
                    return true;
                }
        return error(t.line, "bad state value '" + t.text + "'");
    }

    // name = value ; against a table of state names.
    bool stateAssignment(const Token& name, const StateName* table, size_t count, std::vector<StateSetting>& out) {
        for (size_t i = 0; i < count; ++i)
            if (sameName(name.text, table[i].name)) {
                if (!expect("=")) return false;
                Token value = next();
                uint32_t v = 0;
                if (!stateValue(value, table[i].kind, v)) return false;
                // A state set twice is kept twice in source order, so applying the list in order
                // leaves the later value in force.
                out.push_back({table[i].id, v});
                return expect(";");
            }
        // Checked after the table, so that these states get a message of their own instead of
        // being called unknown.
        for (const char* unapplied : unappliedStates)
            if (sameName(name.text, unapplied)) return error(name.line, "state '" + name.text + "' is not supported");
        return error(name.line, "unknown state '" + name.text + "'");
    }

    bool parameter(EffectDescription& out, const Token& typeToken) {
        static const std::map<std::string, ParameterType> types = {
            {"float", ParameterType::Float}, {"float2", ParameterType::Float2},
            {"float3", ParameterType::Float3}, {"float4", ParameterType::Float4},
            {"float4x4", ParameterType::Float4x4}, {"int", ParameterType::Int},
            {"bool", ParameterType::Bool}, {"texture", ParameterType::Texture},
        };
        auto type = types.find(typeToken.text);
        if (type == types.end()) return error(typeToken.line, "unknown type '" + typeToken.text + "'");
        EffectParameterDesc p;
        p.type = type->second;
        p.line = typeToken.line;
        Token name = next();
        if (name.kind != Token::Identifier) return error(name.line, "expected a parameter name");
        p.name = name.text;
        // Effects look parameters up by name, so a second one of the same name could not be told
        // apart.
        for (const EffectParameterDesc& other : out.parameters)
            if (other.name == p.name) return error(name.line, "parameter '" + p.name + "' declared twice");
        Token t = next();
        if (t.text == "[") {
            Token size = next();
            double n;
            // Stated as a negation so that NaN is refused too; the comparison with floor refuses
            // sizes such as 2.5.
            if (!number(size, n) || !(n >= 1 && n <= 4096) || n != std::floor(n))
                return error(size.line, "bad array size '" + size.text + "'");
            p.arraySize = int(n);
            if (!expect("]")) return false;
            t = next();
        }
        // A float3[4] counts 12 values and a float4x4[2] counts 32. The largest matrix array, 4096
        // times 16, makes 65536 and just fits if nothing else is declared.
        size_t floats = size_t(parameterTypeFloats(p.type)) * (p.arraySize ? p.arraySize : 1);
        // More values than any graphics API takes as uniforms: refused before room is made.
        valueCount += floats;
        if (valueCount > maxParameterValues)
            return error(name.line, "parameters hold more than " + std::to_string(maxParameterValues) + " values");
        p.defaults.assign(floats, 0.0f);
        // Matrices start as identity instead of zero. The diagonal lies at steps of 5: indices 0,
        // 5, 10 and 15, and in the second matrix of an array 16, 21, 26 and 31.
        if (p.type == ParameterType::Float4x4)
            for (size_t m = 0; m < floats; m += 16)
                for (int d = 0; d < 4; ++d) p.defaults[m + d * 5] = 1.0f;
        if (t.text == "=") {
            if (p.type == ParameterType::Texture) return error(t.line, "a texture has no default");
            std::vector<float> values;
            Token v = next();
            bool braced = v.text == "{";
            if (braced) v = next();
            while (true) {
                // The words true and false give 1 and 0 for any type. Numbers beyond the float
                // range are refused so that the narrowing below stays finite.
                double n;
                if (v.kind == Token::Identifier && (v.text == "true" || v.text == "false")) n = v.text == "true";
                else if (!number(v, n) || !(std::fabs(n) <= FLT_MAX))
                    return error(v.line, "bad default value '" + v.text + "'");
                values.push_back(float(n));
                if (!braced) break;
                v = next();
                if (v.text == "}") break;
                if (v.text != ",") return error(v.line, "expected ',' or '}'");
                // A value must follow each comma, so a trailing comma is an error, as is an empty
                // pair of braces.
                v = next();
            }
            // Either every value is given, or a single one fills a parameter that is not an array:
            // float4 = 1 gives four ones, and float4x4 = 0 replaces the whole identity with zeros.
            // A float[3] needs all three.
            if (values.size() != floats && !(values.size() == 1 && !p.arraySize))
                return error(t.line, "parameter '" + p.name + "' needs " + std::to_string(floats) + " default values");
            if (values.size() == floats) p.defaults = values;
            else std::fill(p.defaults.begin(), p.defaults.end(), values[0]);
            t = next();
        }
        if (t.text != ";") return error(t.line, "expected ';' after parameter '" + p.name + "'");
        out.parameters.push_back(std::move(p));
        return true;
    }

    bool sampler(EffectDescription& out, bool cube, int at) {
        EffectSamplerDesc s;
        s.cube = cube;
        s.line = at;
        Token name = next();
        if (name.kind != Token::Identifier) return error(name.line, "expected a sampler name");
        s.name = name.text;
        if (!expect("{")) return false;
        while (true) {
            Token t = next();
            if (t.text == "}") break;
            if (t.kind != Token::Identifier) return error(t.line, "expected a sampler state");
            if (sameName(t.text, "Texture")) {
                if (!expect("=")) return false;
                Token texture = next();
                if (texture.text == "<") {  // accept the bracketed form Texture = <Name>;
                    texture = next();
                    if (!expect(">")) return false;
                }
                // The name is checked only after the closing brace, so this line may stand
                // anywhere among the states.
                s.texture = texture.text;
                if (!expect(";")) return false;
                continue;
            }
            if (!stateAssignment(t, samplerStateNames, sizeof samplerStateNames / sizeof *samplerStateNames, s.states))
                return false;
        }
        // The texture parameter must be declared above the sampler. A sampler with no Texture line
        // has an empty name here, matches nothing and is refused.
        bool found = false;
        for (const EffectParameterDesc& p : out.parameters)
            if (p.name == s.texture && p.type == ParameterType::Texture) found = true;
        if (!found) return error(at, "sampler '" + s.name + "' names no texture parameter '" + s.texture + "'");
        // The position in this list becomes the texture unit when the effect is built, so the
        // order of declaration matters.
        out.samplers.push_back(std::move(s));
        return true;
    }

    bool technique(EffectDescription& out, int at) {
        EffectTechniqueDesc tech;
        tech.line = at;
        Token name = next();
        if (name.kind != Token::Identifier) return error(name.line, "expected a technique name");
        tech.name = name.text;
        if (!expect("{")) return false;
        while (true) {
            Token t = next();
            if (t.text == "}") break;
            if (t.text != "pass") return error(t.line, "expected 'pass', found '" + t.text + "'");
            EffectPassDesc pass;
            pass.line = t.line;
            // A pass name is optional, so the token is only looked at: if it is a brace, it must
            // stay for the expect below.
            Token passName = peek();
            if (passName.kind == Token::Identifier) {
                next();
                pass.name = passName.text;
            }
            if (!expect("{")) return false;
            while (true) {
                Token s = next();
                if (s.text == "}") break;
                if (s.kind != Token::Identifier) return error(s.line, "expected a pass state or stage");
                // The stage words are tried before the render states, because a code block follows
                // them instead of an equals sign.
                if (s.text == "vertex") {
                    if (!codeBlock(pass.vertex)) return false;
                } else if (s.text == "fragment") {
                    if (!codeBlock(pass.fragment)) return false;
                } else if (!stateAssignment(s, renderStateNames, sizeof renderStateNames / sizeof *renderStateNames,
                                            pass.renderStates)) {
                    return false;
                }
            }
            // An empty fragment block is refused like a missing one. A missing vertex stage is
            // accepted and leaves its text empty.
            if (pass.fragment.text.empty()) return error(pass.line, "pass without a fragment stage");
            tech.passes.push_back(std::move(pass));
        }
        // Guarantees at least one pass in each technique that reaches the output.
        if (tech.passes.empty()) return error(at, "technique '" + tech.name + "' has no pass");
        out.techniques.push_back(std::move(tech));
        return true;
    }
};

}  // namespace

bool parseEffect(const std::string& source, const std::string& fileName, EffectDescription& out,
                 std::string& errors) {
    // Earlier contents are dropped first. After a failure the output still holds the declarations
    // read before the error, so it should be used only when the result is true. Empty source
    // parses successfully into an empty description.
    out = EffectDescription{};
    Parser parser(source, fileName);
    bool ok = parser.run(out);
    errors = parser.errors;
    return ok;
}

}  // namespace platform::gfx
