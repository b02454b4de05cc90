#pragma once
// Reads "data/kill_cameras.xml": kill_camera or death_camera { type, shadow_translation,
// sequence { data { position, look_at, frame } }* }. Attributes are numbers (missing: 0). An
// element outside its parent (a shot outside a sequence, a sequence outside a camera, ...) is
// ignored, as are other elements and text.
#include "core/scene/CXMLParser.h"
#include "graphics/camera/KillCamera.h"

class KillCameraReader : public CXMLParser {
public:
    explicit KillCameraReader(KillCameraSet& cameras) : cameras_(cameras) {}

    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override;
    void onEndElement(const std::string& name) override;

private:
    KillCameraSet& cameras_;
    KillCamera* camera_ = nullptr;
    std::unique_ptr<KillCameraSequence> sequence_;
    std::unique_ptr<KillCameraShot> shot_;
};
