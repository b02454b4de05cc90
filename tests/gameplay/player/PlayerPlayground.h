#pragma once
// The player's test level: the player on a grass plate (z 0 to 8) beside a stone plate (z -8 to
// 0), with respawn points, a wall to teleport onto and a forbidden plate. Its meshes are the
// test plates "test/plate" (half size 4) and "test/wall" (half size 1, boxed by its bounds).
namespace player_level {

// The player starts at (0, 1, 3) facing -z, as the levels place it.
inline const char* const playgroundScene = R"(<scene subFile="test">
  <obj><name>player</name><type>PLAYER</type><transform>-1 0 0 0 1 0 0 0 -1 0 1 3</transform>
    <model><character>shadow</character><aabb>-0.54 -0.9 -0.3 0.54 0.9 0.3</aabb>
      <mat><material_name>tech_skin</material_name><diffuse>personajes\sombra</diffuse></mat></model>
    <physics shape="CHARACTER"/></obj>
  <respawn id="r001" transform="-1 0 0 0 1 0 0 0 -1 0 1 3"/>
  <respawn id="r002" transform="1 0 0 0 1 0 0 0 1 2 1 5"/>
  <obj><name>grass</name><transform>1 0 0 0 1 0 0 0 1 0 0 4</transform>
    <model><mesh>plate</mesh><mat><material_name>tech_basic</material_name><diffuse>escenario\cesped</diffuse></mat></model>
    <physics/><col_type>VISIBLE_GEOM</col_type><steps>grass</steps></obj>
  <obj><name>stone</name><transform>1 0 0 0 1 0 0 0 1 0 0 -4</transform>
    <model><mesh>plate</mesh><mat><material_name>tech_basic</material_name><diffuse>escenario\piedra</diffuse></mat></model>
    <physics/><col_type>VISIBLE_GEOM</col_type><steps>stone</steps></obj>
  <obj><name>forbidden</name><transform>1 0 0 0 1 0 0 0 1 12 0 4</transform>
    <model><mesh>plate</mesh><mat><material_name>tech_basic</material_name><diffuse>escenario\tierra</diffuse></mat></model>
    <physics/><col_type>FORBIDDEN</col_type></obj>
  <obj><name>wall</name><transform>1 0 0 0 1 0 0 0 1 -3.5 0 4</transform>
    <model><mesh>wall</mesh><aabb>-0.2 0 -3 0.2 4 3</aabb>
      <mat><material_name>tech_basic</material_name><diffuse>escenario\piedra</diffuse></mat></model>
    <physics shape="BOX"/><col_type>VISIBLE_GEOM</col_type></obj>
</scene>)";

}  // namespace player_level
