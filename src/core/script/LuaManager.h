#pragma once
// The game's one script interpreter. Made on first use: the class "luaMgr" (LuaHelper) is
// bound, the interpreter opened with its standard libraries, and the start-up scripts
// "./data/lua/init.lua" and "./data/lua/functions.lua" run, which define the functions the
// levels' triggers and the cinematic sequences call by name. Afterwards it runs text chunks:
// trigger commands, console lines, the cemetery's closing call. Its global state lasts as long
// as the process, across level changes.
#include <string>

namespace platform::script {
class Manager;
class Script;
}  // namespace platform::script

class LuaManager {
public:
    static constexpr const char* initScript = "./data/lua/init.lua";
    static constexpr const char* functionsScript = "./data/lua/functions.lua";

    // A chunk or start-up script is stopped, with a script error, after this many instructions:
    // thousands of times what any of the game's scripts runs, so only a runaway (a loop that
    // never ends) meets it, and the game goes on.
    static constexpr unsigned long instructionLimit = 50000000;

    // Created on the first call and never released.
    static LuaManager* getInstance();

    // Runs the text as one chunk named "[SLB]": true when it compiled and ran without a script
    // error. What it did before an error stays. Writes nothing itself.
    bool runString(const char* code);

    platform::script::Manager* manager;
    platform::script::Script* script;
    // The interpreter's message for the latest failed run; empty after a success.
    std::string lastError;

private:
    LuaManager();
    // A start-up script that is missing or fails as it runs is reported once and the game goes
    // on (without the functions it would have defined). One that does not compile ends the
    // program with the message box "No se ha encontrado el archivo " + the file and line where it
    // breaks ("data/lua/functions.lua:17") + " o bien contiene errores".
    void runStartupScript(const char* path);
};
