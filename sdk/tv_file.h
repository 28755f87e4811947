// Files as the plug-in sees them: paths, scene-file streams and bitmaps.
#ifndef TOLVO_SDK_TV_FILE_H
#define TOLVO_SDK_TV_FILE_H

#include <string>

#include "tv_handle.h"
#include "tv_string.h"
#include "tv_types.h"

// A path, kept as UTF-8; `+` appends one path element.
class Filename {
public:
    Filename() = default;
    explicit Filename(std::string path) : path_(std::move(path)) {}
    const std::string& GetString() const { return path_; }
    bool IsEmpty() const { return path_.empty(); }

private:
    std::string path_;
};

Filename operator+(const Filename& folder, const char* element);

// A stream of a scene file being read or written.
class HyperFile {
public:
    TOLVO_SDK_HANDLE_CLASS(HyperFile);
    Bool ReadString(String* value);
    Bool WriteString(const String& value);
};

class BaseBitmap {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseBitmap);
    static BaseBitmap* Alloc();
    static void Free(BaseBitmap*& bitmap);
    // Loads the image file; true on success.
    Bool Init(const Filename& name);
};

#endif
