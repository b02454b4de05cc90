#pragma once
// The stereoscopic 3D driver interface the renderer asks for its eye separation, separation and
// convergence. No such driver exists here: every call fails with NoDriver, no handle is ever
// made and stereo stays off. The calls keep the shape the renderer expects, so that a real
// driver could answer them.
namespace platform::stereo {

using StereoHandle = void*;

enum Status : int {
    Ok = 0,
    // The stereo driver is not installed (or the graphics hardware has none).
    NoDriver = -3,
    // The library was not initialised.
    NotInitialized = -4,
};

// Profile types of createConfigurationProfileKey.
enum ProfileType : int { ProfileDefault = 0, ProfileDirect3D9 = 1 };

Status initialize();
Status unload();
Status createConfigurationProfileKey(int profileType);
// Leaves *handle as it was.
Status createHandleFromDevice(void* device, StereoHandle* handle);
Status destroyHandle(StereoHandle handle);
// Leave their out values as they were.
Status isActivated(StereoHandle handle, unsigned char* active);
Status getEyeSeparation(StereoHandle handle, float* eyeSeparation);
Status getSeparation(StereoHandle handle, float* separationPercent);
Status getConvergence(StereoHandle handle, float* convergence);

}  // namespace platform::stereo
