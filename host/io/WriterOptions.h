// What the writers share: the options of the glTF and OBJ files, what they count, and the one
// way every writer answers (host::Result: the file written, or why not).
#ifndef TOLVO_HOST_IO_WRITEROPTIONS_H
#define TOLVO_HOST_IO_WRITEROPTIONS_H

#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "host/io/MaterialTextures.h"
#include "host/io/Progress.h"
#include "host/model/TreeNames.h"
#include "host/base/Result.h"

namespace host::io {

// The triangles a writer put in the file and those it left out for want of area: of the
// leaves (TreeNames.h's rule) as the leaves, of every other object as the wood.
struct TrianglesWritten {
    size_t wood = 0, leaves = 0, left_out = 0;
};

// The options of a glTF or OBJ file.
struct WriterOptions {
    std::string path; // the file (UTF-8); the files it names (a .gltf's .bin, an .obj's .mtl) go beside it
    std::string generator = std::string(kGeneratorName);
    Progress* progress = nullptr; // told of each polygon written
    // File units per host unit, applied to every position: 1 keeps the host's centimetres;
    // glTF's unit, and that of OBJ readers, is the metre: 0.01.
    double scale = 1.0;
    // With a name, a nameless null object at the top (a build's result) becomes one node (an
    // OBJ group) of that name holding the rest, rather than the scene itself.
    std::string root_name = {};
    // Image textures on the materials: embedded in a .glb, beside a .gltf or an .obj
    // (TexturePathBeside).
    const MaterialTextures* textures = nullptr;
    // Where given, set to the triangles written and those left out.
    TrianglesWritten* counted = nullptr;
};

// The guard every writer runs its work in: what it throws becomes the failure "<what> could
// not be made: <why>", except std::bad_alloc, which goes on to the caller (out of memory is the
// caller's to word, once for every kind of file).
template <class Write>
Result<void> Guarded(const char* what, const Write& write)
{
    try {
        return write();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return Result<void>::Failure(std::string(what) + " could not be made: " + e.what());
    }
}

} // namespace host::io

#endif
