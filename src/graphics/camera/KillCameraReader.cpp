/*
 * Builds kill and death cameras from parser events. Three cursors, camera_, sequence_ and shot_,
 * mark what is open at each nesting level; start elements fill the innermost one, and end elements
 * hand it to its parent. A null cursor means the parent is not open, which is how misplaced
 * elements are dropped. A camera is owned by the set from its start element on, but can be found
 * by name only after its end element.
 */
#include "graphics/camera/KillCameraReader.h"

#include <cstdlib>

namespace {

using Attributes = std::map<std::string, std::string>;

// Text that does not begin with a number also gives 0, as atof reports no error.
float number(const Attributes& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? 0.0f : float(std::atof(found->second.c_str()));
}

int integer(const Attributes& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? 0 : std::atoi(found->second.c_str());
}

Vector4 point(const Attributes& attributes) {
    return Vector4(number(attributes, "x"), number(attributes, "y"), number(attributes, "z"), 0);
}

}  // namespace

void KillCameraReader::onStartElement(const std::string& name, Attributes& attributes) {
    if (name == "kill_camera" || name == "death_camera") {
        // A camera opened inside another leaves that one's unfinished parts behind.
        sequence_.reset();
        shot_.reset();
        auto made = std::make_unique<KillCamera>();
        auto found = attributes.find("name");
        if (found != attributes.end()) made->name = found->second;
        // The raw pointer stays valid when the owned vector grows, because only the unique_ptr
        // moves and not the camera it points to.
        camera_ = made.get();
        cameras_.owned.push_back(std::move(made));
    } else if (name == "type") {
        if (!camera_) return;
        camera_->shadow = integer(attributes, "shadow");
        camera_->air = integer(attributes, "air");
        camera_->blend = integer(attributes, "blend");
        camera_->panic = integer(attributes, "panic");
    } else if (name == "shadow_translation") {
        if (camera_) camera_->shadowTranslation = point(attributes);
    } else if (name == "sequence") {
        if (!camera_) return;
        // A shot still open belongs to the sequence being replaced, so it must not end up in the
        // new one.
        shot_.reset();
        sequence_ = std::make_unique<KillCameraSequence>();
    } else if (name == "data") {
        if (sequence_) shot_ = std::make_unique<KillCameraShot>();
    } else if (name == "position") {
        if (shot_) shot_->eyeOffset = point(attributes);
    } else if (name == "look_at") {
        if (shot_) shot_->lookAtOffset = point(attributes);
    } else if (name == "frame") {
        if (shot_) shot_->frame = integer(attributes, "num");
    }
}

void KillCameraReader::onEndElement(const std::string& name) {
    if (name == "kill_camera" || name == "death_camera") {
        // Also covers an end element after a nested camera has already closed and cleared the
        // cursor.
        if (!camera_) return;
        // A later camera of the same name replaces the earlier one.
        (name == "kill_camera" ? cameras_.killCameras : cameras_.deathCameras)[camera_->name] = camera_;
        camera_ = nullptr;
        sequence_.reset();
        shot_.reset();
    } else if (name == "sequence") {
        // Moved in even without shots; selectKillCameraSequence skips such sequences.
        if (camera_ && sequence_) camera_->sequences.push_back(std::move(sequence_));
        sequence_.reset();
        shot_.reset();
    } else if (name == "data") {
        // The shot is copied as it stands now, and the reset below makes a position, look_at or
        // frame that follows outside a data element have no effect.
        if (sequence_ && shot_) sequence_->shots.push_back(*shot_);
        shot_.reset();
    }
}
