#pragma once
// A real device made the application's device, for the graphics code that draws through it.
#include "core/Application.h"
#include "graphics/mesh/MeshCache.h"
#include "platform/gfx/GfxTestDevice.h"

class GraphicsTestDevice : public GfxTestDevice {
protected:
    void SetUp() override {
        GfxTestDevice::SetUp();
        application.device = device;
        application.width = int(width);
        application.height = int(height);
        application.presentParameters = parameters;
    }
    void TearDown() override {
        MeshCache::getInstance().clear();
        application.device = nullptr;
        GfxTestDevice::TearDown();
    }
};
