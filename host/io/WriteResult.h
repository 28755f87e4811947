// What an exporter answers: whether it wrote its files, and why not (LeafShape.h's
// LeafReadResult is the leaf readers' counterpart).
#ifndef TOLVO_HOST_IO_WRITERESULT_H
#define TOLVO_HOST_IO_WRITERESULT_H

#include <string>

namespace host::io {

struct WriteResult {
    bool ok = false;
    std::string error; // empty when ok

    static WriteResult Success() { return {true, {}}; }
    static WriteResult Failure(std::string reason) { return {false, std::move(reason)}; }
};

} // namespace host::io

#endif
