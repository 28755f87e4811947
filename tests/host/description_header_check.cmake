# Runs the ID-header generator on a description whose texts look like attributes and hold
# characters that CMake lists treat specially, and checks what it kept.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DINPUT=${FIXTURE} -DOUTPUT=${WORK}/Tricky.h -DEDITION=2.00 -P ${SCRIPT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed")
endif()
file(READ ${WORK}/Tricky.h header)
foreach(expected "FIRST = 5," "LAST = 7,")
  string(FIND "${header}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing '${expected}' in:\n${header}")
  endif()
endforeach()
string(FIND "${header}" "OLD" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a parameter of edition 1.20 in the 2.00 header:\n${header}")
endif()
# An ID with a leading zero is refused: C++ would read it as octal.
file(WRITE ${WORK}/zero.res "DESCRIPTION Z\nGROUP g \"G\"\nLONG 010 TEN LABEL \"x\" HELP \"y\"\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DINPUT=${WORK}/zero.res -DOUTPUT=${WORK}/Z.h -DEDITION=2.00 -P ${SCRIPT}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "an ID with a leading zero was taken")
endif()
