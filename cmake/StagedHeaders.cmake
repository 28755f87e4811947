# The host's libraries for a cross build for Windows on Debian, which has no MinGW builds of
# them. CLI11 and nlohmann-json are header-only; tinyobjloader is a header whose implementation
# Debian ships compiled for Linux and is compiled here for the target.
#
# Only those headers are taken from the build machine's include folder: they are linked into a
# folder of the build tree, so that the target's compiler never sees /usr/include itself (whose C
# library headers are glibc's, not the target's).
#
# Defines the targets that the packages' CMake files would: nlohmann_json::nlohmann_json,
# CLI11::CLI11 and tinyobjloader::tinyobjloader_double. (The glTF writer needs no library: only
# the tests, which a cross build does not build, read glTF files with tinygltf.)

set(TOLVO_STAGED_HEADERS_FROM /usr/include CACHE PATH
    "Where the cross build takes the header-only libraries from (nlohmann/, CLI/, tiny_obj_loader.h)")
set(staged ${CMAKE_BINARY_DIR}/staged-include)
file(MAKE_DIRECTORY ${staged})

foreach(entry nlohmann CLI tiny_obj_loader.h)
  set(source ${TOLVO_STAGED_HEADERS_FROM}/${entry})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the cross build takes it from the build machine "
                        "(scripts/install-deps installs it; TOLVO_STAGED_HEADERS_FROM names another folder)")
  endif()
  if(NOT EXISTS ${staged}/${entry})
    file(CREATE_LINK ${source} ${staged}/${entry} SYMBOLIC COPY_ON_ERROR)
  endif()
endforeach()

add_library(tolvo_staged_nlohmann_json INTERFACE)
target_include_directories(tolvo_staged_nlohmann_json SYSTEM INTERFACE ${staged})
add_library(nlohmann_json::nlohmann_json ALIAS tolvo_staged_nlohmann_json)

add_library(tolvo_staged_cli11 INTERFACE)
target_include_directories(tolvo_staged_cli11 SYSTEM INTERFACE ${staged})
add_library(CLI11::CLI11 ALIAS tolvo_staged_cli11)

# The leaf reader uses the double-precision build, as Debian's tinyobjloader_double.
add_library(tolvo_staged_tinyobjloader STATIC ${PROJECT_SOURCE_DIR}/host/io/implementation/TinyObjLoader.cpp)
target_include_directories(tolvo_staged_tinyobjloader SYSTEM PUBLIC ${staged})
target_compile_definitions(tolvo_staged_tinyobjloader PUBLIC TINYOBJLOADER_USE_DOUBLE)
add_library(tinyobjloader::tinyobjloader_double ALIAS tolvo_staged_tinyobjloader)

unset(staged)
