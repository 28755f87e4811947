# Writes the C++ headers of a description for one edition: the IDs, one enumerator a
# parameter in the namespace named after the description; the records' parameter fields (INTO,
# START); and the parameter table, what Init writes (INIT) and what a build copies where
# (FALLBACK, INTO). Run as
#   cmake -DINPUT=Otolvo.res -DOUTPUT=Otolvo.h [-DFIELDS=OtolvoFields.h] [-DTABLE=OtolvoTable.h] -DEDITION=2.00
#         -P DescriptionHeader.cmake
# Parameters marked with another EDITION are left out; INIT_IN, FALLBACK_IN and INTO_IN of this
# edition replace INIT, FALLBACK and INTO. The host checks the same attributes when it reads the
# file (host/plugin/Description.cpp); this script refuses only what would not compile.
# Read as one text and split at line ends by hand: ';' and brackets in a help text must not
# cut a line into list elements.
file(READ "${INPUT}" content)
foreach(special ";" "[" "]")
  string(REPLACE "${special}" " " content "${content}")
endforeach()
string(REPLACE "\n" ";" lines "${content}")
set(name "")
set(entries "")
set(ids "")
set(inits "")
set(copies "")
set(fields_Tolvo "")
set(fields_TolvoRoots "")
set(fields_Loose "")
set(line_no 0)

# The value of ATTRIBUTE in `line`, and of ATTRIBUTE_IN for this edition in its place.
function(attribute line attr out)
  set(value "")
  if(line MATCHES "[ \t]${attr}[ \t]+([^ \t]+)")
    set(value "${CMAKE_MATCH_1}")
  endif()
  string(REPLACE "." "\\." edition_pattern "${EDITION}")
  if(line MATCHES "[ \t]${attr}_IN[ \t]+${edition_pattern}[ \t]+([^ \t]+)")
    set(value "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A value of the table as a C++ number.
function(number value type param out)
  if(type STREQUAL "BOOL")
    if(value STREQUAL "true")
      set(value 1)
    elseif(value STREQUAL "false")
      set(value 0)
    else()
      message(FATAL_ERROR "${INPUT}:${line_no}: ${param} is a BOOL: its values are true and false, not '${value}'")
    endif()
  elseif(NOT value MATCHES "^[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$")
    message(FATAL_ERROR "${INPUT}:${line_no}: '${value}' is not a number for ${param}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(raw IN LISTS lines)
  math(EXPR line_no "${line_no} + 1")
  # Texts in quotes and comments say nothing about the statement: drop them before matching.
  string(REPLACE "\\\\" "" line "${raw}")
  string(REPLACE "\\\"" "" line "${line}")
  string(REGEX REPLACE "\"[^\"]*\"" "\"\"" line "${line}")
  string(REGEX REPLACE "#.*$" "" line "${line}")
  if(line MATCHES "^[ \t]*DESCRIPTION[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
    set(name "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*(BOOL|LONG|REAL|VECTOR|STRING)[ \t]+([0-9]+)[ \t]+([A-Z_][A-Z0-9_]*)")
    set(type "${CMAKE_MATCH_1}")
    set(id "${CMAKE_MATCH_2}")
    set(param "${CMAKE_MATCH_3}")
    if(id MATCHES "^0.")
      message(FATAL_ERROR "${INPUT}: parameter ${param} has the ID ${id}, written with a leading zero")
    endif()
    if(line MATCHES "[ \t]EDITION[ \t]+([0-9.]+)" AND NOT CMAKE_MATCH_1 STREQUAL EDITION)
      continue()
    endif()
    string(APPEND entries "    ${param} = ${id},\n")
    string(APPEND ids "    ${param},\n")
    string(SUBSTRING "${type}" 0 1 first)
    string(SUBSTRING "${type}" 1 -1 rest)
    string(TOLOWER "${rest}" rest)
    set(kind "ParameterType::k${first}${rest}")

    attribute("${line}" INIT init)
    if(NOT init STREQUAL "")
      number("${init}" ${type} ${param} init)
      string(APPEND inits "    {${param}, ${kind}, ${init}},\n")
    endif()

    attribute("${line}" INTO place)
    attribute("${line}" FALLBACK fallback)
    if(NOT place STREQUAL "")
      if(fallback STREQUAL "")
        message(FATAL_ERROR "${INPUT}:${line_no}: ${param} is copied INTO ${place} but has no FALLBACK")
      endif()
      if(place STREQUAL "loose")
        set(place "Loose")
      elseif(NOT place MATCHES "^(Tolvo|TolvoRoots)$")
        message(FATAL_ERROR "${INPUT}:${line_no}: ${param} is copied INTO '${place}' (Tolvo, TolvoRoots or loose)")
      endif()
      set(kept false)
      if(fallback STREQUAL "KEPT")
        set(kept true)
        set(fallback 0)
      else()
        number("${fallback}" ${type} ${param} fallback)
      endif()
      if(type STREQUAL "REAL")
        set(field "nullptr, &${place}.${param}")
      else()
        set(field "&${place}.${param}, nullptr")
      endif()
      string(APPEND copies "    {${param}, ${kind}, ${fallback}, ${kept}, ${field}},\n")
      # The field itself, with the value it holds before the first build.
      attribute("${line}" START start)
      if(start STREQUAL "")
        set(start 0)
      else()
        number("${start}" ${type} ${param} start)
      endif()
      if(type STREQUAL "REAL")
        if(NOT start MATCHES "[.eE]")
          string(APPEND start ".0")
        endif()
        string(APPEND fields_${place} "    float ${param} = ${start}f; \\\n")
      else()
        string(APPEND fields_${place} "    int ${param} = ${start}; \\\n")
      endif()
    endif()
  endif()
endforeach()
if(name STREQUAL "")
  message(FATAL_ERROR "${INPUT}: no DESCRIPTION statement")
endif()

# Leave an unchanged header alone, so that nothing rebuilds for nothing.
function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

write_if_changed("${OUTPUT}" "// Made from ${name}.res when the plug-in is built; edit that file instead.
#ifndef TOLVO_DESCRIPTION_${name}_H
#define TOLVO_DESCRIPTION_${name}_H

namespace ${name} {
enum : int {
${entries}};
} // namespace ${name}

#endif
")

if(DEFINED FIELDS)
  write_if_changed("${FIELDS}" "// Made from ${name}.res when the plug-in is built; edit that file instead.
// The parameter fields of the generator's records in edition ${EDITION}: every parameter the
// description copies INTO a record or a loose value, with the value it holds before the first
// build (START). A LONG or a BOOL is an int, a REAL a float.
#ifndef TOLVO_DESCRIPTION_${name}_FIELDS_H
#define TOLVO_DESCRIPTION_${name}_FIELDS_H

#define ${name}_FIELDS_OF_Tolvo \\
${fields_Tolvo}
#define ${name}_FIELDS_OF_TolvoRoots \\
${fields_TolvoRoots}
#define ${name}_FIELDS_OF_Loose \\
${fields_Loose}
#endif
")
endif()

if(DEFINED TABLE)
  get_filename_component(ids_header "${OUTPUT}" NAME)
  write_if_changed("${TABLE}" "// Made from ${name}.res when the plug-in is built; edit that file instead.
// The parameter table of edition ${EDITION}, in the file's order.
#ifndef TOLVO_DESCRIPTION_${name}_TABLE_H
#define TOLVO_DESCRIPTION_${name}_TABLE_H

#include \"${ids_header}\"
#include \"ParameterTable.h\"
#include \"Tolvo.h\"

namespace ${name} {

// Every parameter of this edition.
inline constexpr int kIds[] = {
${ids}};

// What Init writes into a new object.
inline constexpr InitValue kInitValues[] = {
${inits}};

// What a build copies into the generator's records and loose values.
inline const CopiedParameter kCopiedParameters[] = {
${copies}};

} // namespace ${name}

#endif
")
endif()
