/*
 * Writes the views in one forward pass, filling the gaps between them with zeros and freeing
 * arrays behind itself. While the tangents' future is pending, views already written wait in a
 * list, because the tangents may still be reading their arrays.
 */
#include "host/io/GltfBuffer.h"

#include <chrono>

#include "host/io/ExportSchedule.h"
#include "host/model/LargeBlock.h"

namespace host::io {

bool WriteBuffer(std::vector<View>& views, size_t buffer_bytes, std::future<void>& tangents, std::ostream& out,
                 size_t padded_bytes)
{
    static const char zeros[4] = {};
    const ConcurrentRelease release_beside;
    size_t at = 0;
    std::vector<View*> held; // written while the tangents are made
    auto release = [buffer_bytes](View& v) {
        if (v.release && schedule::ReleaseAfterWriting(buffer_bytes, v.offset + v.bytes, v.bytes)) {
            v.release();
            v.data = nullptr;
        }
    };
    for (View& v : views) {
        if (tangents.valid() && (v.made_later || tangents.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
            // get() leaves the future invalid, so this branch runs once and later views are
            // released straight away. An exception from the tangents' work comes out here.
            tangents.get();
            for (View* h : held) release(*h);
            held.clear();
        }
        out.write(zeros, static_cast<std::streamsize>(v.offset - at));
        out.write(static_cast<const char*>(v.data), static_cast<std::streamsize>(v.bytes));
        at = v.offset + v.bytes;
        if (tangents.valid()) held.push_back(&v);
        else release(v);
    }
    out.write(zeros, static_cast<std::streamsize>(padded_bytes - at));
    return static_cast<bool>(out);
}

} // namespace host::io
