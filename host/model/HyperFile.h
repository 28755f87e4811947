// The stream a node's own data is written to and read from inside a scene file: a byte
// buffer of length-prefixed values.
#ifndef TOLVO_HOST_HYPERFILE_H
#define TOLVO_HOST_HYPERFILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/tolvo_host_api.h"

namespace host {

class HyperFile {
public:
    HyperFile() = default;
    // A stream to read `bytes` from.
    explicit HyperFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void WriteString(const std::string& utf8);
    // The next string; nothing when the stream holds no complete, well-formed string.
    std::optional<std::string> ReadString();

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    TvHyperFile* handle() { return reinterpret_cast<TvHyperFile*>(this); }
    static HyperFile* FromHandle(TvHyperFile* h) { return reinterpret_cast<HyperFile*>(h); }

private:
    std::vector<uint8_t> bytes_;
    size_t read_ = 0;
};

} // namespace host

#endif
