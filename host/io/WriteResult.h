// What an exporter answers: whether it wrote its files, and why not (LeafShape.h's
// LeafReadResult is the leaf readers' counterpart).
#ifndef TOLVO_HOST_IO_WRITERESULT_H
#define TOLVO_HOST_IO_WRITERESULT_H

#include <cstddef>
#include <string>

namespace host::io {

struct WriteResult {
    bool ok = false;
    std::string error; // empty when ok

    static WriteResult Success() { return {true, {}}; }
    static WriteResult Failure(std::string reason) { return {false, std::move(reason)}; }
};

// The triangles a writer put in the file and those it left out for want of area: of the
// objects with a polygon selection "leafs" as the leaves, of every other as the wood.
struct TrianglesWritten {
    size_t wood = 0, leaves = 0, left_out = 0;
};

} // namespace host::io

#endif
