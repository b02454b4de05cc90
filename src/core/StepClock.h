#pragma once
// The main loop's time base: wall-clock milliseconds turned into whole fixed steps of 1/60 s,
// with the fraction carried over and at most 50 steps run per pass.
#include <cstdint>

class StepClock {
public:
    static constexpr double stepMilliseconds = 16.666666666666668;
    static constexpr int maxStepsPerPass = 50;

    explicit StepClock(uint32_t startTick) : last_(startTick) {}

    // Steps to run for a pass at tick `now`. A tick that went backwards (the 32-bit count
    // wrapped) runs none and becomes the new reference.
    int advance(uint32_t now);

    double carry() const { return carry_; }

private:
    double last_;
    double carry_ = 0.0;
};
