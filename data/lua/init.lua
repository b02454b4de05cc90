-- Start-up of the game's scripts, run once when the interpreter is first used.
--
-- lh is the helper that triggers, sequences and console lines talk to the game through:
-- lh:loadScene("aldea"), lh:t_triggers(), lh:enableTutorial("t002"), ...

lh = luaMgr()

-- Console shortcuts for the debug switches.
function tdc() lh:tdc() end
function ai() lh:t_ai() end
function anim() lh:t_anim() end
function triggers() lh:t_triggers() end
function level(name) lh:loadScene(name) end
