# SPDX-License-Identifier: BSD-3-Clause
# The manual page and the bash completion of the leafkit command line. The manual page
# is written by help2man from `leafkit --help` and `--version` at build time, with a
# SUBCOMMANDS section holding each subcommand's --help, so it describes exactly the
# subcommands of this build; without help2man it is left out.
include(GNUInstallDirs)
set(LEAFKIT_MANUAL_PAGE ${PROJECT_BINARY_DIR}/man/leafkit.1.gz)
set(LEAFKIT_BASH_COMPLETION ${PROJECT_SOURCE_DIR}/packaging/leafkit.bash)

find_program(HELP2MAN_EXECUTABLE help2man)
if(HELP2MAN_EXECUTABLE)
  set(page ${PROJECT_BINARY_DIR}/man/leafkit.1)
  set(extra_sections ${PROJECT_SOURCE_DIR}/packaging/leafkit.h2m)
  set(sections_script ${PROJECT_SOURCE_DIR}/cmake/write_manual_sections.cmake)
  set(include_file ${PROJECT_BINARY_DIR}/man/leafkit.h2m)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  add_custom_command(OUTPUT ${include_file}
    COMMAND ${CMAKE_COMMAND} -DLEAFKIT=$<TARGET_FILE:leafkit> -DEXTRA_SECTIONS=${extra_sections}
      -DOUTPUT=${include_file} -P ${sections_script}
    DEPENDS leafkit ${extra_sections} ${sections_script}
    VERBATIM)
  add_custom_command(OUTPUT ${LEAFKIT_MANUAL_PAGE}
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=1 --include=${include_file}
      "--name=maize plant phenotyping from plant masks and photographs" --output=${page} $<TARGET_FILE:leafkit>
    COMMAND gzip -9 --no-name --force ${page}
    DEPENDS leafkit ${include_file}
    COMMENT "Writing the leafkit manual page"
    VERBATIM)
  add_custom_target(leafkit_manual ALL DEPENDS ${LEAFKIT_MANUAL_PAGE})
  install(FILES ${LEAFKIT_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual page for leafkit")
endif()

install(FILES ${LEAFKIT_BASH_COMPLETION}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME leafkit)
