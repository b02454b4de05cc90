# Generated assets: written into the run folder by the data tools after the sample data is copied.

# One generating step: runs its tool over the run folder at every build, after the sample data
# is copied and before the game and the test programs (defined after this file is read) need it.
function(generated_assets step tool comment)
  add_custom_target(${step} ALL
    COMMAND ${tool} ${RUN_DIR}
    DEPENDS ${tool}
    WORKING_DIRECTORY ${RUN_DIR}
    COMMENT "${comment}")
  add_dependencies(${step} sample_data)
  # A deferred call reads its arguments when it runs, so the step's name is written in now.
  cmake_language(EVAL CODE "
    cmake_language(DEFER CALL add_dependencies duskwend_tests ${step})
    cmake_language(DEFER CALL add_dependencies duskwend_display_tests ${step})")
endfunction()

generated_assets(graphics_assets make_graphics_assets "Writing the generated graphics assets")

# The levels' meshes and textures, from the level data tool and its folder of parts.
file(GLOB LEVEL_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/level_assets/*.cpp)
target_sources(make_level_assets PRIVATE ${LEVEL_ASSET_SOURCES})
target_include_directories(make_level_assets PRIVATE ${CMAKE_SOURCE_DIR}/tools)
generated_assets(level_assets make_level_assets "Writing the levels' meshes and textures")

# Generated sounds and music, the same way, from the sound tool and its folder of parts.
file(GLOB SOUND_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sound_assets/*.cpp)
target_sources(make_sound_assets PRIVATE ${SOUND_ASSET_SOURCES})
target_include_directories(make_sound_assets PRIVATE ${CMAKE_SOURCE_DIR}/tools)
generated_assets(sound_assets make_sound_assets "Writing the generated sounds and music")

# Text set into images, shared by the overlay images and the tutorial signs.
file(GLOB TEXT_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/text_images/*.cpp)
add_library(text_images STATIC ${TEXT_IMAGE_SOURCES})
target_compile_options(text_images PRIVATE ${WARNINGS})
target_include_directories(text_images PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(text_images PUBLIC engine)

# The camera system's overlay images: fade, loading screen, press enter, credits, subtitles.
target_link_libraries(make_overlay_images PRIVATE text_images)
generated_assets(overlay_images make_overlay_images "Writing the overlay images")

# The tutorial signs' boards, with their text.
target_link_libraries(make_tutorial_signs PRIVATE text_images)
generated_assets(tutorial_signs make_tutorial_signs "Writing the tutorial signs")

# The sample characters: skeletons, animations, root-motion tracks and meshes, written again
# when the tool changes or they are gone (a rewrite also drops the ".mesh" files converted from
# them, so the next start converts the new meshes).
# The levels' gate characters share the sizes of their gates' openings with the level meshes,
# and read the height of each level's door from its level file (the copy in the run folder), so
# they are written again when a level file changes too.
file(GLOB CHARACTER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/characters/*.cpp)
target_sources(make_characters PRIVATE ${CHARACTER_SOURCES})
target_include_directories(make_characters PRIVATE ${CMAKE_SOURCE_DIR}/tools)
file(GLOB CHARACTER_LEVEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/*.xml)
set(CHARACTERS_WRITTEN ${RUN_DIR}/data/characters/animesh_door/animesh_door.csf)
add_custom_command(OUTPUT ${CHARACTERS_WRITTEN}
  COMMAND make_characters ${RUN_DIR}
  DEPENDS make_characters ${CHARACTER_LEVEL_FILES}
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the sample characters")
add_custom_target(character_assets ALL DEPENDS ${CHARACTERS_WRITTEN})
add_dependencies(character_assets sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests character_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests character_assets)

generated_assets(particle_textures make_particle_textures "Writing the particle textures")
generated_assets(story_sounds make_story_sounds "Writing the story's voice lines and sounds")

# The moon's light and shadows on the levels' ground, baked from the levels as the game loads
# them (meshes, characters, textures and sounds), so it runs once all of those are written.
file(GLOB MOON_LIGHTMAP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/moon_lightmaps/*.cpp)
target_sources(make_moon_lightmaps PRIVATE ${MOON_LIGHTMAP_SOURCES})
target_include_directories(make_moon_lightmaps PRIVATE ${CMAKE_SOURCE_DIR}/tools)
generated_assets(moon_lightmaps make_moon_lightmaps "Baking the moon's light on the levels' ground")
add_dependencies(moon_lightmaps graphics_assets level_assets sound_assets overlay_images tutorial_signs
  character_assets particle_textures story_sounds)

# The game's own target needs every generated asset in the run folder before it starts.
add_dependencies(game graphics_assets level_assets sound_assets overlay_images tutorial_signs
  character_assets particle_textures story_sounds moon_lightmaps)
