// Scene files: a document saved with every object's type, name, parameters, tags, points,
// polygons and children, and a plug-in object's own data from its Write.
#ifndef TOLVO_HOST_SCENEFILE_H
#define TOLVO_HOST_SCENEFILE_H

#include <memory>
#include <string>

#include "host/model/Document.h"

namespace host {

// Writes the document to `path`. The file is written beside it under another name and renamed
// over it at the end, so that a failed save leaves an existing file as it was. False, with the
// reason, on failure.
bool SaveScene(const Document& document, const std::string& path, std::string* error);

// Reads a scene file. Plug-in objects are made through their registered types and given
// their own data back with Read and the file's disk level. Nothing, with the reason, when the
// file is not a scene file, is truncated or damaged, or names a type nobody registered; the
// file itself is never changed.
std::unique_ptr<Document> LoadScene(const std::string& path, std::string* error);

} // namespace host

#endif
