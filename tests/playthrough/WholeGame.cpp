/*
 * Plays the real application inside the test process: keys and mouse go in through xdotool, and
 * the results are read from the game's own objects and from pictures of its frames. Game time
 * stands in `now` and moves only in advance(), through which the waits, walks and aims run, so a
 * hook in afterEachPass sees their passes too. A test first calls startFromTheLauncher(), then
 * gives the game window the focus, then calls learnTheMouseTurn(), because steering divides by the
 * turn measured there. Most helpers report failure by returning false; those with ASSERTs mark the
 * test as failed and return early.
 */
#include "playthrough/WholeGame.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "core/debug/DeveloperConsole.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/FadeManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "support/GameProcess.h"
#include "support/InkShapes.h"
#include "support/PixelDifference.h"
#include "support/ScreenPoints.h"
#include "support/SignReading.h"
#include "support/XWindows.h"

namespace window = platform::window;

namespace {

constexpr float pi = 3.14159265f;

// The angle is zero along +z and grows toward +x, so (1, 0) gives a quarter turn. Both points and
// camera directions go through here, which makes their headings comparable.
float headingOf(float x, float z) { return std::atan2(x, z); }

// Brings a difference of headings into the range from -pi to pi, so that steering takes the
// shorter way round: from -3.0 to 3.0 the difference 6.0 becomes about -0.28.
float wrapAngle(float a) {
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

// Steering reads the gameplay camera and not the active one, so a heading taken while a rail
// camera shows the scene is still the one the mouse turns.
Camera* gameplayCamera() { return CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera()); }

float cameraHeading() {
    const Vector4 forward = gameplayCamera()->getForward();
    return headingOf(forward.x, forward.z);
}

// xdotool's name for the key that types the character.
std::string keyFor(char c) {
    switch (c) {
        case ' ': return "space";
        case ':': return "colon";
        case '(': return "parenleft";
        case ')': return "parenright";
        case '"': return "quotedbl";
        case '_': return "underscore";
        case '.': return "period";
        case ',': return "comma";
        case '=': return "equal";
        // Letters and digits are their own key names; punctuation has to be spelled out above. A
        // console line with some other sign needs a case for it first.
        default: return std::string(1, c);
    }
}

btVector3 flat(const btVector3& v) { return btVector3(v.x(), 0, v.z()); }

// The aim's mark is on a surface: where the aim falls, whether it takes that ground or refuses it.
bool aimMarked(const ShadowActionsComponent* shadow) { return shadow->aimLight && shadow->aimLight->enabled; }

int channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }
// The three channels share one bound here and in nearWhite, so the order of the colours in the
// pixel makes no difference.
bool nearBlack(uint32_t p) { return channel(p, 16) < 10 && channel(p, 8) < 10 && channel(p, 0) < 10; }
bool nearWhite(uint32_t p) { return channel(p, 16) > 215 && channel(p, 8) > 215 && channel(p, 0) > 215; }

}  // namespace

void WholeGame::SetUp() {
    GameFrames::SetUp();
    // The game's process clock follows `now` and not the machine's time, so a run depends on the
    // passes made and not on how fast they ran.
    platform::clock::setProcessClockSource([this] { return long(now); });
    // The launcher keeps its choices in the folder it starts in.
    folder = std::make_unique<TemporaryFolder>();
    linkGameData(*folder);
}

void WholeGame::TearDown() {
    // Keys and buttons are held in the X server and not in this process. Without these releases, a
    // test that stopped in the middle of a walk or an aim would leave them down for the next one.
    xdo("keyup w shift space");
    xdo("mouseup 1");
    xdo("mouseup 3");
    // The source set in SetUp() captures this fixture, so it has to be taken out before the
    // fixture is gone.
    platform::clock::setProcessClockSource({});
    GameFrames::TearDown();
    // The launcher's window may never have been made, or may have closed already when the game
    // started; both cases are passed over.
    if (application.launcherWindow && window::isWindow(application.launcherWindow))
        window::destroyWindow(application.launcherWindow);
    folder.reset();
}

// Returns false if the launcher's window is not found in about a minute (600 tries, 100 ms apart),
// if the game has not opened within another minute, or if the game window's id cannot be found.
bool WholeGame::startFromTheLauncher(const std::string& keys) {
    application.createLauncherWindow();
    std::string launcher;
    for (int i = 0; i < 600 && launcher.empty(); ++i) {
        window::Message message;
        // No other loop runs yet, so the launcher's messages are handled here while the window is
        // being looked for.
        while (window::peekMessage(message))
            if (!window::isDialogMessage(application.launcherWindow, message)) {
                window::translateMessage(message);
                window::dispatchMessage(message);
            }
        launcher = findWindow("Duskwend");
        if (launcher.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (launcher.empty()) return false;
    focusWindow(launcher);
    tapKeys(keys);
    // The launcher's own loop, until its Start has opened the game window and the device.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The limit is in real time because no pass runs here and `now` stands still.
    while (application.launcherRunning && std::chrono::steady_clock::now() < end) {
        window::Message message;
        if (window::peekMessage(message)) {
            // The dialog check takes the Tab, arrow and Return keys that move through the
            // launcher's controls. A message it has handled must not be dispatched a second time.
            if (!window::isDialogMessage(application.launcherWindow, message)) {
                window::translateMessage(message);
                window::dispatchMessage(message);
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The loop above also ends on its time limit, so all three are asked: the launcher closed, the
    // game running and its device made.
    if (application.launcherRunning || !application.gameRunning || !application.device) return false;
    // The clock of the main loop starts now, as the game's does after the launcher.
    clock = StepClock(now);
    // The search is held to this process and to the exact title, so a game run by another process
    // is not picked up. The last match is taken.
    window = commandOutput("xdotool search --pid " + std::to_string(getpid()) + " --name '^Duskwend$' | tail -n 1");
    while (!window.empty() && window.back() == '\n') window.pop_back();
    return !window.empty();
}

// One step of the game: time moves by `ms`, then the pass runs, then a level's first frame is
// recorded, and the test's hook comes last. With 0 the pass runs while game time stands still. The
// short real sleep gives input sent through the X server a moment to arrive.
void WholeGame::advance(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    now += uint32_t(ms);
    // A pass that returns -1 is run again at the same time. Asking gameRunning as well keeps the
    // loop from spinning on once the game has ended.
    while (application.runPass(clock) == -1 && application.gameRunning) {}
    noteALevelsFirstFrame();
    if (afterEachPass) afterEachPass();
}

void WholeGame::noteALevelsFirstFrame() {
    World* world = World::getInstance();
    CameraSystem& cameras = CameraSystem::getInstance();
    Entity* gameplay = cameras.getGameplayCamera();
    // A new level is known by the new id of its gameplay camera. Until the world is the current
    // state and has such a camera nothing is recorded, and an id seen before means that this
    // level's first frame is already in the list.
    if (GameStateManager::getInstance().currentState() != world || !gameplay || gameplay->id == lastGameplayCameraId_)
        return;
    lastGameplayCameraId_ = gameplay->id;
    FirstFrame first;
    first.level = world->levelName;
    first.fromGameplayCamera = cameras.getActiveCamera() == gameplay;
    first.fromRailCamera = cameras.isRailCameraActive();
    first.playerDrawn = world->player && world->player->active;
    if (Camera* camera = CameraSystem::getCamera(cameras.getActiveCamera()))
        first.eyeToPlayer = btVector3(camera->eye.x, camera->eye.y, camera->eye.z).distance(playerPosition());
    firstFrames.push_back(first);
}

// The condition is asked before the first pass, so one that already holds costs no game time. It
// is asked once more for the result, so it should only look at things and change nothing.
bool WholeGame::passUntil(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit && !condition(); ++i) advance();
    return condition();
}

bool WholeGame::focusWithTheClockStill() {
    const std::string id = findWindow(window::getWindowText(application.gameWindow));
    if (id.empty()) return false;
    focusWindow(id);
    // Passes of 0 ms let the game take in its window messages without moving its time, so however
    // long the focus takes, the game is where it was. The real sleep between tries is what the
    // waiting lasts.
    for (int i = 0; i < 6000 && window::getFocus() != application.gameWindow; ++i) {
        advance(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (window::getFocus() != application.gameWindow) return false;
    advance(0);
    return true;
}

// The key is down for one pass and up for the next, so the game meets both changes at separate
// updates, and two presses in a row do not run together.
void WholeGame::press(const std::string& key) {
    holdKey(key);
    advance();
    releaseKey(key);
    advance();
}

// Error output is dropped and no result is returned, so a command that failed shows only in the
// game's state afterwards.
void WholeGame::xdo(const std::string& arguments) { commandOutput("xdotool " + arguments + " 2>/dev/null"); }

bool WholeGame::typeConsoleLine(const std::string& line) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    // The same key opens and closes the console, so its state is asked before each further press.
    for (int i = 0; i < 20 && !console.open; ++i) {
        tapKeys("backslash");
        advance(17);
    }
    if (!console.open) return false;
    // One character at each update, as a player types.
    for (char c : line) {
        tapKeys(keyFor(c));
        advance(17);
    }
    const bool typed = console.lines[0] == line;
    tapKeys("Return");
    advance(17);
    const bool ran = console.lines[1] == line;
    for (int i = 0; i < 20 && console.open; ++i) {
        tapKeys("backslash");
        advance(17);
    }
    // The console is closed before the result is given, so a mistyped line does not leave it open
    // to take the keys that follow.
    return typed && ran && !console.open;
}

// Measures how far the view turns for one pixel of mouse movement, sign included: if 120 pixels
// turn it by -0.3, turnPerPixel becomes -0.0025. The walks and aims divide by this value, so they
// need it set and not zero.
bool WholeGame::learnTheMouseTurn() {
    const float before = cameraHeading();
    xdo("mousemove_relative -- 120 0");
    advance();
    const float turned = wrapAngle(cameraHeading() - before);
    // A view that hardly moved means the mouse did not reach the game. Going on would store a
    // value near zero and make later moves enormous.
    if (std::fabs(turned) < 1e-3f) return false;
    turnPerPixel = turned / 120.0f;
    // And back, where the player looked.
    xdo("mousemove_relative -- -120 0");
    advance();
    return true;
}

bool WholeGame::faceToward(const btVector3& point) {
    for (int i = 0; i < 40; ++i) {
        const btVector3 at = playerPosition();
        const float error = wrapAngle(headingOf(point.x() - at.x(), point.z() - at.z()) - cameraHeading());
        if (std::fabs(error) < 0.05f) return true;
        // Each try sends the whole error as pixels, up to 300. With 0.0025 per pixel an error of
        // 1.0 asks for 400, gets 300, and the 0.25 that is left takes 100 on the next try.
        const int pixels = std::clamp(int(std::lround(error / turnPerPixel)), -300, 300);
        xdo("mousemove_relative -- " + std::to_string(pixels) + " 0");
        advance();
    }
    return false;
}

// Turns a list of points into the moving goal that walkAfter() steers to. The route must hold at
// least one point. Heights are left out of the distances, so a point's y has no effect.
bool WholeGame::walk(const std::vector<btVector3>& route, const std::function<bool()>& stop, int limit, float reach) {
    size_t next = 0;
    return walkAfter(
        [&](btVector3& point) {
            const btVector3 at = playerPosition();
            // On to the next point once this one is reached (the last within `reach`).
            while ((flat(route[next]) - flat(at)).length() < (next + 1 == route.size() ? reach : 1.0f)) {
                // Returning false tells walkAfter() that the route is done. Before that, the loop
                // can pass several points at once when they lie close together.
                if (next + 1 == route.size()) return false;
                ++next;
            }
            point = route[next];
            return true;
        },
        stop, limit);
}

// Holds the walk key and corrects the heading before each pass. `stop` is asked first, so a walk
// whose condition already holds takes no step toward its goal. Where a `stop` is given, only its
// coming true counts as success; reaching the end or the limit gives false.
bool WholeGame::walkAfter(const std::function<bool(btVector3&)>& nextPoint, const std::function<bool()>& stop, int limit) {
    bool arrived = false;
    for (int i = 0; i < limit; ++i) {
        if (stop && stop()) {
            arrived = true;
            break;
        }
        btVector3 point;
        // The way's end: arrived, unless the walk was to end on `stop` before it.
        if (!nextPoint(point)) {
            arrived = !stop;
            break;
        }
        const btVector3 at = playerPosition();
        const float error = wrapAngle(headingOf(point.x() - at.x(), point.z() - at.z()) - cameraHeading());
        const int pixels = std::clamp(int(std::lround(error / turnPerPixel)), -200, 200);
        if (pixels != 0) xdo("mousemove_relative -- " + std::to_string(pixels) + " 0");
        // The key is pressed once and stays down over the passes, so the player walks without a
        // break while the mouse turns the view.
        if (!walking) {
            xdo("keydown w");
            walking = true;
        }
        advance();
    }
    // The release comes on all ways out of the loop, and one more pass lets the game see it before
    // the caller goes on.
    xdo("keyup w");
    walking = false;
    advance();
    return arrived;
}

// Looks down step by step until the aim finds ground it accepts. The right button is still held on
// return, so that the caller can act on the aim; teleport() lets it go.
bool WholeGame::aimAtTheGround() {
    xdo("mousedown 3");
    ShadowActionsComponent* shadow = automaton()->shadowActions;
    auto aimed = [&] { return shadow->targetFound && shadow->targetValid; };
    if (!passUntil([&] { return playerState() == "idleShadow"; }, 100)) return false;
    const float start = gameplayCamera()->getForward().y;
    int direction = 1;
    for (int i = 0; i < 40 && !aimed(); ++i) {
        xdo("mousemove_relative -- 0 " + std::to_string(40 * direction));
        advance();
        // After four moves the view should be lower. If it is higher, the mouse's vertical
        // direction is the other way round, and the rest of the moves go the opposite way.
        if (i == 3 && gameplayCamera()->getForward().y > start) direction = -1;
    }
    return aimed();
}

// With toGo the target must be one the player could teleport to. Without it, ground that was found
// but refused is enough, as when a shadow is to be grown on a lit place.
bool WholeGame::aimAt(const btVector3& point, float within, bool toGo) {
    ShadowActionsComponent* shadow = automaton()->shadowActions;
    return steerTheAim(point, [&] {
        return shadow->targetFound && (shadow->targetValid || !toGo) &&
               (flat(shadow->target) - flat(point)).length() < within;
    });
}

bool WholeGame::aimTheMarkAt(const btVector3& point, float within) {
    ShadowActionsComponent* shadow = automaton()->shadowActions;
    // Compares the drawn mark's place and not the teleport target, so it also works where the aim
    // has a mark but no target to go to.
    return steerTheAim(point, [&] {
        return aimMarked(shadow) && (flat(shadow->aimPoint) - flat(point)).length() < within;
    });
}

// Brings the aim to a point by small mouse moves, measuring again after each. It gives up after 80
// and returns false; the right button stays down in either case.
bool WholeGame::steerTheAim(const btVector3& point, const std::function<bool()>& reached) {
    xdo("mousedown 3");
    ShadowActionsComponent* shadow = automaton()->shadowActions;
    if (!passUntil([&] { return playerState() == "idleShadow"; }, 100)) return false;
    // Whether a mouse move down the screen looks lower (1) or higher (-1), found on the first.
    int lower = 0;
    for (int i = 0; i < 80; ++i) {
        if (reached()) return true;
        const btVector3 at = flat(playerPosition()), wanted = flat(point);
        // Toward the point, and lower where the aim's mark falls short of it, higher where beyond
        // (the mark shows also on ground the aim refuses: a lit pool, say).
        const float error = wrapAngle(headingOf(wanted.x() - at.x(), wanted.z() - at.z()) - cameraHeading());
        const int across = std::clamp(int(std::lround(error / turnPerPixel)), -100, 100);
        int down = 20;  // nothing in reach: the view goes over the ground's end
        if (aimMarked(shadow)) {
            // How much farther from the player the mark lies than the wanted point. At 8 pixels
            // per unit, a mark 2 units too far gives 16 pixels toward a lower view, which draws it
            // nearer; from 2.5 units on, the 20-pixel limit holds.
            const float beyond = (flat(shadow->aimPoint) - at).length() - (wanted - at).length();
            down = std::clamp(int(std::lround(beyond * 8.0f)), -20, 20);
            // An error too small to round to a pixel still gets one, as 0.05 units would give 0.4
            // and so no move at all, and the aim could stand still just outside the accepted
            // distance.
            if (down == 0) down = beyond > 0 ? 1 : -1;
        }
        if (lower < 0) down = -down;
        const float before = gameplayCamera()->getForward().y;
        xdo("mousemove_relative -- " + std::to_string(across) + " " + std::to_string(down));
        advance();
        const float turned = gameplayCamera()->getForward().y - before;
        // Learned once, from the first move that visibly tilts the view: if the mouse went down
        // and the view sank, or both went up, it is 1, otherwise -1. Later moves are turned round
        // only for -1.
        if (lower == 0 && std::fabs(turned) > 1e-4f) lower = (turned < 0) == (down > 0) ? 1 : -1;
    }
    return false;
}

bool WholeGame::growAShadow(float radius) {
    ShadowActionsComponent* shadow = automaton()->shadowActions;
    xdo("mousedown 1");
    // The button is held until the shadow has at least the radius asked for, so it may end
    // slightly larger. The release below comes even if it never grew that far.
    const bool grown = passUntil([&] { return shadow->heldShadow && shadow->heldShadow->radius >= radius; }, 100);
    xdo("mouseup 1");
    return grown && passUntil([&] { return playerState() == "idleShadow"; }, 20);
}

// Needs the right button still held from an aim at a valid target. Both that button and the space
// key are released whether or not the teleport began, and success also needs the player back in
// the basic idle state.
bool WholeGame::teleport() {
    xdo("keydown space");
    const bool went = passUntil([&] { return playerState() == "teleporting"; }, 30);
    xdo("keyup space");
    xdo("mouseup 3");
    return went && passUntil([&] { return playerState() == "idleBasic"; }, 200);
}

Entity* WholeGame::player() { return World::getInstance()->player; }

AUTPlayer* WholeGame::automaton() {
    auto* component = player() ? EntityManager::getInstance().getComponent<AutomatComponent>(player()) : nullptr;
    // The cast is not checked at run time: it relies on the player's automaton being an AUTPlayer.
    // Without a player, as before a level has loaded, the result is null.
    return component ? static_cast<AUTPlayer*>(component->automat) : nullptr;
}

std::string WholeGame::playerState() { return automaton() ? automaton()->getState() : ""; }

int WholeGame::playerVisibility() {
    // -1 stands for no player or no shadow actions; withinTheEyesOf() then takes its default case
    // and reports the player as unseen.
    return automaton() && automaton()->shadowActions ? automaton()->shadowActions->visibility : -1;
}

bool WholeGame::playerOnShadow() { return playerVisibility() == ShadowActionsComponent::OnShadow; }

// Asks whether the player is near enough for the way he stands and inside the guard's wide view.
// Nothing here looks for walls, so a hidden player can still count as within the eyes, which makes
// the test stricter.
bool WholeGame::withinTheEyesOf(Entity* guard) {
    auto* data = guard ? EntityManager::getInstance().getComponent<EnemyDataComponent>(guard) : nullptr;
    if (!data || !data->transform) return false;
    float r2 = 0.0f;
    switch (playerVisibility()) {
        case ShadowActionsComponent::OnShadow: r2 = data->shadowRangeSq; break;
        case ShadowActionsComponent::Visible: r2 = data->sightRangeSq; break;
        case ShadowActionsComponent::Illuminated: r2 = data->litRangeSq; break;
        default: return false;  // blended or teleporting: not seen at all
    }
    // The range is a squared distance and the factor multiplies it as it is, so a factor of 4
    // doubles the reach. The larger of the two factors serves for any state but calm.
    if (data->alertState != EnemyDataComponent::Calm) r2 *= std::max(data->alertRangeFactor, data->chaseRangeFactor);
    const btVector3 at = playerPosition();
    return (at - positionOf(guard)).length2() < r2 && data->transform->isFacing(at, data->wideViewAngle);
}

btVector3 WholeGame::playerPosition() {
    AUTPlayer* body = automaton();
    // Without a body the origin is returned, which cannot be told from a real position there, so
    // callers should first know that a level has its player.
    return body && body->transform ? *body->transform->getPosition() : btVector3(0, 0, 0);
}

Entity* WholeGame::named(const std::string& name) { return EntityManager::getInstance().findEntityByName(name); }

btVector3 WholeGame::positionOf(Entity* entity) {
    auto* transform = entity ? EntityManager::getInstance().getComponent<TransformComponent>(entity) : nullptr;
    return transform ? *transform->getPosition() : btVector3(0, 0, 0);
}

Entity* WholeGame::newestSequence() {
    Entity* newest = nullptr;
    // Takes the sequence entity with the highest id as the newest. One without a behaviour tree is
    // passed over, because it would have no root to be named by.
    for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
        if (entity->tag == "CINE_SEQ" && behaviour->tree && (!newest || entity->id > newest->id)) newest = entity;
    return newest;
}

BehaviourTree* WholeGame::sequenceTree(Entity* sequence) {
    auto* behaviour = sequence ? EntityManager::getInstance().getComponent<BTComponent>(sequence) : nullptr;
    return behaviour ? behaviour->tree : nullptr;
}

std::string WholeGame::sequenceName() {
    BehaviourTree* tree = sequenceTree(newestSequence());
    return tree && tree->root ? tree->root->name : "";
}

std::string WholeGame::sequenceStep() {
    BehaviourTree* tree = sequenceTree(newestSequence());
    return tree && tree->current ? tree->current->name : "";
}

bool WholeGame::currentLevelIs(const std::string& level) {
    World* world = World::getInstance();
    // While a level change is requested the old world is still current, so a level about to be
    // left does not count. Asking for the player lets callers use it straight afterwards.
    return GameStateManager::getInstance().currentState() == world && world->levelName == level &&
           !world->levelChangeRequested && player() != nullptr;
}

int WholeGame::width() const { return application.width; }
int WholeGame::height() const { return application.height; }

double WholeGame::blackShare(const std::vector<uint32_t>& picture, int top, int bottom) const {
    const int w = width();
    // A picture that is too small, or a band without rows, counts as having no black, so the
    // letterbox check fails instead of reading past the end.
    if (picture.size() < size_t(w) * size_t(height()) || bottom <= top) return 0.0;
    int black = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x) black += nearBlack(picture[size_t(y) * size_t(w) + size_t(x)]);
    return double(black) / double((bottom - top) * w);
}

bool WholeGame::letterboxShown(const std::vector<uint32_t>& picture) const {
    const int h = height();
    // The bars cover an eighth of the screen each once they are down.
    const bool bars = blackShare(picture, 0, h / 8 - 2) > 0.99 && blackShare(picture, h * 7 / 8 + 2, h) > 0.99;
    // The middle must not be black too, or a screen faded to black would pass for a letterbox.
    return bars && blackShare(picture, h / 4, h * 3 / 4) < 0.9;
}

int WholeGame::subtitlePixels(const std::vector<uint32_t>& picture) const {
    const int w = width(), h = height();
    if (picture.size() < size_t(w) * size_t(h)) return 0;
    int n = 0;
    // The subtitle lies across the bottom: as wide as the screen, 96/1024 of it high.
    for (int y = h - w * 96 / 1024; y < h; ++y)
        for (int x = 0; x < w; ++x) n += nearWhite(picture[size_t(y) * size_t(w) + size_t(x)]);
    return n;
}

int WholeGame::creditsPixels(const std::vector<uint32_t>& picture) const {
    const int w = width(), h = height();
    if (picture.size() < size_t(w) * size_t(h)) return 0;
    int n = 0;
    // Only the middle half of the width between the letterbox bars is counted, at 640 x 480
    // columns 160 to 479 and rows 60 to 419, so subtitles at the bottom stay out of the count.
    for (int y = h / 8; y < h * 7 / 8; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) n += nearWhite(picture[size_t(y) * size_t(w) + size_t(x)]);
    return n;
}

bool WholeGame::titleOnScreen(const std::vector<uint32_t>& picture) const {
    const int w = width(), h = height();
    // Bright shapes are looked for from 5 to 65 hundredths of the height. At 480 rows a shape has
    // to be over 40 pixels high to count as a letter, which leaves out smaller text, and eight
    // such shapes make the title.
    const PixelArea logo{0, h * 5 / 100, w, h * 65 / 100};
    int letters = 0;
    for (const InkShape& shape : inkShapes(picture, w, logo, [](uint32_t c) { return luminance(c) > 200; }))
        letters += shape.height() > h / 12;
    return letters >= 8;
}

bool WholeGame::sequenceRuns(const std::string& root, int limit) {
    return passUntil([&] { return sequenceName() == root; }, limit);
}

std::function<bool()> WholeGame::whenASequenceStarts(const std::string& root) {
    // The name is captured as a copy, so the condition can outlive the caller's string. It holds
    // for as long as the newest sequence has that name, so it is also true at once if the scene is
    // already running.
    return [this, root] { return sequenceName() == root; };
}

void WholeGame::note(const std::string& what) {
    std::printf("[playthrough] %s (game time %.1f s, %s, at %.1f %.1f)\n", what.c_str(), (now - 1000) / 1000.0,
                World::getInstance()->levelName.c_str(), playerPosition().x(), playerPosition().z());
    // Flushed at once, so that the last note is still in the log if the game crashes afterwards.
    std::fflush(stdout);
}

bool WholeGame::onScreen(const btVector3& point, int& x, int& y) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    if (!camera || !screenPosition(Vector3(point.x(), point.y(), point.z()), camera->viewProjection, width(), height(), x, y))
        return false;
    // Leaves a margin of 8 pixels and keeps out of the area of the letterbox bars: at 640 x 480, x
    // from 8 to 631 and y from 68 to 411.
    return x >= 8 && x < width() - 8 && y >= height() / 8 + 8 && y < height() * 7 / 8 - 8;
}

void WholeGame::teleportIntoAShadowGrownAt(const btVector3& cover, float radius, const std::string& place) {
    // The first aim accepts refused ground, because the place is still lit. Only after the shadow
    // has grown does the second aim ask for a target the player can go to.
    ASSERT_TRUE(aimAt(cover, 0.75f, false)) << "the aim finds " << place;
    ASSERT_TRUE(growAShadow(radius)) << "the left button grows a shadow there";
    note("a shadow on " + place);
    ASSERT_TRUE(aimAt(cover, 0.75f, true)) << "the aim finds the shadow";
    ASSERT_TRUE(teleport()) << "space teleports into it";
    // The player's own height is put into the wanted point, so that only the distance over the
    // ground counts.
    EXPECT_LT((playerPosition() - btVector3(cover.x(), playerPosition().y(), cover.z())).length(), 1.5f);
    EXPECT_TRUE(playerOnShadow()) << "in the shadow grown there";
    note("the teleport into it");
}

void WholeGame::killFromBehind(const std::string& name, const std::vector<btVector3>& approach, bool inTheDark) {
    Entity* guard = named(name);
    ASSERT_NE(guard, nullptr) << name;
    auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(guard);
    ASSERT_NE(data, nullptr) << name;
    auto withinReach = [&] {
        const btVector3 p = playerPosition(), at = positionOf(guard);
        // The two distances are added, not taken as a straight line: 1.2 along x and 0.9 along z
        // make 2.1, which is not yet near enough.
        return std::fabs(p.x() - at.x()) + std::fabs(p.z() - at.z()) < 2.0f;
    };
    // The approach, then on to a step behind the guard, wherever it is by then.
    size_t next = 0;
    // The goal is worked out anew before each pass, so the player follows a guard who walks on. It
    // never reports an end, so the walk stops only within reach of the guard or at the limit of
    // 900 passes.
    ASSERT_TRUE(walkAfter(
        [&](btVector3& point) {
            while (next < approach.size() && (flat(approach[next]) - flat(playerPosition())).length() < 1.0f) ++next;
            if (next < approach.size()) {
                point = approach[next];
                return true;
            }
            btVector3 front;
            data->transform->getFrontFlipX(front);
            // Half a unit behind the guard's back. The front is flattened before it is normalized,
            // so a tilt does not shorten the distance.
            point = positionOf(guard) - flat(front).normalized() * 0.5f;
            return true;
        },
        withinReach, 900))
        << "behind " << name;
    if (inTheDark) {
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
    }
    // Asked before the click, as the state to be proved is that of a guard about to be surprised.
    EXPECT_EQ(data->alertState, EnemyDataComponent::Calm) << name << " has not noticed the player";
    xdo("click 1");
    ASSERT_TRUE(passUntil([&] { return playerState() == "silentMurder"; }, 20)) << "the left button kills";
    EXPECT_TRUE(CameraSystem::getInstance().isKillCameraShown()) << "the kill is shown by the kill camera";
    note("the kill of " + name);
    ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 300));
    if (inTheDark) {
        // In the dark the guard's entity itself goes inactive; in the light, below, it stays and
        // only its enemy data is switched off.
        ASSERT_TRUE(passUntil([&] { return !guard->active; }, 100)) << "the shadows take the body";
    } else {
        ASSERT_TRUE(passUntil([&] { return !data->enabled; }, 100)) << "the guard is a corpse";
    }
}

void WholeGame::watchTheGuards() {
    highestAlert.clear();
    inSight.clear();
    // This replaces whatever hook was set before. A test with a hook of its own has to add it
    // after this call and call this one from it, as the village's story does with its record of
    // sequences.
    afterEachPass = [this] {
        const btVector3 at = playerPosition();
        const bool killing = playerState() == "silentMurder";
        for (auto [entity, data] : EntityManager::getInstance().getComponents<EnemyDataComponent>()) {
            // Dead and inactive guards are left out, and so is the one being killed, since the
            // player has to stand right beside him.
            if (!entity->active || !data->enabled || (killing && entity == automaton()->killTarget)) continue;
            // The highest state is kept, so an alert that rose and calmed down again still counts.
            // A guard who stayed calm gets an entry too, which shows that he was watched.
            highestAlert[entity->name] = std::max(highestAlert[entity->name], data->alertState);
            if (withinTheEyesOf(entity))
                inSight.push_back(entity->name + " at (" + std::to_string(at.x()) + ", " + std::to_string(at.z()) + ")");
        }
    };
}

void WholeGame::noGuardSawThePlayer() {
    // Watching ends here, and with it any hook wrapped around it, so passes made later add nothing
    // to the record.
    afterEachPass = nullptr;
    // Without this, a run in which no guard was ever watched would pass, as the loop below would
    // have nothing to check.
    EXPECT_FALSE(highestAlert.empty());
    for (const auto& [guard, alert] : highestAlert) EXPECT_EQ(alert, EnemyDataComponent::Calm) << guard;
    EXPECT_EQ(inSight.size(), 0u) << "in a guard's sight first: " << (inSight.empty() ? "" : inSight.front());
}

bool WholeGame::seeLetterbox(int limit) {
    for (int i = 0; i < limit; ++i) {
        if (CameraSystem::getInstance().isRailCameraActive() && letterboxShown(frame())) return true;
        advance();
    }
    return false;
}

bool WholeGame::signShown(const std::string& sign) {
    Entity* entity = named(sign + "_k");
    if (!entity) return false;
    const auto& signs = FadeManager::getInstance().signs;
    auto entry = signs.find(entity->id);
    // A sign with no entry in the manager counts as not shown, the same as one whose entry is
    // false.
    return entry != signs.end() && entry->second;
}

void WholeGame::readTheSign(Entity* sign, const std::vector<std::string>& lines, int smallestLetter) {
    const std::vector<uint32_t> picture = frame();
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    float boardHeight = 0;
    const PixelArea area = boardInsideFrame(sign, camera->viewProjection, width(), height(), boardHeight);
    // The board has to lie wholly inside the picture before it is read, since cut-off letters
    // would look like wrong text.
    EXPECT_TRUE(area.left > 0 && area.top > 0 && area.right < width() && area.bottom < height())
        << sign->name << " on the screen";
    EXPECT_TRUE(signSays(readSign(picture, width(), area), lines, smallestLetter)) << sign->name;
}

bool WholeGame::boardWhollyOnScreen(Entity* sign) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    float boardHeight = 0;
    const PixelArea area = boardInsideFrame(sign, camera->viewProjection, width(), height(), boardHeight);
    // The bounds are strict: a board that touches an edge counts as cut off.
    return area.left > 0 && area.top > 0 && area.right < width() && area.bottom < height();
}

void WholeGame::theSignIsDrawn(const std::string& name) {
    Entity* sign = named(name + "_k");
    if (!sign) {
        ADD_FAILURE() << "the level has the sign " << name;
        return;
    }
    EXPECT_TRUE(signShown(name));
    ASSERT_TRUE(passUntil([&] { return sign->active; }, 20));
    EXPECT_TRUE(boardWhollyOnScreen(sign)) << sign->name << " on the screen";
    const std::vector<uint32_t> withSign = frame();
    // The same moment is drawn once with and once without the sign, with no pass in between, so
    // the pixels that differ are the sign's. It is switched on again before the check.
    sign->active = false;
    const std::vector<uint32_t> withoutSign = frame();
    sign->active = true;
    EXPECT_GT(changedPixels(withSign, withoutSign, 16), 40) << "the sign is drawn in the game window";
}

void WholeGame::theSignIsNotDrawn(const std::string& name) {
    Entity* sign = named(name + "_k");
    if (!sign) {
        ADD_FAILURE() << "the level has the sign " << name;
        return;
    }
    EXPECT_FALSE(signShown(name)) << name << " is taken down";
    auto* board = EntityManager::getInstance().getComponent<ModelComponent>(sign);
    ASSERT_NE(board, nullptr);
    // Its fade out, if one runs, is over.
    EXPECT_TRUE(passUntil([&] { return !sign->active || board->tint.w <= 0.0f; }, 40)) << name << " fades out";
    EXPECT_TRUE(boardWhollyOnScreen(sign)) << sign->name << "'s place on the screen";
    const std::vector<uint32_t> now = frame();
    const bool wasActive = sign->active;
    const Vector4 tint = board->tint;
    sign->active = false;
    const std::vector<uint32_t> without = frame();
    // A third picture with the sign forced to full strength proves that it would be visible from
    // here. Otherwise finding no difference could just mean that something stands in front of it.
    sign->active = true;
    board->tint.w = 1.0f;
    const std::vector<uint32_t> upThere = frame();
    // The sign gets back its own state and tint before the checks, so the game goes on as if
    // nothing had been tried.
    sign->active = wasActive;
    board->tint = tint;
    EXPECT_EQ(changedPixels(now, without, 16), 0) << name << " is not drawn in the game window";
    EXPECT_GT(changedPixels(upThere, without, 16), 40) << name << " would be seen there";
}

void WholeGame::theSignShows(const std::string& name, const std::vector<std::string>& lines) {
    theSignIsDrawn(name);
    if (HasFatalFailure()) return;
    readTheSign(named(name + "_k"), lines, 7);
}

// The words are the English ones, so the launcher must have been set to English before.
void WholeGame::theCrowsHintShows() { theSignShows("t007", {"C key", "call the crow"}); }
