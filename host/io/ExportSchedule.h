// When the glTF export does what, in one place: which meshes are made side by side, when a
// primitive's tangents are made, and when an array whose bytes are in the file is released.
// None of it changes a byte of the file: the serial schedule (host/parallel's SerialSteps, or a
// build without threads) writes the same, and the tests hold the threaded one to it.
//
// The timeline of one export, which docs/export-design.md draws:
//   1. the meshes are made in order, two large ones at a time (MakePair): the second starts
//      once the first is prepared, and its arrays take what the first released;
//   2. the views are laid out, a large primitive's tangents started on a thread of their own
//      (TangentsWhileWriting);
//   3. the buffer is written view after view, each view's array released once its bytes are
//      written (ReleaseAfterWriting), not before the tangents are done.
#ifndef TOLVO_HOST_IO_EXPORTSCHEDULE_H
#define TOLVO_HOST_IO_EXPORTSCHEDULE_H

#include <cstddef>
#include <functional>

namespace host::io::schedule {

// From this many polygons in two meshes on (a tree's wood and its leaves), they are made side
// by side: neither keeps every core busy alone.
inline constexpr size_t kMeshesBeside = size_t{1} << 16;

// Whether a pair of meshes of `polygons` together is made side by side.
inline bool MakeSideBySide(size_t meshes, size_t polygons) { return meshes == 2 && polygons >= kMeshesBeside; }

// Makes two meshes: `first(prepared)` calls prepared() once its mesh is prepared (its corners'
// normals made, its texture coordinates turned into floats), and `second()` starts then, beside it on a
// thread of its own, its memory taking what the first released. The signal is given also where
// the first fails before it is prepared, or throws. Both are done on return; what either threw
// is thrown again, the first's first.
void MakePair(const std::function<void(const std::function<void()>& prepared)>& first, const std::function<void()>& second);

// Whether a primitive's tangents are made while the file is written rather than with its mesh:
// those too large for 16-bit indices, which take long enough to pay for a thread, while the
// file's first bytes are written.
inline bool TangentsWhileWriting(size_t vertex_count) { return vertex_count >= 65535; }

// Whether the array of a view is released once its bytes are written: where at least half its
// size is still to be written after it. Releasing pages is only some times faster than writing
// them, and the end of the writing would wait for the last ones.
inline bool ReleaseAfterWriting(size_t buffer_bytes, size_t view_end, size_t view_bytes)
{
    return buffer_bytes - view_end >= view_bytes / 2;
}

} // namespace host::io::schedule

#endif
