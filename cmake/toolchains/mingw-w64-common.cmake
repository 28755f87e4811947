# Shared by the MinGW-w64 toolchains. The POSIX thread model is needed for std::mutex.
find_program(CMAKE_C_COMPILER NAMES ${TOLVO_MINGW_TRIPLET}-gcc-posix ${TOLVO_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TOLVO_MINGW_TRIPLET}-g++-posix ${TOLVO_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TOLVO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOLVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Nothing but system DLLs at run time: the C and C++ runtimes go into every binary.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run the programs under Wine.
find_program(TOLVO_WINE NAMES wine)
if(TOLVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVO_WINE})
endif()
# Release at -O2, as the Linux builds: GCC 12 at -O3 warns falsely about overlapping copies
# (-Wrestrict) inside libstdc++'s string code.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")
