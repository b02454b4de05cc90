#pragma once
// Frees the tracks of a core animation. The animation library's core animation does not free
// its tracks (nor their keyframes) when it goes, so whoever loaded it frees them first.
class CalCoreAnimation;

void releaseCoreAnimationTracks(CalCoreAnimation* coreAnimation);
