#pragma once
// Runs a cinematic sequence in a real level through the World's update, with the multimedia timer
// driven in steps of 1/8 s (so the sequences' timers add up exactly), each update followed by a
// render on a small real device (the rails and overlays move as they do in the game). Each update the timeline notes what changed, in a fixed
// order: the step the sequence resumes at ("-> step") or its end ("gone"), the current rail, new
// plays on the goddess's channel and of the music, target volumes of the music, the subtitle, the
// tutorial signs, the player's lock, cinematic hold, activity and watched states, the fade, the
// title logo, the intro lock, the letterbox, the credits, the level asked for, and watched
// entities that went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/input/InputManager.h"
#include "core/script/FadeManager.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/clock/Clock.h"
#include "support/LevelFolder.h"

namespace sequence_timeline {

struct Event {
    float at;
    std::string text;
};

// An expected event: its text, and unless `at` is negative its time, counted from the start of
// the sequence or, with an anchor, from the latest earlier expected event of that text.
struct Expected {
    Expected(const char* text, float at = -1.0f, const char* anchor = "") : text(text), at(at), anchor(anchor) {}
    std::string text;
    float at;
    std::string anchor;
};

class SequenceTimeline : public GraphicsTestDevice {
public:
    static constexpr int tickMs = 125;
    static constexpr float tick = 0.125f;

protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        platform::clock::setTimerSource([this] { return now; });
        platform::clock::setProcessClockSource([this] { return long(now); });
        DebugFlags& flags = DebugFlags::getInstance();
        flags.debugAllowed = false;
        // The level's own triggers would start the story's sequences; each test starts its own.
        flags.triggersOn = false;
        application.subtitles = 1;
    }
    void TearDown() override {
        application.subtitles = 0;
        platform::clock::setTimerSource({});
        platform::clock::setProcessClockSource({});
        GraphicsTestDevice::TearDown();
        folder.reset();
    }

    World& world() { return *World::getInstance(); }
    CameraSystem& cameras() { return CameraSystem::getInstance(); }
    InputManager& input() { return *InputManager::getInstance(); }
    EntityManager& entities() { return EntityManager::getInstance(); }
    Entity* named(const std::string& name) { return entities().findEntityByName(name); }
    AUTPlayer* automaton() {
        Entity* player = world().player;
        auto* component = player ? entities().getComponent<AutomatComponent>(player) : nullptr;
        return component ? dynamic_cast<AUTPlayer*>(component->automat) : nullptr;
    }

    // A level loaded before is unloaded first, as a level change does.
    void enter(const std::string& level) {
        if (world().player || EntityManager::getInstance().findEntityByName("stone")) world().unloadLevel();
        world().levelName = level;
        world().enter();
        observe(false);
    }
    // One fixed update an eighth of a second after the last, then the render side: rails and
    // overlays, as the World's render runs them.
    void update() {
        now += tickMs;
        input().update(1.0f / 60.0f);
        world().update(1.0f / 60.0f);
        world().render();
    }
    // Updates for the seconds without noting anything (a level's own opening to pass).
    void settle(float seconds) {
        for (float t = 0; t < seconds; t += tick) update();
        observe(false);
    }

    // Starts the sequence through the entity factory and notes what its start-up did at time 0;
    // then follows the newest sequence, or the newest of the root name given (a sequence may
    // start another).
    void start(int kind, const std::string& root = "") {
        observe(false);
        EntityFactory::getInstance().createCinematicSequence(kind);
        adopt(root);
    }
    // Follows the newest sequence (one the level started), or the newest of the root name
    // given, from time 0.
    void adopt(const std::string& root = "") {
        elapsed = 0;
        log.clear();
        sequence = nullptr;
        for (auto [entity, behaviour] : entities().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && (root.empty() || rootOf(behaviour->tree) == root) &&
                (!sequence || entity->id > sequence->id))
                sequence = entity;
        ASSERT_NE(sequence, nullptr);
        sequenceId = sequence->id;
        observe(true);
    }
    // The newest sequence's steps, by root name; empty without one.
    std::string newestSequenceRoot() {
        Entity* newest = nullptr;
        for (auto [entity, behaviour] : entities().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && behaviour->tree && (!newest || entity->id > newest->id)) newest = entity;
        return newest ? rootOf(entities().getComponent<BTComponent>(newest)->tree) : "";
    }
    // The sequences of the level running with that root name.
    int sequencesRunning(const std::string& root) {
        int count = 0;
        for (auto [entity, behaviour] : entities().getComponents<BTComponent>())
            count += entity->tag == "CINE_SEQ" && rootOf(behaviour->tree) == root;
        return count;
    }
    static std::string rootOf(const BehaviourTree* tree) { return tree && tree->root ? tree->root->name : ""; }
    BehaviourTree* tree() {
        Entity* entity = entities().getEntityById(sequenceId);
        auto* behaviour = entity ? entities().getComponent<BTComponent>(entity) : nullptr;
        return behaviour ? behaviour->tree : nullptr;
    }
    bool running() { return entities().getEntityById(sequenceId) != nullptr; }

    // Updates until the sequence is gone or the seconds are over; before each update `act` may
    // give input for the time it is handed.
    void runFor(float seconds, const std::function<void(float)>& act = {}) {
        const float end = elapsed + seconds;
        while (elapsed < end) {
            if (act) act(elapsed + tick);
            update();
            elapsed += tick;
            observe(true);
            if (!running() && log.size() && log.back().text == "gone") return;
        }
    }

    // The events as lines "time text", for failure messages.
    std::string dump() const {
        std::ostringstream out;
        for (const Event& event : log) out << event.at << "  " << event.text << "\n";
        return out.str();
    }
    void expectTimeline(const std::vector<Expected>& expected) {
        std::vector<std::string> got, want;
        for (const Event& event : log) got.push_back(event.text);
        for (const Expected& e : expected) want.push_back(e.text);
        ASSERT_EQ(got, want) << dump();
        for (size_t i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            if (e.at < 0) continue;
            float from = 0;
            if (!e.anchor.empty()) {
                size_t j = i;
                while (j > 0 && expected[j - 1].text != e.anchor) --j;
                ASSERT_GT(j, 0u) << "no anchor " << e.anchor << " before " << e.text;
                from = log[j - 1].at;
            }
            EXPECT_NEAR(log[i].at - from, e.at, 1e-4) << e.text << " (from " << (e.anchor.empty() ? "start" : e.anchor)
                                                      << ")\n"
                                                      << dump();
        }
    }

    std::unique_ptr<LevelFolder> folder;
    uint32_t now = 100000;
    float elapsed = 0;
    std::vector<Event> log;
    Entity* sequence = nullptr;
    int sequenceId = -1;
    // Player states and entities the timeline notes.
    std::set<std::string> watchedStates = {"reborn", "crouchRecharge", "doorCG", "silentMurder"};
    std::set<std::string> watchedEntities;

private:
    struct Snapshot {
        std::string step;
        bool alive = false;
        int rail = -1;
        std::map<std::string, platform::sound::Channel> channels;
        std::map<std::string, float> targets;
        std::string subtitle;
        std::map<int, bool> signs;
        bool locked = false, hold = false, playerActive = false;
        std::string state;
        bool fadeToBlack = false, logo = false, introLock = false, letterbox = false, letterboxLocked = false;
        bool credits = false;
        std::string level;
        std::set<std::string> present;
    };

    Snapshot snapshot() {
        Snapshot s;
        if (BehaviourTree* t = tree()) {
            s.alive = true;
            s.step = t->current ? t->current->name : "";
        }
        CameraSystem& c = cameras();
        s.rail = c.getCurrentRailId();
        for (auto& [name, record] : SoundSystem::getInstance().instances) {
            if (record->channelName == "goddess" || music.count(name)) s.channels[name] = record->channel;
            if (music.count(name)) s.targets[name] = record->targetVolume;
        }
        s.subtitle = c.getSubtitles().currentSubtitle;
        if (!s.subtitle.empty()) s.subtitle += " " + number(c.getSubtitles().subtitleSeconds);
        s.signs = FadeManager::getInstance().signs;
        s.locked = DebugFlags::getInstance().playerLocked;
        if (AUTPlayer* a = automaton()) {
            s.hold = a->cinematicHold;
            s.state = a->getState();
        }
        s.playerActive = world().player && world().player->active;
        s.fadeToBlack = c.getFade().fadeToBlack;
        s.logo = c.getTitleLogo().shown;
        s.introLock = c.isIntroLocked();
        s.letterbox = c.getLetterbox().shown;
        s.letterboxLocked = c.getLetterbox().locked;
        s.credits = c.getCredits().on;
        s.level = world().levelChangeRequested ? world().levelName : "";
        for (const std::string& name : watchedEntities)
            if (named(name)) s.present.insert(name);
        return s;
    }
    static std::string number(float value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    void note(const std::string& text) { log.push_back({elapsed, text}); }
    void flag(bool before, bool after, const std::string& name) {
        if (before != after) note(name + (after ? " 1" : " 0"));
    }

    // Notes what changed since the last observation (when noting at all).
    void observe(bool noting) {
        Snapshot s = snapshot();
        if (noting) {
            const Snapshot& p = last;
            if (s.alive && s.step != p.step && !s.step.empty()) note("-> " + s.step);
            if (p.alive && !s.alive) note("gone");
            if (s.rail != p.rail) note("rail " + std::to_string(s.rail));
            for (auto& [name, channel] : s.channels) {
                auto before = p.channels.find(name);
                if (before == p.channels.end() || before->second != channel) note("play " + name);
            }
            for (auto& [name, target] : s.targets) {
                auto before = p.targets.find(name);
                auto channelBefore = p.channels.find(name);
                const bool replayed = channelBefore == p.channels.end() || channelBefore->second != s.channels[name];
                if (!replayed && before != p.targets.end() && before->second != target)
                    note("target " + name + " " + number(target));
            }
            if (s.subtitle != p.subtitle) note("subtitle " + (s.subtitle.empty() ? std::string("off") : s.subtitle));
            for (auto& [id, on] : s.signs) {
                auto before = p.signs.find(id);
                if (before != p.signs.end() && before->second == on) continue;
                Entity* sign = entities().getEntityById(id);
                std::string name = sign ? sign->name : "?";
                if (name.size() > 2) name.resize(name.size() - 2);
                note("sign " + name + (on ? " on" : " off"));
            }
            flag(p.locked, s.locked, "locked");
            flag(p.hold, s.hold, "hold");
            flag(p.playerActive, s.playerActive, "player");
            if (s.state != p.state && watchedStates.count(s.state)) note("state " + s.state);
            flag(p.fadeToBlack, s.fadeToBlack, "fade to black");
            flag(p.logo, s.logo, "logo");
            flag(p.introLock, s.introLock, "intro lock");
            flag(p.letterbox, s.letterbox, "letterbox");
            flag(p.letterboxLocked, s.letterboxLocked, "letterbox locked");
            flag(p.credits, s.credits, "credits");
            if (s.level != p.level && !s.level.empty()) note("level " + s.level);
            for (const std::string& name : p.present)
                if (!s.present.count(name)) note("went " + name);
        }
        last = s;
    }

    const std::set<std::string> music = {"intro", "credits", "patio", "opening_door"};
    Snapshot last;
};

}  // namespace sequence_timeline
