/*
 * Compares the driver's stereo values with the stored ones and takes them over only when it
 * reports a change.
 */
#include "graphics/render/StereoParameters.h"

namespace stereo = platform::stereo;

bool StereoParameters::refresh(bool force) {
    bool nowActive = false;
    float eye = 0, sep = 0, conv = 0;
    bool changed;
    unsigned char activated = 0;
    if (stereo::isActivated(handle, &activated) == stereo::Ok && activated) {
        nowActive = true;
        // A value that cannot be read leaves everything as it was.
        if (stereo::getEyeSeparation(handle, &eye) != stereo::Ok || stereo::getSeparation(handle, &sep) != stereo::Ok ||
            stereo::getConvergence(handle, &conv) != stereo::Ok)
            return false;
        changed = !active || eye != eyeSeparation || sep != separation || conv != convergence;
    } else {
        // The three locals are still 0 here, so switching off also zeroes the stored values.
        changed = active;
    }
    // With nothing changed, the calls false, false, true, false from the start return true, false,
    // false, true.
    if (!changed && !force && lastForce) changed = true;
    lastForce = force;
    if (changed) {
        active = nowActive;
        eyeSeparation = eye;
        separation = sep;
        convergence = conv;
    }
    return changed;
}
