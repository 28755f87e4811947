// Files an export writes, staged beside their targets under temporary names and renamed over
// them only when every one of them is complete. A failed export leaves no partial file behind,
// and every file that was there before stays as it was.
//
// What a run of the commit promises:
// - All or nothing: every target is replaced, or (when a rename fails) the ones replaced
//   already get their old files back, and none is changed.
// - One writer at a time: commits into the same folder take turns (a lock on the folder), so
//   that two runs writing the same .gltf leave one run's .gltf beside the same run's .bin.
//   Between the renames of one commit a reader may see the new .bin beside the old .gltf.
// - A replaced file keeps its permissions; a new one gets those the umask gives.
// - Temporary files are hidden (a leading dot), fit wherever the target's name fits, and are
//   removed when the export fails, on SIGINT, SIGTERM and SIGHUP, and, when a SIGKILL left
//   one, by the next export to the same target.
#ifndef TOLVO_HOST_IO_OUTPUTFILES_H
#define TOLVO_HOST_IO_OUTPUTFILES_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/io/OutputSink.h"

namespace host::io {

// Whether two paths (UTF-8) name the same file, also through different spellings: "a/../b",
// a symbolic link, a hard link, and case where the file system ignores it.
bool SameFile(const std::string& a, const std::string& b);

class OutputFiles final : public OutputSink {
public:
    OutputFiles() = default;
    // Removes every staged file that was not committed.
    ~OutputFiles() override;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Starts the file that becomes `target` (UTF-8) at the commit, and answers the stream to
    // write it to. Null, with the reason, when the target's folder does not exist, the target
    // is a folder, another file of this set has the same target, or no file can be created
    // beside it. `durable`: the commit waits until the bytes are on the disk (for files that
    // are hard to make again, such as a saved scene).
    std::ostream* Add(const std::string& target, std::string* error, bool durable = false) override;

    // Closes every staged file, checks that each was written completely, and renames each over
    // its target, in the reverse order of Add: the file added first, which may name the others
    // (a .gltf its .bin, an .obj its .mtl), appears last. False, with the reason, when a file
    // could not be written or renamed; then every target holds what it held before, and every
    // staged file is removed.
    bool Commit(std::string* error);

    // Removes every staged file.
    void Discard();

    // The targets as absolute paths (UTF-8), in the order they were added; kept after Commit.
    const std::vector<std::string>& targets() const { return targets_; }

    class Sink; // the stream buffer of a staged file

private:
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temporary;
        std::shared_ptr<Sink> sink; // shared: its type is complete in the .cpp alone
        std::unique_ptr<std::ostream> stream;
        bool durable = false;
        int slot = -1; // its place among the files removed on a signal
    };
    std::vector<Staged> files_;
    std::vector<std::string> targets_;
};

} // namespace host::io

#endif
