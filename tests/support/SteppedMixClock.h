#pragma once
// Drives the silent output's mix clock by hand while it lives: an update mixes exactly the time
// advanced since the update before, however fast or slow the machine runs. Make it before the
// sound system opens its output.
class SteppedMixClock {
public:
    SteppedMixClock();
    ~SteppedMixClock();
    SteppedMixClock(const SteppedMixClock&) = delete;
    SteppedMixClock& operator=(const SteppedMixClock&) = delete;

    void advance(double seconds) { now_ += seconds; }
    double now() const { return now_; }

private:
    double now_ = 0.0;
};
