#pragma once
// Reads the camera rails of a whole level file into a CameraRails, in document order, ignoring
// every other element.
#include "core/scene/CXMLParser.h"
#include "graphics/camera/CameraRails.h"

class CameraRailReader : public CXMLParser {
public:
    explicit CameraRailReader(CameraRails& rails) : rails_(rails) {}
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override;

private:
    CameraRails& rails_;
};
