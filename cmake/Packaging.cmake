# Installed like a Linux tool: the programs in bin, the IDE's runtime and its Tolvane module in a
# private folder that the programs find relative to themselves (so a package unpacked anywhere
# runs), the desktop entry, icon, metainfo, man pages, completions and the examples as
# documentation; `cpack -G DEB` in the build folder makes the Debian package.
include(GNUInstallDirs)
set(TOLVANE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolvane)

# Each program's run path is the same in the build tree and installed, so that installing never
# edits it: the editor pads a build tree's shorter path with empty entries, which the loader reads
# as the current folder, and a program run there would load a library planted where it runs. The
# programs find the runtime beside themselves in a build and in the private folder when installed.
set_target_properties(tolvane-cli tolvane-ide PROPERTIES INSTALL_RPATH "$ORIGIN/../${TOLVANE_PRIVATE_LIBDIR}:$ORIGIN")
set_target_properties(tolvane tolvane_commands tolvane_ide_commands platform PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(tolvane-cli tolvane-ide tolvane-scan tolvane tolvane_commands tolvane_ide_commands platform platform_rtl
  PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS tolvane-cli tolvane-ide tolvane-scan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS platform_rtl platform tolvane tolvane_commands tolvane_ide_commands LIBRARY DESTINATION ${TOLVANE_PRIVATE_LIBDIR})

set(Packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${Packaging}/io.github.tolvane.TolvaneIDE.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${Packaging}/io.github.tolvane.TolvaneIDE.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${Packaging}/tolvane-ide.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${Packaging}/tolvane.bash RENAME tolvane
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES ${Packaging}/_tolvane DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
install(FILES ${Packaging}/copyright README.md DESIGN.md DESTINATION ${TOLVANE_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${TOLVANE_DOCDIR}/examples)

# Compressed as Debian wants them: gzip -9n, so the bytes do not depend on the time of the build.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${Packaging}/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${Packaging}/changelog)
set(PackagedFiles ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${TOLVANE_DOCDIR})

# Man pages made from each program's own --help and --version, so they say what the program does.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(Summary_tolvane-cli "the Pascal IDE's Tolvane commands without a window")
  set(Summary_tolvane-ide "a small Pascal IDE with the Tolvane commands")
  set(Summary_tolvane-scan "Tolvane's Pascal tokenizer and uses-clause locator over a file")
  foreach(Program tolvane-cli tolvane-ide tolvane-scan)
    get_target_property(Name ${Program} OUTPUT_NAME)
    if(NOT Name)
      set(Name ${Program})
    endif()
    set(Page ${CMAKE_BINARY_DIR}/packaging/${Name}.1.gz)
    add_custom_command(OUTPUT ${Page}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --name=${Summary_${Program}} --output=${CMAKE_BINARY_DIR}/packaging/${Name}.1
              $<TARGET_FILE:${Program}>
      COMMAND gzip -9n -f ${CMAKE_BINARY_DIR}/packaging/${Name}.1
      DEPENDS ${Program} VERBATIM)
    list(APPEND PackagedFiles ${Page})
    install(FILES ${Page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
add_custom_target(packaging_files ALL DEPENDS ${PackagedFiles})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tolvane developers <tolvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, add and rename Pascal units safely")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small Qt IDE for Pascal with the Tolvane commands, and the same
commands on the command line (tolvane): Find Unit lists the files on
the library path, the browsing path and the project's folders; Find
Project lists projects and groups; Add Unit inserts a unit into the
right uses clause; Rename Unit saves a unit under a new name and
corrects the project's references. An edit that cannot be made valid
under every set of defines changes nothing and says why.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fpc, fpc-source")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_test(NAME run_paths COMMAND bash ${CMAKE_SOURCE_DIR}/tests/RunPaths.sh ${CMAKE_BINARY_DIR}/bin)

# A test that builds the package and runs it unpacked; a sanitized build is no package.
if(NOT TOLVANE_SANITIZED)
  add_test(NAME debian_package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/PackageTest.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(debian_package PROPERTIES TIMEOUT 240 RUN_SERIAL FALSE)
endif()
