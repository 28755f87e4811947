# Writes the C++ header of a description: one enumerator a parameter, in the namespace named
# after the description. Run as
#   cmake -DINPUT=Otolvo.res -DOUTPUT=Otolvo.h -DEDITION=2.00 -P DescriptionHeader.cmake
# Parameters marked with another EDITION are left out.
# Read as one text and split at line ends by hand: ';' and brackets in a help text must not
# cut a line into list elements.
file(READ "${INPUT}" content)
foreach(special ";" "[" "]")
  string(REPLACE "${special}" " " content "${content}")
endforeach()
string(REPLACE "\n" ";" lines "${content}")
set(name "")
set(entries "")
foreach(raw IN LISTS lines)
  # Texts in quotes and comments say nothing about the statement: drop them before matching.
  string(REPLACE "\\\\" "" line "${raw}")
  string(REPLACE "\\\"" "" line "${line}")
  string(REGEX REPLACE "\"[^\"]*\"" "\"\"" line "${line}")
  string(REGEX REPLACE "#.*$" "" line "${line}")
  if(line MATCHES "^[ \t]*DESCRIPTION[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
    set(name "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*(BOOL|LONG|REAL|VECTOR|STRING)[ \t]+([0-9]+)[ \t]+([A-Z_][A-Z0-9_]*)")
    set(id "${CMAKE_MATCH_2}")
    set(param "${CMAKE_MATCH_3}")
    if(id MATCHES "^0.")
      message(FATAL_ERROR "${INPUT}: parameter ${param} has the ID ${id}, written with a leading zero")
    endif()
    set(keep TRUE)
    if(line MATCHES "[ \t]EDITION[ \t]+([0-9.]+)" AND NOT CMAKE_MATCH_1 STREQUAL EDITION)
      set(keep FALSE)
    endif()
    if(keep)
      string(APPEND entries "    ${param} = ${id},\n")
    endif()
  endif()
endforeach()
if(name STREQUAL "")
  message(FATAL_ERROR "${INPUT}: no DESCRIPTION statement")
endif()
set(content "// Made from ${name}.res when the plug-in is built; edit that file instead.
#ifndef TOLVO_DESCRIPTION_${name}_H
#define TOLVO_DESCRIPTION_${name}_H

namespace ${name} {
enum : int {
${entries}};
} // namespace ${name}

#endif
")
# Leave an unchanged header alone, so that nothing rebuilds for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
