#pragma once
// The openings of the levels' gates, shared by the two tools that build a gate: the level mesh
// of its fixed part (posts or pillars, lintel) leaves the opening empty, and the wings of the
// level's gate character fill it, shut, and swing open in it in the door's scene. The height at
// which the level places its door is written in the level file alone (see
// characters/LevelDoor.h).
struct GateOpening {
    // The level ("data/scenes/" + level + ".xml") whose door the gate's wings are.
    const char* level;
    // The gate character whose wings fill the opening (its one animation swings them open).
    const char* character;
    // Across the opening, between its posts; and from the ground to the top of the wings.
    float width;
    float height;
    // Wrought-iron bars between two rails; otherwise a pair of boarded wooden wings.
    bool bars;
};

// The cemetery's iron gate between its two stone pillars.
inline constexpr GateOpening cemeteryGateOpening{"cementerio", "animesh_verja", 4.5f, 2.75f, true};
// The village's door into the courtyard, and the courtyard's door out, in their stone frames.
inline constexpr GateOpening villageDoorOpening{"aldea", "animesh_puerta_aldea", 2.2f, 3.4f, false};
inline constexpr GateOpening courtyardDoorOpening{"patio", "animesh_puerta_patio", 2.6f, 4.4f, false};

inline constexpr GateOpening gateOpenings[] = {cemeteryGateOpening, villageDoorOpening, courtyardDoorOpening};
