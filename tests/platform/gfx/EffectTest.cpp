// The effect: its file format, compile errors with file and line, parameters, passes and the
// states a technique saves and restores.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/gfx/Effect.h"
#include "platform/gfx/EffectFile.h"
#include "platform/gfx/GfxTestDevice.h"
#include "support/TemporaryFolder.h"

namespace gfx = platform::gfx;

namespace {

const char* const tintSource =
    "// a tint\n"
    "float4 Tint = {1.0, 0.5, 0.25, 1.0};\n"
    "float Scale = 2.0;\n"
    "int Frames = 3;\n"
    "float4x4 World;\n"
    "float4 bones[4];\n"
    "texture Diffuse;\n"
    "sampler2D DiffuseSampler { Texture = Diffuse; MinFilter = Point; MagFilter = Point; AddressU = Clamp; }\n"
    "technique tint {\n"
    "  pass p0 { ZEnable = false; CullMode = None; AlphaBlendEnable = true; DestBlend = One; BlendOp = Max;\n"
    "    fragment { void main() { outColor0 = Tint; } } }\n"
    "}\n"
    "technique textured { pass { AlphaBlendEnable = false; ZEnable = false;\n"
    "  fragment { void main() { outColor0 = texture(DiffuseSampler, vTexCoord0); } } } }\n";

// Gives back the effect, which the caller releases, or null when creation fails. The error text
// goes to errors only if a buffer came back; otherwise the string keeps what it held.
gfx::Effect* build(gfx::Device* device, const std::string& source, std::string* errors = nullptr) {
    gfx::Effect* effect = nullptr;
    gfx::Buffer* buffer = nullptr;
    gfx::createEffect(device, source.c_str(), unsigned(source.size()), nullptr, nullptr, 0, nullptr, &effect, &buffer);
    if (buffer) {
        // The text is copied into the string before the buffer that holds it is released.
        if (errors) *errors = static_cast<const char*>(buffer->getBufferPointer());
        buffer->release();
    }
    return effect;
}

// Draws a white rectangle in screen coordinates, with texture coordinates from 0 to 1 across it.
// It sets the vertex format and no other state, so blending, depth and the program are those of
// the pass the caller has begun.
void quad(gfx::Device* device, float x0, float y0, float x1, float y1) {
    ScreenVertex v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                         {x1, y1, 0.5f, 1, 0xFFFFFFFF, 1, 1}, {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    device->setFVF(screenVertexFvf);
    device->drawPrimitiveUP(gfx::PtTriangleFan, 2, v, sizeof(ScreenVertex));
}

}  // namespace

TEST(EffectFile, ParsesParametersSamplersTechniquesAndPassStates) {
    gfx::EffectDescription effect;
    std::string errors;
    ASSERT_TRUE(gfx::parseEffect(tintSource, "tint.fx", effect, errors)) << errors;
    // The texture Diffuse counts as a parameter, the sampler that reads it does not: Tint, Scale,
    // Frames, World, bones and Diffuse make six.
    ASSERT_EQ(effect.parameters.size(), 6u);
    EXPECT_EQ(effect.parameters[0].defaults, (std::vector<float>{1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(effect.parameters[3].defaults[0], 1.0f) << "matrices start as the identity";
    EXPECT_EQ(effect.parameters[4].arraySize, 4);
    ASSERT_EQ(effect.samplers.size(), 1u);
    EXPECT_EQ(effect.samplers[0].texture, "Diffuse");
    ASSERT_EQ(effect.techniques.size(), 2u);
    const gfx::EffectPassDesc& pass = effect.techniques[0].passes[0];
    // The states are kept in the order of the source, with words already turned into device
    // values: false is 0, true is 1, None is CullNone.
    EXPECT_EQ(pass.renderStates, (std::vector<gfx::StateSetting>{{gfx::RsZEnable, 0}, {gfx::RsCullMode, gfx::CullNone},
                                                                {gfx::RsAlphaBlendEnable, 1}, {gfx::RsDestBlend, gfx::BlendOne},
                                                                {gfx::RsBlendOp, gfx::BlendOpMax}}));
    // Lines count from 1 and the block's own starting line is kept, which is what lets an error
    // inside the shader be placed in the effect file.
    EXPECT_EQ(pass.fragment.line, 11);
}

TEST(EffectFile, SyntaxErrorsNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"float A = 1.0;\nfloat B = ;\n", "bad.fx(2): error: bad default value ';'"},
        {"float A;\n\ntechnique t { pass { Zenable = maybe; fragment { void main() {} } } }\n", "bad.fx(3): error: bad state value 'maybe'"},
        {"texture T;\nsampler2D S { Texture = U; }\n", "bad.fx(2): error: sampler 'S' names no texture parameter 'U'"},
        {"technique t { pass { Fog = true; } }", "bad.fx(1): error: unknown state 'Fog'"},
        {"float4 V = {1, 2};", "bad.fx(1): error: parameter 'V' needs 4 default values"},
        {"technique t {\n pass {\n fragment { void main() {\n", "bad.fx(3): error: unterminated code block"},
    };
    for (const auto& c : cases) {
        gfx::EffectDescription effect;
        std::string errors;
        EXPECT_FALSE(gfx::parseEffect(c.first, "bad.fx", effect, errors));
        // A search rather than a comparison, so the message may stand among other text.
        EXPECT_NE(errors.find(c.second), std::string::npos) << errors;
    }
}

TEST(EffectFile, NumbersOutsideWhatTheyStandForAreErrorsAtTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"float A;\nfloat4 bones[-nan];\n", "bad.fx(2): error: bad array size '-nan'"},
        {"float4 bones[nan];", "bad.fx(1): error: bad array size 'nan'"},
        {"float4 bones[1e300];", "bad.fx(1): error: bad array size '1e300'"},
        {"float4 bones[2.5];", "bad.fx(1): error: bad array size '2.5'"},
        {"float4 bones[0];", "bad.fx(1): error: bad array size '0'"},
        {"float A = 1e300;", "bad.fx(1): error: bad default value '1e300'"},
        {"float2 A = {1.0, -inf};", "bad.fx(1): error: bad default value '-inf'"},
        {"float4x4 a[4096];\nfloat4x4 b[4096];", "bad.fx(2): error: parameters hold more than 65536 values"},
        {"technique t { pass {\n AlphaRef = 1e300; fragment { void main() {} } } }",
         "bad.fx(2): error: state value '1e300' out of range"},
        {"technique t { pass { AlphaRef = -nan; fragment { void main() {} } } }",
         "bad.fx(1): error: state value '-nan' out of range"},
        {"technique t { pass { AlphaRef = 0x1FFFFFFFF; fragment { void main() {} } } }",
         "bad.fx(1): error: state value '0x1FFFFFFFF' out of range"},
    };
    for (const auto& c : cases) {
        gfx::EffectDescription effect;
        std::string errors;
        EXPECT_FALSE(gfx::parseEffect(c.first, "bad.fx", effect, errors)) << c.first;
        EXPECT_NE(errors.find(c.second), std::string::npos) << c.first << "\n" << errors;
    }
    // The edges of what is allowed still pass.
    gfx::EffectDescription effect;
    std::string errors;
    // 4096 vectors of four are 16384 values, well under the limit on the total.
    EXPECT_TRUE(gfx::parseEffect("float4 bones[4096];\ntechnique t { pass { AlphaRef = -1; ColorWriteEnable = 0xF;\n"
                                 "fragment { void main() {} } } }",
                                 "ok.fx", effect, errors))
        << errors;
    // A negative state value is kept as its 32 bit pattern, so -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(effect.techniques[0].passes[0].renderStates[0].second, 0xFFFFFFFFu);
}

TEST(EffectFile, StatesTheDeviceDoesNotApplyAreRefusedAtTheirLine) {
    for (const char* state : {"StencilEnable", "ScissorTestEnable"}) {
        std::string source = std::string("technique t {\n  pass {\n    ") + state +
                             " = true;\n    fragment { void main() {} } } }";
        gfx::EffectDescription effect;
        std::string errors;
        EXPECT_FALSE(gfx::parseEffect(source, "bad.fx", effect, errors)) << state;
        EXPECT_NE(errors.find(std::string("bad.fx(3): error: state '") + state + "' is not supported"),
                  std::string::npos)
            << errors;
    }
}

using EffectOnDevice = GfxTestDevice;

TEST_F(EffectOnDevice, AnEmptyFileOrAFolderIsNoEffect) {
    TemporaryFolder folder;
    folder.write("empty.fx", "");
    folder.write("comments.fx", "// nothing yet\nfloat Level = 0.5;\n\n");
    // The folder's name ends like an effect file's, so the name alone can't tell the two apart.
    std::filesystem::create_directory(folder.path() / "shaders.fx");
    const std::pair<const char*, const char*> cases[] = {
        {"empty.fx", "empty.fx(1): error: the effect has no technique"},
        {"comments.fx", "comments.fx(4): error: the effect has no technique"},
        {"shaders.fx", "shaders.fx: error: a folder, not an effect file"},
    };
    for (const auto& c : cases) {
        std::string path = (folder.path() / c.first).string();
        gfx::Effect* effect = nullptr;
        gfx::Buffer* errors = nullptr;
        EXPECT_EQ(gfx::createEffectFromFile(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
                  gfx::ErrorInvalidData)
            << c.first;
        EXPECT_EQ(effect, nullptr);
        // Must stop the test on failure, since the next line reads through the pointer.
        ASSERT_NE(errors, nullptr) << c.first;
        std::string text = static_cast<const char*>(errors->getBufferPointer());
        EXPECT_NE(text.find(c.second), std::string::npos) << text;
        errors->release();
    }
}

// The values arrive as raw bytes with a size, so the parameter's declared type has to decide how
// they are read. The bits of the integer 200 taken as a float would be a number close to zero. The
// results are checked twice, by the getters and by what the shader draws.
TEST_F(EffectOnDevice, SetValueTakesIntsAndBoolsAsTheValuesTheyStandFor) {
    gfx::Effect* effect = build(device, "int Frames = 3;\nbool Lit = false;\nfloat Scale = 1.0;\n"
                                        "technique t { pass { fragment { void main() {\n"
                                        "  outColor0 = vec4(float(Frames) / 255.0, Lit ? 1.0 : 0.0, Scale, 1.0); } } } }\n");
    ASSERT_NE(effect, nullptr);
    // The bool is passed as a 32 bit integer, matching the size of 4 given to setValue, and not as
    // a C++ bool, which is usually one byte.
    const int32_t frames = 200, lit = 1;
    const float scale = 0.5f;
    EXPECT_TRUE(gfx::succeeded(effect->setValue("Frames", &frames, 4)));
    EXPECT_TRUE(gfx::succeeded(effect->setValue("Lit", &lit, 4)));
    EXPECT_TRUE(gfx::succeeded(effect->setValue("Scale", &scale, 4)));
    int framesBack = 0;
    bool litBack = false;
    float scaleBack = 0;
    effect->getInt("Frames", &framesBack);
    effect->getBool("Lit", &litBack);
    effect->getFloat("Scale", &scaleBack);
    EXPECT_EQ(framesBack, 200);
    EXPECT_TRUE(litBack);
    EXPECT_EQ(scaleBack, 0.5f);
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    // This technique sets no states of its own, so depth and blending must be turned off here for
    // the pixel to be exactly the shader's output.
    device->setRenderState(gfx::RsZEnable, 0);
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    effect->begin(nullptr, 0);
    effect->beginPass(0);
    quad(device, 0, 0, 10, 10);
    effect->endPass();
    effect->end();
    // 200 / 255 gives 0xC8, true gives 0xFF, and 0.5 * 255 = 127.5 may round to 0x7F or 0x80,
    // hence the tolerance of 1.
    EXPECT_LE(colourDistance(at(read(), 5, 5), 0xFFC8FF80u), 1) << "the program sees 200, true and 0.5";
    effect->release();
}

TEST_F(EffectOnDevice, ShaderCompileErrorsComeBackWithTheFileLine) {
    std::string errors;
    std::string source = std::string("float4 Tint;\n\n") +
                         "technique broken {\n"
                         "  pass {\n"
                         "    fragment {\n"
                         "      void main() {\n"
                         "        outColor0 = undefinedThing;\n"
                         "      }\n"
                         "    }\n"
                         "  }\n"
                         "}\n";
    EXPECT_EQ(build(device, source, &errors), nullptr);
    EXPECT_NE(errors.find("effect(7)"), std::string::npos) << errors;
    EXPECT_NE(errors.find("undefinedThing"), std::string::npos) << errors;
}

TEST_F(EffectOnDevice, ParametersAreSetAndReadBackByName) {
    gfx::Effect* effect = build(device, tintSource);
    ASSERT_NE(effect, nullptr);
    float tint[4] = {};
    // The last argument counts floats, not bytes. Nothing has been set yet, so this reads the
    // default from the source.
    EXPECT_TRUE(gfx::succeeded(effect->getFloatArray("Tint", tint, 4)));
    EXPECT_EQ(tint[1], 0.5f);
    effect->setFloat("Scale", 7.5f);
    float scale = 0;
    effect->getFloat("Scale", &scale);
    EXPECT_EQ(scale, 7.5f);
    effect->setInt("Frames", 16);
    int frames = 0;
    effect->getInt("Frames", &frames);
    EXPECT_EQ(frames, 16);
    Matrix world;
    matrixTranslation(&world, 1, 2, 3);
    EXPECT_TRUE(gfx::succeeded(effect->setMatrix("World", &world)));
    Matrix back;
    effect->getMatrix("World", &back);
    EXPECT_EQ(back, world);
    // bones is four vectors of four, so the whole array takes 16 floats.
    std::vector<float> palette(16, 0.25f);
    effect->setFloatArray("bones", palette.data(), 16);
    std::vector<float> paletteBack(16, 0);
    effect->getFloatArray("bones", paletteBack.data(), 16);
    EXPECT_EQ(paletteBack, palette);
    gfx::Texture* texture = makeTexture(1, 1, {0xFF123456});
    effect->setTexture("Diffuse", texture);
    gfx::BaseTexture* got = nullptr;
    effect->getTexture("Diffuse", &got);
    EXPECT_EQ(got, texture);
    // getTexture hands out a reference of its own, released here apart from the one makeTexture
    // gave.
    got->release();
    // An unknown name, a parameter of another type and an unknown technique are each refused with
    // the same result. The refused setTechnique leaves the current technique as it was, here the
    // first in the file.
    EXPECT_EQ(effect->setFloat("NoSuchThing", 1.0f), gfx::ErrorInvalidCall);
    EXPECT_EQ(effect->setMatrix("Scale", &world), gfx::ErrorInvalidCall);
    EXPECT_EQ(effect->setTechnique("tech_missing"), gfx::ErrorInvalidCall);
    EXPECT_STREQ(effect->getCurrentTechnique(), "tint");
    effect->release();
    texture->release();
}

TEST_F(EffectOnDevice, PassStatesApplyBetweenBeginAndEndAndChangesInsideAPassWaitForTheCommit) {
    gfx::Effect* effect = build(device, tintSource);
    ASSERT_NE(effect, nullptr);
    // Both states start with values other than those the pass sets, Max and off. If they matched,
    // the checks after end would pass even with nothing restored.
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    device->setRenderState(gfx::RsZEnable, 1);
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    unsigned passes = 0;
    ASSERT_TRUE(gfx::succeeded(effect->begin(&passes, 0)));
    EXPECT_EQ(passes, 1u);
    effect->beginPass(0);
    // The device is asked directly, which shows that beginPass has already applied the state
    // before anything is drawn.
    unsigned value = 0;
    device->getRenderState(gfx::RsBlendOp, &value);
    EXPECT_EQ(value, unsigned(gfx::BlendOpMax));
    quad(device, 0, 0, 10, 10);
    const float green[4] = {0, 1, 0, 1};
    // Inside a pass this changes the stored parameter only. The program goes on using the old
    // value until commitChanges sends it, so leaving out the commit would draw the third quad in
    // the old tint as well.
    effect->setFloatArray("Tint", green, 4);
    quad(device, 20, 0, 30, 10);  // not committed: still the old tint
    effect->commitChanges();
    quad(device, 40, 0, 50, 10);
    effect->endPass();
    effect->end();
    device->getRenderState(gfx::RsBlendOp, &value);
    EXPECT_EQ(value, unsigned(gfx::BlendOpAdd)) << "End puts back what Begin found";
    device->getRenderState(gfx::RsZEnable, &value);
    EXPECT_EQ(value, 1u);
    std::vector<uint32_t> pixels = read();
    // Tint is 1, 0.5, 0.25, which comes out as 0xFF, 0x80 and 0x40. The pass blends with Max, and
    // the maximum of a colour and black is the colour itself. The quads lie apart so that each one
    // meets only the cleared black.
    EXPECT_EQ(at(pixels, 5, 5), 0xFFFF8040u);
    EXPECT_EQ(at(pixels, 25, 5), at(pixels, 5, 5));
    EXPECT_EQ(at(pixels, 45, 5), 0xFF00FF00u);

    // The next pass begins with the value set outside any pass.
    effect->setTechnique("textured");
    gfx::Texture* texture = makeTexture(2, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC});
    effect->setTexture("Diffuse", texture);
    effect->begin(nullptr, 0);
    effect->beginPass(0);
    // Two pixels by two for a texture of two texels by two: each pixel shows one texel, unmixed
    // thanks to the sampler's point filter. Pixel 60, 0 is the first texel and 61, 1 the last.
    quad(device, 60, 0, 62, 2);
    effect->endPass();
    effect->end();
    pixels = read();
    EXPECT_EQ(at(pixels, 60, 0), 0xFF112233u);
    EXPECT_EQ(at(pixels, 61, 1), 0xFFAABBCCu);
    effect->release();
    texture->release();
}

TEST_F(EffectOnDevice, EndPutsBackTheSamplerStatesTheTechniqueSetAndNoOthers) {
    gfx::Effect* effect = build(device, tintSource);
    ASSERT_NE(effect, nullptr);
    // "textured" reads DiffuseSampler (unit 0), which sets the filters and AddressU only.
    ASSERT_TRUE(gfx::succeeded(effect->setTechnique("textured")));
    // Linear and Mirror differ from the sampler's Point and Clamp, so both the change and the
    // return can be seen. AddressV is given a value too, although the sampler doesn't name it.
    device->setSamplerState(0, gfx::SampMinFilter, gfx::FilterLinear);
    device->setSamplerState(0, gfx::SampAddressU, gfx::AddressMirror);
    device->setSamplerState(0, gfx::SampAddressV, gfx::AddressMirror);
    effect->begin(nullptr, 0);
    effect->beginPass(0);
    unsigned value = 0;
    device->getSamplerState(0, gfx::SampMinFilter, &value);
    EXPECT_EQ(value, unsigned(gfx::FilterPoint));
    device->getSamplerState(0, gfx::SampAddressU, &value);
    EXPECT_EQ(value, unsigned(gfx::AddressClamp));
    // A state the technique leaves alone, changed while it runs, is not the technique's to undo.
    device->setSamplerState(0, gfx::SampAddressV, gfx::AddressBorder);
    effect->endPass();
    effect->end();
    // AddressV was Mirror at begin and became Border during the pass. Border must remain: saving
    // and restoring every sampler state, instead of those the technique sets, would bring Mirror
    // back and fail here.
    const std::pair<gfx::SamplerState, unsigned> expected[] = {
        {gfx::SampMinFilter, gfx::FilterLinear},
        {gfx::SampAddressU, gfx::AddressMirror},
        {gfx::SampAddressV, gfx::AddressBorder},
    };
    for (const auto& [state, wanted] : expected) {
        device->getSamplerState(0, state, &value);
        EXPECT_EQ(value, wanted) << "sampler state " << int(state);
    }
    effect->release();
}
