#include "core/StepClock.h"

#include <algorithm>
#include <cmath>

int StepClock::advance(uint32_t now) {
    const double current = static_cast<double>(now);
    const double elapsed = current - last_;
    last_ = current;
    if (elapsed <= 0) return 0;
    carry_ += elapsed / stepMilliseconds;
    const int steps = static_cast<int>(std::floor(carry_));
    carry_ -= steps;
    // Steps beyond the cap are dropped: the carry has already given them up.
    return std::min(steps, maxStepsPerPass);
}
