#pragma once
// Placing a kill camera's shot around the player and choosing which of a camera's sequences to
// show: a sequence whose every shot sees the player unobstructed beats any blocked one; among
// those the least used wins (the first in file order on ties) and counts the use; otherwise the
// blocked sequence with the smallest summed squared pull-in wins, never one that pulls an eye
// within squared distance 2 of the player. Sequences without shots are never chosen.
#include <string>

#include "graphics/camera/CameraRails.h"
#include "graphics/camera/CameraRay.h"
#include "graphics/camera/KillCamera.h"

// The offset as a world point of the player's local matrix.
Vector4 killCameraPoint(const Vector4& offset, const Matrix& player);

// The shot's eye and look-at point; an eye behind a wall is pulled toward the look-at point
// (to 30 % of the way from the wall).
RailPose placeKillCameraShot(const KillCameraShot& shot, const Matrix& player, const CameraRayCast& ray);

// The sequence to show for the camera of that name, or null (with a debug message) when the map
// has no such camera or the camera has no sequence with shots.
KillCameraSequence* selectKillCameraSequence(const KillCameraMap& cameras, const std::string& name,
                                             const Matrix& player, const CameraRayCast& ray);
