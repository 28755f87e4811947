// tinyobjloader's implementation, compiled into the host from the header: a cross build's
// system has no compiled library for the target, and a native build starts faster without
// one more shared library.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
