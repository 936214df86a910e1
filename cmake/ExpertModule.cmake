# tolvane_add_expert_module(NAME [PREFIX prefix] SOURCES... [LIBS libs...])
# A module the IDE loads with dlopen. Its entry point is all it exports (hidden visibility, and
# ExpertModule.map for what visibility does not hide), and every symbol it uses is resolved when
# it is linked, not when the IDE loads it.
function(tolvane_add_expert_module name)
  cmake_parse_arguments(M "" "PREFIX" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/ExpertModule.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/ExpertModule.map)
  set_target_properties(${name} PROPERTIES PREFIX "${M_PREFIX}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
