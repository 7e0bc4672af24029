# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes the command list `korvana` is built with: each command program's own lines, as it
# prints them for --korvana-describe. The file is rewritten only when its text changes, so
# `korvana` is rebuilt only when a command's name, usage or summary does.
#
#   cmake -DOUTPUT=korvana_programs.inc -P command_table.cmake PROGRAM...

set(table "// Written by the build (command_table.cmake); one line per command program.\n")
set(programs_start FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(arg "${CMAKE_ARGV${i}}")
  if(programs_start)
    execute_process(COMMAND "${arg}" --korvana-describe
      OUTPUT_VARIABLE lines RESULT_VARIABLE rc ERROR_VARIABLE errors)
    if(NOT rc EQUAL 0 OR lines STREQUAL "")
      message(FATAL_ERROR "${arg} --korvana-describe failed (${rc}): ${errors}")
    endif()
    string(APPEND table "${lines}")
  elseif(arg STREQUAL "-P")
    # The script's own path follows; the programs come after it.
    math(EXPR script "${i} + 1")
    set(programs_start_at ${script})
  elseif(DEFINED programs_start_at AND i EQUAL programs_start_at)
    set(programs_start TRUE)
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" "${table}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
