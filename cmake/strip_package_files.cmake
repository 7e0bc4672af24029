# SPDX-License-Identifier: GPL-3.0-or-later
#
# Run by CPack once it has installed the package's files in its staging folder: strips every
# program as Debian's dh_strip does, symbols and the .comment and .note sections (the
# compiler's and linker's names), which the programs never read. The build id stays.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_KORVANA_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not strip ${file}")
    endif()
  endif()
endforeach()
