#pragma once
// What scripts may do to the game, bound as the script class "luaMgr": each method is a thin
// forward to the operation of the system it concerns. The class holds no data; every instance
// acts on the same singletons. The cinematic sequences also call some methods directly.
//
// A method that needs something the level lacks says so on the debug output and does nothing:
// the player (createEnemy, setPlayerLife, updatePlayerRespawn, setPlayerPos), a named point of
// the player (updatePlayerRespawn, setPlayerPos), the gameplay camera (setCamDist), a guard of
// that id (destroyEnemy), the level file (loadScene). Names that match no entity, sign or
// subtitle (enableEntity, disableEntity, t_entity, enableTutorial, disableTutorial, enableSub)
// do nothing without a word, and a cinematic kind that does not exist starts nothing
// (execCineSeq). A goddess's voice whose file cannot be played is named by the sound system.
#include <string>

class LuaHelper {
public:
    // The script name and information text of the class.
    static constexpr const char* scriptName = "luaMgr";
    static constexpr const char* infoText = "lh=lua helper, calls super cool functions in the game's engine";

    void tdc();
    void setCamDist(float distance);
    // A guard placed as the player is, moved the distance along the player's facing; its id, or
    // -1 when none was made (no player, or a player without a place).
    int createEnemy(float distance);
    void destroyEnemy(int id);
    void loadScene(const std::string& name);
    void t_ai();
    void addCamToQueue(int railId);
    void r_graph();
    void enableEntity(const std::string& name);
    void disableEntity(const std::string& name);
    void setPlayerLife(float life);
    void updatePlayerRespawn(const std::string& point);
    void t_anim();
    void t_entity(const std::string& name);
    void r_automat();
    void r_ai();
    void t_triggers();
    void setPlayerPos(const std::string& point);
    // Starts cinematic sequence kind (1 to 10, 52) through the entity factory.
    void execCineSeq(int kind);
    void playGoddessVoice(const std::string& name);
    void disableTutorial(std::string name);
    void enableTutorial(std::string name);
    void enableSub(const std::string& key, float seconds);

    // The entity name of a tutorial sign: the sign name + "_c" while a gamepad is connected,
    // + "_k" otherwise.
    static std::string tutorialEntityName(const std::string& sign);
};
