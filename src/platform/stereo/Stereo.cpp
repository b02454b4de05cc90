/*
 * Answers each stereo call with a fixed failure and touches no argument: initialize reports
 * NoDriver and the rest NotInitialized, as no start ever succeeds, so out values stay as the
 * caller set them.
 */
#include "platform/stereo/Stereo.h"

namespace platform::stereo {

Status initialize() { return NoDriver; }
Status unload() { return NotInitialized; }
Status createConfigurationProfileKey(int) { return NotInitialized; }
Status createHandleFromDevice(void*, StereoHandle*) { return NotInitialized; }
Status destroyHandle(StereoHandle) { return NotInitialized; }
Status isActivated(StereoHandle, unsigned char*) { return NotInitialized; }
Status getEyeSeparation(StereoHandle, float*) { return NotInitialized; }
Status getSeparation(StereoHandle, float*) { return NotInitialized; }
Status getConvergence(StereoHandle, float*) { return NotInitialized; }

}  // namespace platform::stereo
