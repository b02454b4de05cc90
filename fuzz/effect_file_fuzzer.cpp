// Feeds arbitrary text to the effect compiler's parser and checks what it promises: it never
// crashes or throws, a failure always comes with errors of the form "file(line): error: text"
// at a line the text has, and an accepted effect agrees with itself (samplers name texture
// parameters, every pass has a fragment stage, defaults fill their parameters, array sizes in
// range).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/gfx/EffectFile.h"

namespace gfx = platform::gfx;

namespace {

void checkErrors(const std::string& errors, int lines) {
    if (errors.empty()) std::abort();
    std::istringstream text(errors);
    std::string line;
    while (std::getline(text, line)) {
        const std::string prefix = "fuzz.fx(";
        if (line.compare(0, prefix.size(), prefix) != 0) std::abort();
        size_t close = line.find("): error: ", prefix.size());
        if (close == std::string::npos || close == prefix.size()) std::abort();
        int at = std::atoi(line.substr(prefix.size(), close - prefix.size()).c_str());
        if (at < 1 || at > lines) std::abort();
    }
}

void checkEffect(const gfx::EffectDescription& effect) {
    for (const gfx::EffectParameterDesc& p : effect.parameters) {
        if (p.name.empty() || p.arraySize < 0 || p.arraySize > 4096) std::abort();
        size_t floats = size_t(gfx::parameterTypeFloats(p.type)) * size_t(p.arraySize ? p.arraySize : 1);
        if (p.defaults.size() != floats) std::abort();
    }
    for (const gfx::EffectSamplerDesc& s : effect.samplers) {
        bool found = std::any_of(effect.parameters.begin(), effect.parameters.end(), [&](const gfx::EffectParameterDesc& p) {
            return p.name == s.texture && p.type == gfx::ParameterType::Texture;
        });
        if (!found) std::abort();
    }
    for (const gfx::EffectTechniqueDesc& t : effect.techniques) {
        if (t.passes.empty()) std::abort();
        for (const gfx::EffectPassDesc& pass : t.passes)
            if (pass.fragment.text.empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    int lines = 1 + int(std::count(source.begin(), source.end(), '\n'));
    gfx::EffectDescription effect;
    std::string errors;
    if (gfx::parseEffect(source, "fuzz.fx", effect, errors)) {
        if (!errors.empty()) std::abort();
        checkEffect(effect);
    } else {
        checkErrors(errors, lines);
    }
    return 0;
}
