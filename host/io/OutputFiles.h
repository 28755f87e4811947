// Files an export writes, staged beside their targets under temporary names and renamed over
// them only when every one of them is complete. A failed export leaves no partial file behind,
// and a file that was there before stays as it was.
#ifndef TOLVO_HOST_IO_OUTPUTFILES_H
#define TOLVO_HOST_IO_OUTPUTFILES_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace host::io {

class OutputFiles {
public:
    OutputFiles() = default;
    // Removes every staged file that was not committed.
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Starts the file that becomes `target` (UTF-8) at the commit, and answers the stream to
    // write it to. Null, with the reason, when the target's folder does not exist, the target
    // is a folder, or no file can be created beside it.
    std::ostream* Add(const std::string& target, std::string* error);

    // Closes every staged file, checks that each was written completely, and renames each over
    // its target, in the reverse order of Add: the file added first, which may name the others
    // (a .gltf its .bin, an .obj its .mtl), appears last. False, with the reason, when a file
    // could not be written or renamed; then every staged file is removed.
    bool Commit(std::string* error);

    // Removes every staged file.
    void Discard();

    // The targets as absolute paths (UTF-8), in the order they were added; kept after Commit.
    const std::vector<std::string>& targets() const { return targets_; }

private:
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temporary;
        std::unique_ptr<std::ofstream> stream;
    };
    std::vector<Staged> files_;
    std::vector<std::string> targets_;
};

} // namespace host::io

#endif
