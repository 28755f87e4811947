// tinygltf's implementation, for a build whose system has the header but no compiled library
// for the target (the Windows cross build).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
