/*
 * Owns the script interpreter's life: binding LuaHelper's methods, running the two start-up
 * scripts and then executing text chunks on request. The first getInstance call builds everything
 * in one go, so bindings exist before script text runs. Start-up files and later chunks share one
 * interpreter, which is why functions defined at start-up can be called by name from a chunk.
 * Script exceptions stop here: runStartupScript reports them or ends the program, while runString
 * turns them into false plus lastError.
 */
#include "core/script/LuaManager.h"

#include <cctype>
#include <exception>
#include <string>

#include "core/DebugOutput.h"
#include "core/script/LuaHelper.h"
#include "platform/script/Class.h"
#include "platform/script/Manager.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptError.h"

namespace {

// The strings are the names scripts call, so changing one breaks scripts that use it even though
// the C++ still compiles.
void bindHelper(platform::script::Manager* manager) {
    platform::script::Class<LuaHelper>(LuaHelper::scriptName, manager)
        .info(LuaHelper::infoText)
        .constructor()
        .method("tdc", &LuaHelper::tdc)
        .method("setCamDist", &LuaHelper::setCamDist)
        .method("createEnemy", &LuaHelper::createEnemy)
        .method("destroyEnemy", &LuaHelper::destroyEnemy)
        .method("loadScene", &LuaHelper::loadScene)
        .method("t_ai", &LuaHelper::t_ai)
        .method("addCamToQueue", &LuaHelper::addCamToQueue)
        .method("r_graph", &LuaHelper::r_graph)
        .method("enableEntity", &LuaHelper::enableEntity)
        .method("disableEntity", &LuaHelper::disableEntity)
        .method("setPlayerLife", &LuaHelper::setPlayerLife)
        .method("updatePlayerRespawn", &LuaHelper::updatePlayerRespawn)
        .method("t_anim", &LuaHelper::t_anim)
        .method("t_entity", &LuaHelper::t_entity)
        .method("r_automat", &LuaHelper::r_automat)
        .method("r_ai", &LuaHelper::r_ai)
        .method("t_triggers", &LuaHelper::t_triggers)
        .method("setPlayerPos", &LuaHelper::setPlayerPos)
        .method("execCineSeq", &LuaHelper::execCineSeq)
        .method("playGoddessVoice", &LuaHelper::playGoddessVoice)
        .method("disableTutorial", &LuaHelper::disableTutorial)
        .method("enableTutorial", &LuaHelper::enableTutorial)
        .method("enableSub", &LuaHelper::enableSub);
}

// "data/lua/functions.lua:17" for the interpreter's "./data/lua/functions.lua:17: <eof> expected
// near 'end'"; the file alone when the message names no line.
std::string placeOfSyntaxError(const std::string& path, const std::string& message) {
    std::string file = path.compare(0, 2, "./") == 0 ? path.substr(2) : path;
    // The comparison takes in the colon after the path; a message that starts otherwise has no
    // place to extract.
    if (message.compare(0, path.size() + 1, path + ":") != 0) return file;
    // For "./data/lua/functions.lua:17:" the path has 24 characters, so digits start at 25 and end
    // stops at 27; the substring of 3 characters from 24 is ":17".
    size_t end = path.size() + 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    // Without at least one digit and a closing colon, the text after the path is not a line
    // number.
    if (end == path.size() + 1 || end >= message.size() || message[end] != ':') return file;
    return file + message.substr(path.size(), end - path.size());
}

}  // namespace

LuaManager* LuaManager::getInstance() {
    static LuaManager* instance = new LuaManager;
    return instance;
}

LuaManager::LuaManager() {
    manager = new platform::script::Manager;
    bindHelper(manager);
    script = new platform::script::Script(manager, true);
    // Set before the start-up scripts, so that a runaway loop in them is stopped too.
    script->setInstructionLimit(instructionLimit);
    runStartupScript(initScript);
    runStartupScript(functionsScript);
}

// Handlers are tried in order, so the syntax error must be caught ahead of the general exception;
// otherwise a script that does not compile would be merely logged.
void LuaManager::runStartupScript(const char* path) {
    try {
        script->runFile(path);
    } catch (const platform::script::ScriptSyntaxError& failure) {
        debugPrintf("Lua start-up script %s failed: %s\n", path, failure.what());
        // Without the story's functions the levels have no intro and no triggers: the program ends.
        const std::string message = "No se ha encontrado el archivo " + placeOfSyntaxError(path, failure.what()) +
                                    " o bien contiene errores";
        fatalError(message.c_str());
    } catch (const std::exception& failure) {
        debugPrintf("Lua start-up script %s failed: %s\n", path, failure.what());
    }
}

bool LuaManager::runString(const char* code) {
    // Null is refused before the interpreter is touched, and lastError keeps its earlier text.
    if (!code) return false;
    try {
        script->runString(code, "[SLB]");
    } catch (const std::exception& failure) {
        lastError = failure.what();
        return false;
    }
    lastError.clear();
    return true;
}
