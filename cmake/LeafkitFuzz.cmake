# SPDX-License-Identifier: BSD-3-Clause
# With LEAFKIT_BUILD_FUZZ every target is compiled with libFuzzer's coverage hooks,
# AddressSanitizer and UndefinedBehaviorSanitizer (any report aborts), so that the fuzz
# targets in fuzz/ see into the libraries they call. libFuzzer comes with clang only.
if(LEAFKIT_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LEAFKIT_BUILD_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  if(LEAFKIT_SANITIZE)
    message(FATAL_ERROR "LEAFKIT_BUILD_FUZZ brings its own sanitizers: leave LEAFKIT_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
