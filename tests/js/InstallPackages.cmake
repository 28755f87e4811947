# Installs the npm packages of the Node-based checks into DIR from its package-lock.json,
# unless they are there already (PACKAGES: the packages whose presence says so; by default the
# glTF validator). Run by CTest before the tests that need them.
if(NOT PACKAGES)
  set(PACKAGES gltf-validator)
endif()
set(present TRUE)
foreach(package IN LISTS PACKAGES)
  if(NOT EXISTS "${DIR}/node_modules/${package}/package.json")
    set(present FALSE)
  endif()
endforeach()
if(present)
  return()
endif()
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm is not installed, and the tests of ${PACKAGES} need it: "
                      "TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs Node.js and npm")
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci in ${DIR} failed (${result})")
endif()
