// The glTF writer's buffer: the views' bytes written in order, each on its 4-byte boundary,
// the zeros between them, and the arrays released as the schedule says (ExportSchedule.h).
#ifndef TOLVO_HOST_IO_GLTFBUFFER_H
#define TOLVO_HOST_IO_GLTFBUFFER_H

#include <future>
#include <ostream>
#include <vector>

#include "host/io/GltfDocument.h"

namespace host::io {

// Writes the buffer of `buffer_bytes`, view after view, then zeros up to `padded_bytes`. Each
// view is written once; a view's array is released once its bytes are in the file (where the
// schedule says so), its pages given back to the system by a thread of their own (ConcurrentRelease)
// rather than at the process's exit. `tangents` (where valid) are the tangents made while the
// file is written: they are waited for at their first view, and until they are done no array is
// released, as they are made from the arrays before them. False when the stream failed.
bool WriteBuffer(std::vector<View>& views, size_t buffer_bytes, std::future<void>& tangents, std::ostream& out,
                 size_t padded_bytes);

} // namespace host::io

#endif
