# macOS x86-64 (deliverable Tolvo_mac). For a macOS machine with the Xcode command-line tools
# and the libraries of the README installed (for example from Homebrew); it cannot be used on
# Linux:
#   cmake --preset macos
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_OSX_ARCHITECTURES x86_64)
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.15)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
