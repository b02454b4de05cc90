-- The functions the levels' triggers and the cinematic sequences call by name.
-- A level file names them in a trigger's command, for example "trigger002()"; a command may
-- also call the helpers below directly, for example "checkpoint('r002')".

function startSequence(kind) lh:execCineSeq(kind) end
function showSign(sign) lh:enableTutorial(sign) end
function hideSign(sign) lh:disableTutorial(sign) end
function checkpoint(point) lh:updatePlayerRespawn(point) end
-- A trigger put away for the rest of the level's visit: it fires no more (the level's next
-- load brings it back).
function putAway(trigger) lh:disableEntity(trigger) end

-- The cemetery ("cementerio").

-- At the player's start: the birth. The closing scene disables this trigger's entity and
-- calls the function itself once the credits are over, so the story begins anew.
function trigger001() startSequence(1) end

-- Near the goddess: she arrives, puts out the torches and gives the powers.
function trigger002() startSequence(2) end

-- Past the first teleport: the goddess moves on and explains its limits.
function trigger003() startSequence(3) end

-- In sight of the first guard: the silent kill.
function trigger004() startSequence(4) end

-- The cemetery's door: on to the village.
function trigger005() startSequence(5) end

-- Past the hidden body: the hints of the kill go. The trigger fires at every entry, for the
-- kill itself may bring the player inside before the hints come up.
function trigger006()
    hideSign("t006")
    hideSign("t007")
end

-- Run when the cemetery loads after the courtyard: the closing scene.
function trigger028() startSequence(10) end

-- The village ("aldea"); its greeting starts when the level loads.

-- The checkpoint and its camera move; the street beyond shows the hint to call the crow.
function trigger010()
    startSequence(6)
    showSign("t007")
end

-- The second camera move and its sign, which takes the hint's place. Two triggers start it, one
-- on the street past the square's house and one before the courtyard's wall for a player who
-- comes by the back yards; the first to fire puts both away, so the move comes once.
function secondCameraMove()
    putAway("trigger011")
    putAway("trigger013")
    startSequence(7)
end
function trigger011() secondCameraMove() end
function trigger013() secondCameraMove() end

-- The door to the courtyard.
function trigger012() startSequence(8) end

-- The courtyard ("patio").

-- The door out: the end music and the way back to the cemetery.
function trigger020() startSequence(9) end
