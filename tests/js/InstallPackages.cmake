# Installs the npm packages of the Node-based checks into DIR from its package-lock.json,
# unless they are there already. Run by CTest before the tests that need them.
if(EXISTS "${DIR}/node_modules/gltf-validator/package.json")
  return()
endif()
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm is not installed, and the glTF validator tests need it: "
                      "TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs Node.js and npm")
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci in ${DIR} failed (${result})")
endif()
