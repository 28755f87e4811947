# macOS x86-64 (deliverable Tolvo_mac), on a Mac only:
#   cmake --preset macos && cmake --build --preset macos && ctest --preset macos
#
# It needs the Xcode command-line tools (clang), CMake and Ninja, and x86-64 builds of the
# host's libraries with their CMake package files: nlohmann-json, CLI11, tinygltf,
# tinyobjloader (its double-precision library, tinyobjloader_double), libtiff, GoogleTest and
# Google Benchmark, under /usr/local (where Homebrew installs on an Intel Mac, and where an
# x86-64 Homebrew, run with `arch -x86_64`, installs on Apple silicon).
#
# It builds the plug-in as plugins/Tolvo_mac/Tolvo_mac.dylib (a loadable bundle that shows
# c4d_main alone, source/plugin.exports), tolvo and the tests. This project's CI runs on Linux and
# builds none of it.
if(NOT CMAKE_HOST_APPLE)
  message(FATAL_ERROR "cmake/toolchains/macos-x86_64.cmake builds on macOS only; this is ${CMAKE_HOST_SYSTEM_NAME}")
endif()

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_OSX_ARCHITECTURES x86_64 CACHE STRING "The architecture of the deliverable")
# std::filesystem needs macOS 10.15.
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.15 CACHE STRING "The oldest macOS the deliverable runs on")

# The x86-64 libraries; never those of an arm64 Homebrew, which cannot be linked in.
list(APPEND CMAKE_PREFIX_PATH /usr/local)
list(APPEND CMAKE_IGNORE_PREFIX_PATH /opt/homebrew)
