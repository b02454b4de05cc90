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

# The sample characters: skeletons, animations, root-motion tracks and meshes, written again
# only when the tool changes (a rewrite also drops the ".mesh" files converted from them).
set(CHARACTERS_STAMP ${CMAKE_BINARY_DIR}/characters.stamp)
add_custom_command(OUTPUT ${CHARACTERS_STAMP}
  COMMAND make_characters ${RUN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CHARACTERS_STAMP}
  DEPENDS make_characters
  WORKING_DIRECTORY ${RUN_DIR}
  COMMENT "Writing the sample characters")
add_custom_target(character_assets ALL DEPENDS ${CHARACTERS_STAMP})
cmake_language(DEFER CALL add_dependencies duskwend_tests character_assets)
cmake_language(DEFER CALL add_dependencies duskwend_display_tests character_assets)
