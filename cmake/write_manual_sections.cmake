# SPDX-License-Identifier: BSD-3-Clause
# Run as a script: writes OUTPUT, a help2man include file holding a SUBCOMMANDS section
# with the --help of every subcommand LEAFKIT lists, followed by the hand-written
# sections of EXTRA_SECTIONS.
cmake_minimum_required(VERSION 3.22)
set(conventions_heading "Conventions shared by every subcommand:")

function(help_of out)
  execute_process(COMMAND ${LEAFKIT} ${ARGN} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LEAFKIT} ${ARGN} --help failed: ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text shown as it is: roff reads a backslash as an escape, a leading . or ' as a request,
# and - as a hyphen rather than the minus sign that options are typed with.
function(roff_verbatim text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(main_help)
string(REGEX MATCH "\nSubcommands:\n(.*)" listing "${main_help}")
# The listing ends at the first line that is not an indented entry.
string(REGEX REPLACE "\n\n.*" "" entries "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)  [a-z][a-z0-9-]*" names "${entries}")

set(sections "[SUBCOMMANDS]\n")
foreach(entry IN LISTS names)
  string(STRIP "${entry}" name)
  help_of(help ${name})
  # Subcommands without a footer of their own repeat the conventions, which have their own section.
  string(FIND "${help}" "${conventions_heading}" cut)
  if(cut GREATER -1)
    string(SUBSTRING "${help}" 0 ${cut} help)
  endif()
  string(STRIP "${help}" help)
  roff_verbatim("${help}" help)
  roff_verbatim("${name}" heading)
  string(APPEND sections ".SS ${heading}\n.nf\n${help}\n.fi\n")
endforeach()

file(READ ${EXTRA_SECTIONS} extra)
file(WRITE ${OUTPUT} "${sections}\n${extra}")
