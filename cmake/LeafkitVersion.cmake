# SPDX-License-Identifier: BSD-3-Clause
# The version is written once, in project(leafkit VERSION ...). Hosts read it from the
# generated leafkit_version.h by linking leafkit_version; the header is installed with
# the public headers, and the CMake and pkg-config files take the same PROJECT_VERSION.
set(LEAFKIT_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/leafkit_version.h.in
  ${LEAFKIT_GENERATED_INCLUDE_DIR}/leafkit_version.h @ONLY)
add_library(leafkit_version INTERFACE)
target_include_directories(leafkit_version INTERFACE $<BUILD_INTERFACE:${LEAFKIT_GENERATED_INCLUDE_DIR}>)
