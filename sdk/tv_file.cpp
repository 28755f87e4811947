#include "tv_file.h"

#include "tv_host.h"

using tolvo_sdk::As;
using tolvo_sdk::host;

Filename operator+(const Filename& folder, const char* element)
{
    std::string path = folder.GetString();
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += element;
    return Filename(std::move(path));
}

Bool HyperFile::ReadString(String* value)
{
    TvString* read = nullptr;
    const bool ok = host->hf_read_string(As<TvHyperFile>(this), &read) != 0;
    if (ok && value != nullptr) {
        *value = String::Adopt(read);
    } else if (read != nullptr) {
        host->string_free(read);
    }
    return ok;
}

Bool HyperFile::WriteString(const String& value) { return host->hf_write_string(As<TvHyperFile>(this), value.Handle()) != 0; }

BaseBitmap* BaseBitmap::Alloc() { return As<BaseBitmap>(host->bitmap_alloc()); }

void BaseBitmap::Free(BaseBitmap*& bitmap)
{
    if (bitmap != nullptr) host->bitmap_free(As<TvBitmap>(bitmap));
    bitmap = nullptr;
}

Bool BaseBitmap::Init(const Filename& name) { return host->bitmap_init(As<TvBitmap>(this), name.GetString().c_str()) != 0; }
