#pragma once
// Random numbers in a range, from the runtime's 15-bit generator.

// min + rand() / 32767 * (max - min): reaches max exactly when rand() gives 32767.
float randomFloat(float min, float max);
