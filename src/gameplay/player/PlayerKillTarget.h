#pragma once
// The guard the player's automaton chose to kill, as the other systems see it: the kind of kill
// it recorded (0 from behind, 2 from above, 4 on a fallen guard), read when the kill animation
// is chosen, and the target forgotten when its guard leaves the world.
class Entity;

// The kind of the World player's last kill target; 0 without a player automaton.
int playerKillKind();
// The player no longer holds the guard as its kill target (it was disabled).
void forgetPlayerKillTarget(Entity* guard);
