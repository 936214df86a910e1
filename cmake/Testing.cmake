include(GoogleTest)

# tolvane_add_test(NAME [QT_APPLICATION] [LOADS_EXPERT] SOURCES... [LIBS libs...])
# One GoogleTest executable; its cases are discovered when CTest runs, so a
# sanitizer build does not run them at build time. Qt runs offscreen, and every
# test gets a registry file of its own unless it sets one itself. With
# QT_APPLICATION the program has a QApplication for the whole run. With
# LOADS_EXPERT it loads the real module into the host IDE (tests/support's
# TLoadedExpert), so the module is built first.
function(tolvane_add_test name)
  cmake_parse_arguments(T "QT_APPLICATION;LOADS_EXPERT" "" "SOURCES;LIBS" ${ARGN})
  if(T_QT_APPLICATION)
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/QtApplication.cpp)
  endif()
  if(T_LOADS_EXPERT)
    list(APPEND T_LIBS test_support_host)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TOLVANE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TOLVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOLVANE_IDE_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${name}.reg"
               TIMEOUT 300)
  if(T_LOADS_EXPERT)
    add_dependencies(${name} tolvane)
  endif()
endfunction()
