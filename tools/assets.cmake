# Generated assets: written into the run folder by the data tools after the sample data is copied.
add_custom_target(graphics_assets ALL
  COMMAND make_graphics_assets ${RUN_DIR}
  DEPENDS make_graphics_assets
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the generated graphics assets")
add_dependencies(graphics_assets sample_data)
# The test program is defined after this file is read; it needs the assets in place.
cmake_language(DEFER CALL add_dependencies duskwend_tests graphics_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests graphics_assets)

# The levels' meshes and textures, from the level data tool and its folder of parts.
file(GLOB LEVEL_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/level_assets/*.cpp)
target_sources(make_level_assets PRIVATE ${LEVEL_ASSET_SOURCES})
target_include_directories(make_level_assets PRIVATE ${CMAKE_SOURCE_DIR}/tools)
add_custom_target(level_assets ALL
  COMMAND make_level_assets ${RUN_DIR}
  DEPENDS make_level_assets
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the levels' meshes and textures")
add_dependencies(level_assets sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests level_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests level_assets)

# Generated sounds and music, the same way, from the sound tool and its folder of parts.
file(GLOB SOUND_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sound_assets/*.cpp)
target_sources(make_sound_assets PRIVATE ${SOUND_ASSET_SOURCES})
target_include_directories(make_sound_assets PRIVATE ${CMAKE_SOURCE_DIR}/tools)
add_custom_target(sound_assets ALL
  COMMAND make_sound_assets ${RUN_DIR}
  DEPENDS make_sound_assets
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the generated sounds and music")
add_dependencies(sound_assets sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests sound_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests sound_assets)

# The camera system's overlay images: fade, loading screen, press enter, credits, subtitles;
# their text is set by the tools' text images.
file(GLOB TEXT_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/text_images/*.cpp)
target_sources(make_overlay_images PRIVATE ${TEXT_IMAGE_SOURCES})
target_include_directories(make_overlay_images PRIVATE ${CMAKE_SOURCE_DIR}/tools)
add_custom_target(overlay_images ALL
  COMMAND make_overlay_images ${RUN_DIR}
  DEPENDS make_overlay_images
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the overlay images")
add_dependencies(overlay_images sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests overlay_images)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests overlay_images)

# The tutorial signs' boards, with their text.
target_sources(make_tutorial_signs PRIVATE ${TEXT_IMAGE_SOURCES})
target_include_directories(make_tutorial_signs PRIVATE ${CMAKE_SOURCE_DIR}/tools)
add_custom_target(tutorial_signs ALL
  COMMAND make_tutorial_signs ${RUN_DIR}
  DEPENDS make_tutorial_signs
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the tutorial signs")
add_dependencies(tutorial_signs sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests tutorial_signs)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests tutorial_signs)

# The sample characters: skeletons, animations, root-motion tracks and meshes, written again
# when the tool changes or they are gone (a rewrite also drops the ".mesh" files converted from
# them, so the next start converts the new meshes).
set(CHARACTERS_WRITTEN ${RUN_DIR}/data/characters/animesh_door/animesh_door.csf)
add_custom_command(OUTPUT ${CHARACTERS_WRITTEN}
  COMMAND make_characters ${RUN_DIR}
  DEPENDS make_characters
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the sample characters")
add_custom_target(character_assets ALL DEPENDS ${CHARACTERS_WRITTEN})
add_dependencies(character_assets sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests character_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests character_assets)

# The particle effects' textures.
add_custom_target(particle_textures ALL
  COMMAND make_particle_textures ${RUN_DIR}
  DEPENDS make_particle_textures
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the particle textures")
add_dependencies(particle_textures sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests particle_textures)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests particle_textures)

# The story's voice lines and sounds.
add_custom_target(story_sounds ALL
  COMMAND make_story_sounds ${RUN_DIR}
  DEPENDS make_story_sounds
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the story's voice lines and sounds")
add_dependencies(story_sounds sample_data)
cmake_language(DEFER CALL add_dependencies duskwend_tests story_sounds)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests story_sounds)

# The game's own target needs every generated asset in the run folder before it starts.
add_dependencies(game graphics_assets level_assets sound_assets overlay_images tutorial_signs
  character_assets particle_textures story_sounds)
