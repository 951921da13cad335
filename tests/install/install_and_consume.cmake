# SPDX-License-Identifier: BSD-3-Clause
# Run as a script: install BUILD_DIR into PREFIX (left out when BUILD_DIR is not given,
# for a tree already installed there, such as an unpacked Debian package), then build
# CONSUMER_SOURCE against PREFIX twice, with find_package in CONSUMER_BUILD and with
# pkg-config, and run both. VERSION is the version the installed files must report:
# find_package(leafkit MAJOR.MINOR) must accept it and the next major version must be
# refused. Any failing step fails the test.
function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "step failed: ${ARGN}\n${out}")
  endif()
endfunction()

# The standard output of a command that must succeed, without its last line break.
function(output_of var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "step failed: ${ARGN}\n${out}${err}")
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

function(configure_consumer build_dir wanted_version)
  file(REMOVE_RECURSE ${build_dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${build_dir}
      -DCMAKE_PREFIX_PATH=${PREFIX} -DLEAFKIT_WANTED_VERSION=${wanted_version}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(configure_result ${result} PARENT_SCOPE)
  set(configure_output "${out}" PARENT_SCOPE)
endfunction()

# The consumer runs, and its headers were those of VERSION.
function(run_consumer program)
  output_of(printed ${program})
  if(NOT printed MATCHES "^${VERSION}: ")
    message(FATAL_ERROR "${program} printed '${printed}', expected it to start with '${VERSION}: '")
  endif()
endfunction()

function(consume_with_find_package)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" major_minor ${VERSION})
  configure_consumer(${CONSUMER_BUILD} ${major_minor})
  if(NOT configure_result EQUAL 0)
    message(FATAL_ERROR "find_package(leafkit ${major_minor}) failed:\n${configure_output}")
  endif()
  run_step(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
  run_consumer(${CONSUMER_BUILD}/consumer)

  math(EXPR next_major "${CMAKE_MATCH_1} + 1")
  configure_consumer(${CONSUMER_BUILD}-next-major ${next_major}.0)
  if(configure_result EQUAL 0)
    message(FATAL_ERROR "find_package(leafkit ${next_major}.0) accepted version ${VERSION}")
  endif()
endfunction()

function(consume_with_pkg_config)
  set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${LIBDIR}/pkgconfig pkg-config)
  output_of(version ${pkg_config} --modversion leafkit leafkit-GrayStats leafkit-velkleaf)
  expect_equal("pkg-config --modversion" "${version}" "${VERSION}\n${VERSION}\n${VERSION}")
  output_of(flags ${pkg_config} --cflags --libs leafkit-GrayStats leafkit-velkleaf)
  output_of(libdir ${pkg_config} --variable=libdir leafkit-velkleaf)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(program ${CONSUMER_BUILD}/consumer-pkg-config)
  run_step(${C_COMPILER} ${CONSUMER_SOURCE}/consumer.c -o ${program} ${flags} -Wl,-rpath,${libdir})
  run_consumer(${program})
endfunction()

if(BUILD_DIR)
  file(REMOVE_RECURSE ${PREFIX})
  run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
endif()
if(EXISTS ${PREFIX}/bin/leafkit)
  output_of(reported ${PREFIX}/bin/leafkit --version)
  expect_equal("leafkit --version" "${reported}" "leafkit ${VERSION}")
endif()
consume_with_find_package()
consume_with_pkg_config()
