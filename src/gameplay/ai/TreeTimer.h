#pragma once
// The timers of the tree code: seconds elapsed of a duration; a duration of -1 means the timer
// is off.

struct TreeTimer {
    float elapsed = 0.0f;
    float duration = -1.0f;

    bool isOn() const { return duration != -1.0f; }
    // Runs from 0 to the given seconds.
    void start(float seconds) {
        elapsed = 0.0f;
        duration = seconds;
    }
    void stop() { duration = -1.0f; }
    // Adds the seconds; true once the elapsed time has reached the duration (a timer that is
    // off has always run out).
    bool advance(float seconds) {
        elapsed += seconds;
        return !(elapsed < duration);
    }
};
