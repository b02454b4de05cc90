/*
 * Turns effect source into one GPU program per pass and draws with them by technique and pass.
 * Creation notes which uniforms and texture units each program uses; drawing then goes begin,
 * beginPass, endPass, end, with commitChanges for values changed inside a pass. Setters write only
 * to CPU copies and raise a generation number, which sendPass compares with what each program last
 * received. The effect registers with its device, and if the device goes first, deviceGone cuts
 * the link so that later calls leave it alone.
 */
#include "platform/gfx/Effect.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "platform/gfx/Device.h"

namespace platform::gfx {

// Takes over the description, because the passes made later point into it, and gives each
// parameter a working copy of its defaults.
Effect::Effect(Device* device, EffectDescription description)
    : device_(device), description_(std::move(description)) {
    parameters_.reserve(description_.parameters.size());
    for (const EffectParameterDesc& desc : description_.parameters) {
        Parameter p;
        p.desc = desc;
        p.values = desc.defaults;
        parameters_.push_back(std::move(p));
    }
    // The parameters no longer move: their names can be the index's keys.
    for (size_t i = 0; i < parameters_.size(); ++i) parameterIndex_[parameters_[i].desc.name] = int(i);
    device_->effectCreated(this);
}

// Programs can only be destroyed through a living device, but texture references are given back
// either way: those of the parameters, and those a begin without its end still holds.
Effect::~Effect() {
    if (device_) {
        for (Technique& technique : techniques_)
            for (Pass& pass : technique.passes) device_->destroyProgram(pass.program);
        device_->effectDestroyed(this);
    }
    for (Parameter& p : parameters_)
        if (p.texture) p.texture->release();
    for (auto& saved : savedState_.textures)
        if (saved.second) saved.second->release();
}

// There is no reference count: one call destroys the effect. An open begin is ended first, while
// the saved states can still be put back.
unsigned long Effect::release() {
    if (begun_) end();
    delete this;
    return 0;
}

// Program ids are zeroed because they mean nothing without the device. Afterwards begin and
// beginPass return ErrorDeviceLost, while parameters can still be set and read.
void Effect::deviceGone() {
    device_ = nullptr;
    for (Technique& technique : techniques_)
        for (Pass& pass : technique.passes) pass.program = 0;
}

Result Effect::create(Device* device, const std::string& source, const std::string& fileName, Effect** out,
                      std::string& errors) {
    if (!device || !out) return ErrorInvalidCall;
    *out = nullptr;
    EffectDescription description;
    if (!parseEffect(source, fileName, description, errors)) return ErrorInvalidData;
    if (description.techniques.empty()) {
        int lines = 1 + int(std::count(source.begin(), source.end(), '\n'));
        errors = fileName + "(" + std::to_string(lines) + "): error: the effect has no technique\n";
        return ErrorInvalidData;
    }
    // A sampler's index in the description is also its texture unit, so there can be no more
    // samplers than units.
    if (description.samplers.size() > samplerCount) {
        errors = fileName + ": error: more than 16 samplers\n";
        return ErrorInvalidData;
    }
    // The effect is built before its programs because each pass keeps a pointer into the effect's
    // own description; a pointer into the local one would dangle after the move.
    auto* effect = new Effect(device, std::move(description));
    bool ok = true;
    for (const EffectTechniqueDesc& techniqueDesc : effect->description_.techniques) {
        Technique technique;
        technique.name = techniqueDesc.name;
        for (const EffectPassDesc& passDesc : techniqueDesc.passes) {
            Pass pass{&passDesc, device->createProgram(effect->description_, passDesc, fileName, errors), {}, {}};
            if (!pass.program) {
                // A failed program does not stop the loop: the other passes are still built, and
                // the whole effect is rejected at the end. Deleting it then also destroys the
                // programs that did succeed.
                ok = false;
                continue;
            }
            for (size_t i = 0; i < effect->parameters_.size(); ++i) {
                const Parameter& p = effect->parameters_[i];
                // Textures have no uniform slot; they reach the program through the samplers
                // below.
                if (p.desc.type == ParameterType::Texture) continue;
                int location = device->backend()->uniformLocation(pass.program, p.desc.name.c_str());
                // A negative location means the program does not use the parameter. The slot
                // starts with uploaded at 0 while generations start at 1, so the first send
                // includes the defaults.
                if (location >= 0) pass.uniforms.push_back(UniformSlot{int(i), location, 0});
            }
            for (size_t unit = 0; unit < effect->description_.samplers.size(); ++unit) {
                const EffectSamplerDesc& sampler = effect->description_.samplers[unit];
                // A sampler the program does not use gets no slot, so this pass leaves its unit
                // alone. Units are not renumbered: if only the third sampler is used, it still
                // sits on unit 2.
                if (device->backend()->uniformLocation(pass.program, sampler.name.c_str()) < 0) continue;
                const Parameter* texture = effect->find(sampler.texture.c_str());
                if (!texture) continue;
                pass.samplers.push_back(SamplerSlot{unsigned(unit), int(texture - effect->parameters_.data())});
                // Each unit is listed once per technique, so begin saves it once, and holds one
                // reference, however many passes share it.
                if (std::find(technique.touchedUnits.begin(), technique.touchedUnits.end(), unit) ==
                    technique.touchedUnits.end())
                    technique.touchedUnits.push_back(unsigned(unit));
                for (const StateSetting& state : sampler.states) {
                    const std::pair<unsigned, int> touched{unsigned(unit), state.first};
                    if (std::find(technique.touchedSamplerStates.begin(), technique.touchedSamplerStates.end(),
                                  touched) == technique.touchedSamplerStates.end())
                        technique.touchedSamplerStates.push_back(touched);
                }
            }
            for (const StateSetting& state : passDesc.renderStates)
                if (std::find(technique.touchedStates.begin(), technique.touchedStates.end(), state.first) ==
                    technique.touchedStates.end())
                    technique.touchedStates.push_back(state.first);
            technique.passes.push_back(std::move(pass));
        }
        effect->techniques_.push_back(std::move(technique));
    }
    if (!ok) {
        delete effect;
        return ErrorInvalidData;
    }
    *out = effect;
    return Ok;
}

// Names ------------------------------------------------------------------------------------------

const char* Effect::getTechniqueByName(const char* name) const {
    if (!name) return nullptr;
    for (const Technique& technique : techniques_)
        if (technique.name == name) return technique.name.c_str();
    return nullptr;
}

// The parent argument is ignored. The returned pointer is to the effect's own copy of the name and
// is valid as long as the effect lives.
const char* Effect::getParameterByName(const char*, const char* name) const {
    const Parameter* p = find(name);
    return p ? p->desc.name.c_str() : nullptr;
}

Result Effect::setTechnique(const char* name) {
    if (!name) return ErrorInvalidCall;
    for (size_t i = 0; i < techniques_.size(); ++i)
        if (techniques_[i].name == name) {
            technique_ = int(i);
            return Ok;
        }
    return ErrorInvalidCall;
}

// The first technique in the source is current until setTechnique picks another.
const char* Effect::getCurrentTechnique() const {
    return techniques_.empty() ? nullptr : techniques_[size_t(technique_)].name.c_str();
}

// Passes -----------------------------------------------------------------------------------------

Result Effect::begin(unsigned* passes, unsigned flags) {
    if (!device_) return ErrorDeviceLost;
    if (techniques_.empty() || begun_) return ErrorInvalidCall;
    const Technique& technique = techniques_[size_t(technique_)];
    if (passes) *passes = unsigned(technique.passes.size());
    // Set until end, so a second begin in between is refused instead of overwriting the saved
    // states.
    begun_ = true;
    saved_ = !(flags & FxDoNotSaveState);
    // Everything any pass of the technique may set is read now, before the first pass changes it,
    // so passes need not clean up after one another.
    if (saved_) {
        savedState_.renderStates.clear();
        for (int state : technique.touchedStates) {
            unsigned value = 0;
            device_->getRenderState(RenderState(state), &value);
            savedState_.renderStates.push_back({state, value});
        }
        // Cleared even when sampler states are not to be saved; otherwise end would put back
        // values from an earlier begin.
        savedState_.samplers.clear();
        if (!(flags & FxDoNotSaveSamplerState))
            for (const auto& [unit, state] : technique.touchedSamplerStates) {
                unsigned value = 0;
                device_->getSamplerState(unit, SamplerState(state), &value);
                savedState_.samplers.push_back({unit, state, value});
            }
        savedState_.textures.clear();
        for (unsigned unit : technique.touchedUnits) {
            // The saved texture counts as a held reference, which end releases after binding it
            // again.
            BaseTexture* texture = nullptr;
            device_->getTexture(unit, &texture);
            savedState_.textures.push_back({unit, texture});
        }
    }
    return Ok;
}

Result Effect::beginPass(unsigned index) {
    if (!device_) return ErrorDeviceLost;
    // pass_ is -1 between passes, so a pass cannot be opened inside another.
    if (!begun_ || pass_ >= 0) return ErrorInvalidCall;
    const Technique& technique = techniques_[size_t(technique_)];
    if (index >= technique.passes.size()) return ErrorInvalidCall;
    // Must be set before sendPass, which finds its pass through this index.
    pass_ = int(index);
    const Pass& pass = technique.passes[index];
    for (const StateSetting& state : pass.desc->renderStates) device_->setRenderState(RenderState(state.first), state.second);
    for (const SamplerSlot& slot : pass.samplers) {
        // The unit number serves twice: as index into the description's samplers and as the
        // device's texture unit.
        const EffectSamplerDesc& sampler = description_.samplers[slot.unit];
        for (const StateSetting& state : sampler.states)
            device_->setSamplerState(slot.unit, SamplerState(state.first), state.second);
    }
    device_->setShaderProgram(pass.program);
    sendPass();
    return Ok;
}

Result Effect::commitChanges() {
    // Outside a pass there is nothing to send to, and that is no error: the next beginPass sends
    // whatever has changed.
    if (pass_ < 0 || !device_) return Ok;
    sendPass();
    return Ok;
}

// Sends the parameters whose values the pass's program has not seen yet, and binds the textures.
void Effect::sendPass() {
    Pass& pass = techniques_[size_t(technique_)].passes[size_t(pass_)];
    for (UniformSlot& slot : pass.uniforms) {
        Parameter& p = parameters_[size_t(slot.parameter)];
        // Each program keeps its own mark. If a value at generation 3 was sent to two passes and
        // then changes, it becomes 4; each pass sends it once more when its turn comes, and then
        // skips it until the next change.
        if (slot.uploaded == p.generation) continue;
        // An array size of 0 marks a plain parameter, which is sent as one element.
        int count = p.desc.arraySize ? p.desc.arraySize : 1;
        device_->backend()->setUniform(pass.program, slot.location, p.desc.type, count, p.values.data());
        slot.uploaded = p.generation;
    }
    // Textures are bound on every send without a generation check, since a unit belongs to the
    // device and not to the program. A parameter without a texture sends null.
    for (const SamplerSlot& slot : pass.samplers) device_->setTexture(slot.unit, parameters_[size_t(slot.parameter)].texture);
}

// Only closes the pass; its states and program stay on the device until another pass or end
// replaces them.
Result Effect::endPass() {
    if (pass_ < 0) return ErrorInvalidCall;
    pass_ = -1;
    return Ok;
}

Result Effect::end() {
    if (!begun_) return ErrorInvalidCall;
    // An open pass is closed too, so end may follow beginPass directly.
    pass_ = -1;
    begun_ = false;
    // With no device there is nothing to restore, but the references begin took must still be
    // given back.
    if (!device_) {
        for (auto& texture : savedState_.textures)
            if (texture.second) texture.second->release();
        savedState_.textures.clear();
        return Ok;
    }
    // The program is unset whether or not states were saved.
    device_->setShaderProgram(0);
    if (saved_) {
        for (const auto& state : savedState_.renderStates) device_->setRenderState(RenderState(state.first), state.second);
        for (const SavedState::SamplerValue& sampler : savedState_.samplers)
            device_->setSamplerState(sampler.unit, SamplerState(sampler.state), sampler.value);
        for (auto& texture : savedState_.textures) {
            // Bound before the saved reference is dropped, so the texture is still alive during
            // the call.
            device_->setTexture(texture.first, texture.second);
            if (texture.second) texture.second->release();
        }
        // Emptied so that the destructor does not release the same references again.
        savedState_.textures.clear();
    }
    return Ok;
}

// Parameters -------------------------------------------------------------------------------------

Effect::Parameter* Effect::find(const char* name) {
    // Casting const away is allowed here because this overload is called on an effect that is not
    // const.
    return const_cast<Parameter*>(static_cast<const Effect*>(this)->find(name));
}

const Effect::Parameter* Effect::find(const char* name) const {
    if (!name) return nullptr;
    auto found = parameterIndex_.find(std::string_view(name));
    return found == parameterIndex_.end() ? nullptr : &parameters_[size_t(found->second)];
}

Result Effect::store(Parameter* p, const float* values, unsigned count) {
    if (!p || p->desc.type == ParameterType::Texture || !values) return ErrorInvalidCall;
    // Input is cut to the parameter's size, and a shorter input leaves the remaining values alone:
    // four floats given to a float3 store three, one float given to a float4 changes only the
    // first.
    size_t n = std::min<size_t>(count, p->values.size());
    // Compares bits, not numbers: 0.0 and -0.0 count as a change, and an unchanged NaN does not.
    // Equal data keeps the generation, which saves an upload.
    if (std::memcmp(p->values.data(), values, n * sizeof(float)) != 0) {
        std::memcpy(p->values.data(), values, n * sizeof(float));
        ++p->generation;
    }
    return Ok;
}

Result Effect::setFloat(const char* name, float value) { return store(find(name), &value, 1); }

Result Effect::getFloat(const char* name, float* value) const { return getFloatArray(name, value, 1); }

Result Effect::setFloatArray(const char* name, const float* values, unsigned count) {
    return store(find(name), values, count);
}

Result Effect::getFloatArray(const char* name, float* values, unsigned count) const {
    const Parameter* p = find(name);
    if (!p || p->desc.type == ParameterType::Texture || !values) return ErrorInvalidCall;
    // Copies no more than the parameter holds; the caller's values beyond that stay as they were,
    // such as w when a float3 is read as a vector.
    size_t n = std::min<size_t>(count, p->values.size());
    std::memcpy(values, p->values.data(), n * sizeof(float));
    return Ok;
}

Result Effect::setInt(const char* name, int value) {
    // Values of all types are kept as floats, so whole numbers are exact up to 16777216.
    float f = float(value);
    return store(find(name), &f, 1);
}

Result Effect::getInt(const char* name, int* value) const {
    float f = 0;
    Result result = getFloatArray(name, &f, 1);
    // The fraction is dropped towards zero: a stored 2.7 reads as 2 and -2.7 as -2.
    if (succeeded(result) && value) *value = int(f);
    return value ? result : ErrorInvalidCall;
}

Result Effect::setBool(const char* name, bool value) {
    float f = value ? 1.0f : 0.0f;
    return store(find(name), &f, 1);
}

Result Effect::getBool(const char* name, bool* value) const {
    float f = 0;
    Result result = getFloatArray(name, &f, 1);
    if (succeeded(result) && value) *value = f != 0.0f;
    return value ? result : ErrorInvalidCall;
}

Result Effect::setVector(const char* name, const Vector4* value) {
    return value ? store(find(name), &value->x, 4) : ErrorInvalidCall;
}

Result Effect::getVector(const char* name, Vector4* value) const {
    return value ? getFloatArray(name, &value->x, 4) : ErrorInvalidCall;
}

Result Effect::setMatrix(const char* name, const Matrix* value) {
    Parameter* p = find(name);
    // The type must match here, because store alone would accept a smaller parameter and keep just
    // part of the matrix. For an array, the first matrix is written.
    if (!p || p->desc.type != ParameterType::Float4x4 || !value) return ErrorInvalidCall;
    return store(p, static_cast<const float*>(*value), 16);
}

Result Effect::getMatrix(const char* name, Matrix* value) const {
    const Parameter* p = find(name);
    if (!p || p->desc.type != ParameterType::Float4x4 || !value) return ErrorInvalidCall;
    return getFloatArray(name, static_cast<float*>(*value), 16);
}

Result Effect::setTexture(const char* name, BaseTexture* texture) {
    Parameter* p = find(name);
    if (!p || p->desc.type != ParameterType::Texture) return ErrorInvalidCall;
    // The parameter owns one reference to its texture. Setting the same texture again returns
    // early and leaves the count unchanged.
    if (p->texture == texture) return Ok;
    if (texture) texture->addRef();
    if (p->texture) p->texture->release();
    p->texture = texture;
    ++p->generation;
    return Ok;
}

Result Effect::getTexture(const char* name, BaseTexture** texture) const {
    const Parameter* p = find(name);
    if (!p || p->desc.type != ParameterType::Texture || !texture) return ErrorInvalidCall;
    *texture = p->texture;
    if (*texture) (*texture)->addRef();
    return Ok;
}

Result Effect::setValue(const char* name, const void* data, unsigned bytes) {
    Parameter* p = find(name);
    if (!p || !data) return ErrorInvalidCall;
    if (p->desc.type == ParameterType::Texture) return ErrorInvalidCall;
    // Floats are taken as they are; ints and bools (four-byte words, non-zero is true) become
    // the values they stand for.
    std::vector<float> values(std::min<size_t>(bytes / 4, p->values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        // Words are copied out by memcpy because the caller's data need not be aligned. Only whole
        // words count: ten bytes give two values and the last two bytes are ignored.
        const unsigned char* word = static_cast<const unsigned char*>(data) + i * 4;
        if (p->desc.type == ParameterType::Int || p->desc.type == ParameterType::Bool) {
            int32_t integer;
            std::memcpy(&integer, word, 4);
            values[i] = p->desc.type == ParameterType::Bool ? (integer != 0 ? 1.0f : 0.0f) : float(integer);
        } else {
            std::memcpy(&values[i], word, 4);
        }
    }
    return store(p, values.data(), unsigned(values.size()));
}

Result Effect::onLostDevice() {
    // Textures of the device's default pool must all go before a reset: let go of those the
    // parameters hold (the renderer sets them again every frame).
    for (Parameter& p : parameters_)
        if (p.texture && p.texture->pool() == PoolDefault) {
            p.texture->release();
            p.texture = nullptr;
            ++p.generation;
        }
    // Textures saved by an open begin would also hold up the reset. Their entries stay with a null
    // texture, so end unbinds those units.
    for (auto& saved : savedState_.textures)
        if (saved.second && saved.second->pool() == PoolDefault) {
            saved.second->release();
            saved.second = nullptr;
        }
    return Ok;
}

// Zero is below the starting generation of 1, so even parameters that were never set are sent
// again.
Result Effect::onResetDevice() {
    // A reset device has lost what the programs were sent: send every value again.
    for (Technique& technique : techniques_)
        for (Pass& pass : technique.passes)
            for (UniformSlot& slot : pass.uniforms) slot.uploaded = 0;
    return Ok;
}

// Creation ---------------------------------------------------------------------------------------

Result createEffect(Device* device, const char* source, unsigned length, const void*, void*, unsigned, void*,
                    Effect** effect, Buffer** errors) {
    if (errors) *errors = nullptr;
    if (!source) return ErrorInvalidCall;
    std::string text;
    // The length decides where the text ends, so the source needs no terminating zero.
    Result result = Effect::create(device, std::string(source, length), "effect", effect, text);
    if (failed(result) && errors && !text.empty()) *errors = new Buffer(text);
    return result;
}

Result createEffectFromFile(Device* device, const char* path, const void*, void*, unsigned, void*, Effect** effect,
                            Buffer** errors) {
    if (errors) *errors = nullptr;
    // Cleared here as well as in create, because the checks below can return before create is
    // reached.
    if (effect) *effect = nullptr;
    if (!path || !effect) return ErrorInvalidCall;
    struct stat info {};
    // On Linux a folder can be opened as a stream and then yields no text, so it is recognised
    // before opening to give a fitting message.
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (errors) *errors = new Buffer(std::string(path) + ": error: a folder, not an effect file\n");
        return ErrorInvalidData;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return ErrorNotFound;
    std::ostringstream source;
    source << file.rdbuf();
    std::string text;
    Result result = Effect::create(device, source.str(), path, effect, text);
    if (failed(result) && errors && !text.empty()) *errors = new Buffer(text);
    return result;
}

}  // namespace platform::gfx
