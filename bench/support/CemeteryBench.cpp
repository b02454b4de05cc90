/*
 * Brings the game from process start to steady gameplay in the cemetery level, then gives
 * benchmarks the tools to time frames there. openCemetery sets up the global application, then
 * runs main-loop passes in passUntil, with sequenceRuns and whyNotTheGameplayView as the
 * conditions it waits on; a wait that runs out ends the process through fail. finishFrame and
 * focusGameWindow use the device and window held by application, so openCemetery has to come
 * first. processCpuSeconds stands alone.
 */
#include "support/CemeteryBench.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/Application.h"
#include "core/StepClock.h"
#include "core/WindowProcedure.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Device.h"
#include "platform/math/VectorTransforms.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {

// Set at the start of each openCemetery call so that fail can name the benchmark. Only the pointer
// is kept, so the text must live at least until that call returns.
const char* openingBenchmark = "";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", openingBenchmark, what.c_str());
    std::exit(1);
}

// Main-loop passes on the real clock, as the game's loop runs them, until the condition holds;
// false when it does not within the seconds.
bool passUntil(StepClock& clock, const std::function<bool()>& condition, double seconds) {
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that came true in the last pass still
    // counts, however long that pass took.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end || !application.gameRunning) return false;
        application.runPass(clock);
    }
    return true;
}

// A cinematic sequence with that root runs.
bool sequenceRuns(const std::string& root) {
    for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
        if (entity->tag == "CINE_SEQ" && behaviour->tree && behaviour->tree->root && behaviour->tree->root->name == root)
            return true;
    return false;
}

// What is wrong with the view for the gameplay view behind the born player; "" when nothing.
std::string whyNotTheGameplayView() {
    // The tests build on each other: later ones use the player, camera and transform that earlier
    // ones found to be there, so their order matters. The first that fails gives the reason.
    World& world = *World::getInstance();
    CameraSystem& cameras = CameraSystem::getInstance();
    Entity* player = world.player;
    if (!player || !player->active) return "the player is not born";
    if (DebugFlags::getInstance().playerLocked) return "the player is still held";
    if (cameras.isIntroLocked()) return "the camera is still held for the intro";
    if (!cameras.getGameplayCamera() || cameras.getActiveCamera() != cameras.getGameplayCamera())
        return "the gameplay camera is not the one showing";
    Camera* camera = CameraSystem::getCamera(cameras.getActiveCamera());
    auto* follow = camera ? dynamic_cast<CameraController3rd*>(camera->controller) : nullptr;
    if (!follow || follow->target != player) return "the gameplay camera does not follow the player";
    const Letterbox& letterbox = cameras.getLetterbox();
    // A letterbox no longer marked as shown is not enough: each bar must also be within one unit
    // of its hidden position, so bars still sliding away count as over the screen.
    if (letterbox.shown || letterbox.topOffset() > letterbox.topBarHidden + 1 ||
        letterbox.bottomOffset() < letterbox.bottomBarHidden - 1)
        return "the letterbox is still over the screen";
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(player);
    if (!transform) return "the player has no place";
    const btVector3 at = *transform->getPosition();
    const btVector3 eye(camera->eye.x, camera->eye.y, camera->eye.z);
    const btVector3 forward(camera->forward.x, camera->forward.y, camera->forward.z);
    const btVector3 toPlayer = at - eye;
    // The dot product is positive only when the player lies ahead of the eye. With a forward of
    // length one, a player 3 units straight ahead gives 3 and passes, one 3 units behind gives -3,
    // and one 6 units ahead fails on distance.
    if (toPlayer.length() > 5.0f || toPlayer.dot(forward) <= 0.0f) return "the camera is not close behind the player";
    btVector3 facing;
    transform->getFrontFlipX(facing);
    // Heights are zeroed so that a camera tilted down is judged by its heading alone.
    if (btVector3(facing.x(), 0, facing.z()).dot(btVector3(forward.x(), 0, forward.z())) <= 0.0f)
        return "the camera looks at the player from the front";
    const Vector3 point(at.x(), at.y(), at.z());
    Vector4 clip;
    vec3Transform(&clip, &point, &camera->viewProjection);
    // A w of zero or less is ruled out first, which also keeps the divisions valid. With w = 4, an
    // x of 3 gives 0.75 and is on the screen, while 5 gives 1.25 and is not.
    if (clip.w <= 0 || std::fabs(clip.x / clip.w) > 1 || std::fabs(clip.y / clip.w) > 1)
        return "the player is not on the screen";
    return "";
}

}  // namespace

void openCemetery(const char* benchmarkName) {
    static bool open = false;
    openingBenchmark = benchmarkName;
    if (open) {
        // What the benchmarks before this one ran may have moved the game on.
        const std::string fault = whyNotTheGameplayView();
        if (!fault.empty()) fail("the view is no longer the gameplay view: " + fault);
        return;
    }
    // Drops the program's name and its folder: /b/bench/draw leads to /b/run. Relative paths then
    // resolve there, wherever the benchmark was started from.
    std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run");
    World::getInstance()->levelName = "cementerio";
    // finishFrame writes the same 800 x 600 into its copy surface, so the two must change
    // together.
    application.width = 800;
    application.height = 600;
    application.fullscreen = 0;
    // passUntil gives up as soon as this is false, so it has to be set before the first wait.
    application.gameRunning = true;
    application.initD3D();
    if (!application.device) fail("no display or device (run under Xvfb)");
    // The loading state enters the World, which loads the level; the intro fades in and its
    // title waits for Enter.
    CameraSystem& cameras = CameraSystem::getInstance();
    StepClock clock(platform::clock::getTickCount());
    // Both are awaited because Enter is meant for the title, which may appear some passes after
    // the sequence begins.
    if (!passUntil(clock, [&] { return sequenceRuns("cineSeq01") && cameras.getTitleLogo().shown; }, 120))
        fail("the cemetery's intro did not come to its title");
    // Enter, as the game window takes a key press: its window procedure's key-down message.
    windowProcedure(application.gameWindow, window::MsgKeyDown, window::key::Return, 0);
    if (!passUntil(clock, [&] { return !cameras.getTitleLogo().shown; }, 10)) fail("Enter did not start the intro");
    // Its rails run to the player's birth and hand over to the gameplay camera behind the player.
    if (!passUntil(clock, [&] { return !sequenceRuns("cineSeq01") && whyNotTheGameplayView().empty(); }, 120))
        fail(sequenceRuns("cineSeq01") ? "the intro did not end"
                                       : "after the intro the view is not the gameplay view: " + whyNotTheGameplayView());
    // Set only once all the waits have succeeded, so later calls take the short path that just
    // checks the view.
    open = true;
}

void finishFrame() {
    gfx::Device* device = application.device;
    // Made on the first call and kept for the process, so later frames pay for the read-back but
    // not for another surface.
    static gfx::Surface* copy = nullptr;
    if (!copy) device->createOffscreenPlainSurface(800, 600, gfx::FormatA8R8G8B8, gfx::PoolSystemMem, &copy, nullptr);
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    device->getRenderTargetData(back, copy);
    back->release();
}

bool focusGameWindow() {
    // The process id keeps other running copies of the game out of the search, and the anchored
    // name keeps out this process's other windows, such as the one PlainGlBatch titles "plain
    // OpenGL".
    const std::string command = "xdotool search --pid " + std::to_string(getpid()) +
                                " --name '^Duskwend$' windowfocus --sync >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    // 2500 turns with a 2 ms sleep give the focus about five seconds to arrive.
    for (int i = 0; i < 2500 && window::getFocus() != application.gameWindow; ++i) {
        window::Message message;
        while (window::peekMessage(message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked again because the loop also ends when its turns run out.
    return window::getFocus() == application.gameWindow;
}

// Meant for differences between two readings. These can exceed the elapsed time: four threads busy
// for one second add about four.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
