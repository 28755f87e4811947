// A zip archive of a few files, stored without compression: how the studio hands over an
// export of more than one file (an .obj with its .mtl, a .gltf with its .bin) in one download.
#ifndef TOLVO_STUDIO_ZIP_H
#define TOLVO_STUDIO_ZIP_H

#include <string>
#include <vector>

namespace tolvo_studio {

struct ZipEntry {
    std::string name; // UTF-8, without folders
    std::string bytes;
};

// The archive's bytes. Files of 4 GiB and more, or more than 65535 files, need zip64, which
// this does not write: an export is never that large (the generator's size cap is far below).
std::string ZipStored(const std::vector<ZipEntry>& entries);

} // namespace tolvo_studio

#endif
