#pragma once
// Constants and angle conversions shared by the math stand-in and its users.

constexpr float mathPi = 3.141592654f;
constexpr float mathOneByPi = 0.318309886f;

constexpr float toRadian(float degrees) { return degrees * (mathPi / 180.0f); }
constexpr float toDegree(float radians) { return radians * (180.0f / mathPi); }
