# Reads every #include line of the host, the plug-in and the SDK against the layers' order:
# a host folder names only headers of its own folder and of the folders before it in LAYERS
# (host/CMakeLists.txt's TOLVO_HOST_LAYERS), never the command line's, the tests' or the
# plug-in's; the plug-in and the SDK name no header of the host. The compiler refuses the same
# includes (each host library sees only the folders below it); this says which line and why,
# also for a header no source of its library includes yet.
#   cmake -DROOT=<top folder> -DLAYERS="platform;model;..." -P include_order_check.cmake
set(faults "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/host/*.h ${ROOT}/host/*.cpp ${ROOT}/source/*.h ${ROOT}/source/*.cpp
     ${ROOT}/sdk/*.h ${ROOT}/sdk/*.cpp)
foreach(file ${files})
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  string(REGEX MATCH "^[a-z]+/?[a-z]*" where ${file})
  string(REGEX REPLACE "^host/" "" folder ${where})
  list(FIND LAYERS ${folder} rank)
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"]+)\"" name ${line})
    set(name ${CMAKE_MATCH_1})
    if(name MATCHES "^(app|tests|bench|fuzz|tools|source)/")
      set(faults "${faults}\n  ${file}: ${name}: the ${CMAKE_MATCH_1} folder is above every library")
    elseif(name MATCHES "^host/([a-z]+)/")
      set(to ${CMAKE_MATCH_1})
      list(FIND LAYERS ${to} to_rank)
      if(NOT file MATCHES "^host/")
        set(faults "${faults}\n  ${file}: ${name}: the plug-in and the SDK include no header of the host")
      elseif(to_rank EQUAL -1 OR rank EQUAL -1)
        set(faults "${faults}\n  ${file}: ${name}: host/${folder} or host/${to} is no layer of TOLVO_HOST_LAYERS")
      elseif(to_rank GREATER rank)
        set(faults "${faults}\n  ${file}: ${name}: host/${folder} may include only the folders before it (${LAYERS})")
      endif()
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(faults)
  message(FATAL_ERROR "includes against the layers' order:${faults}")
endif()
message(STATUS "${count} files include only downward")
