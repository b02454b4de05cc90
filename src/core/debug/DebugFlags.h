#pragma once
// The global block of debug switches and the per-system timings the debug overlay shows, with
// the debug keys that change them and the overlay that shows them while debug mode is on.

class DebugFlags {
public:
    static DebugFlags& getInstance();

    bool setDebugMode(bool on);
    bool toggleAIPaused();
    bool toggleAnimationPaused();
    bool toggleAIDebugDraw();
    bool toggleAutomatDebugDraw();
    bool toggleGraphDebugDraw();
    bool toggleTriggers();

    void markFrameStart();
    void markLapStart();

    // The physics view: off, wireframe and boxes, wireframe, boxes.
    void cycleBulletDebugMode();
    // Once per World update, in debug mode: the first debug key that passes its test acts.
    void handleDebugKeys(float seconds);
    // From the World's render in debug mode, after the other overlays: the statistics, the
    // update times and the debug drawings.
    void renderOverlay();

    // A float of the game's effect, 1.0 where the effect cannot give it.
    static float effectFloat(const char* name);

    // Indices into systemTimes.
    enum SystemTime {
        CameraSystemTime,
        AutomatSystemTime,
        AnimationSystemTime,
        ShadowSystemTime,
        RendererSystemTime,
        BTSystemTime,
        TriggerSystemTime,
        PhysicsSystemTime,
        SoundSystemCpu,
        systemTimeCount
    };

    bool debugMode = false;
    bool debugAllowed = false;
    int drawMode = 0;  // 0 deferred, 1 forward, 2 wireframe, 3 render targets
    int physicsDebugMode = 0;
    int drawnObjects = 0;
    bool playerLocked = false;
    bool aiPaused = false;
    bool animationPaused = false;
    bool graphDebugDraw = false;
    bool automatDebugDraw = false;
    bool aiDebugDraw = false;
    bool triggersOn = true;
    bool postFxOn = true;
    bool lightsOn = true;
    bool particlesOn = true;
    // The fog pass of the post-processing chain; no key or script changes it (the benchmarks time
    // the frame without it).
    bool fogOn = true;
    double frameStart = 0;  // milliseconds of the multimedia timer
    double lapStart = 0;
    double systemTimes[systemTimeCount] = {};
    double lastOverlayTime;
    double fps = 0;

private:
    DebugFlags();
};
