#pragma once
// The player's test level with one guard in it, "g001", for the kill's tests.
#include <string>

#include "gameplay/player/PlayerPlayground.h"

namespace player_level {

// A gatekeeper on the guard character at (x, 1, z), its front row as given (looking the other
// way along z is "-1 0 0 0 1 0 0 0 -1", the way the player looks).
inline std::string guardObject(const std::string& rotation, float x, float z) {
    const std::string at = std::to_string(x) + " 1 " + std::to_string(z);
    const std::string px = std::to_string(x), pz = std::to_string(z);
    return "<obj><name>g001</name><type>ENEMY</type><transform>" + rotation + " " + at +
           "</transform><model><character>xu</character><aabb>-0.54 -0.9 -0.3 0.54 0.9 0.3</aabb>"
           "<mat><material_name>tech_skin</material_name><diffuse>xu_d_2</diffuse></mat></model>"
           "<physics shape=\"CHARACTER\"/><ai type=\"gatekeeper\"/><gk_pos pos_x=\"" + px +
           "\" pos_y=\"1\" pos_z=\"" + pz + "\"/><lookAt pos_x=\"" + px + "\" pos_y=\"1\" pos_z=\"" +
           std::to_string(z - 10) + "\"/></obj>\n";
}

// The playground with the guard in it, and the player placed by the matrix when one is given.
inline std::string withGuard(const std::string& guard, const std::string& player = "") {
    std::string scene = playgroundScene;
    if (!player.empty()) {
        const std::string standard = "-1 0 0 0 1 0 0 0 -1 0 1 3</transform>";
        scene.replace(scene.find(standard), standard.size(), player + "</transform>");
    }
    scene.insert(scene.rfind("</scene>"), guard);
    return scene;
}

}  // namespace player_level
