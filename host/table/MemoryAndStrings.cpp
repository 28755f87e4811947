// Plug-in memory and strings.
#include <cstdlib>
#include <new>

#include "host/table/Fill.h"
#include "host/table/Handles.h"
#include "host/model/Allocation.h"
#include "host/model/Text.h"

namespace host {

// The caller owns the result and gives it back through string_free; null when the HostString
// cannot be allocated.
TvString* NewString(std::string utf8)
{
    auto* s = new (std::nothrow) HostString{std::move(utf8)};
    return ToHandle(s);
}

std::string TextOf(const TvString* s) { return s != nullptr ? AsString(s)->utf8 : std::string(); }

namespace {

void* MemAlloc(size_t size)
{
    if (!AllocationAllowed()) return nullptr;
    // malloc(0) may answer null, which a plug-in would take for exhausted memory, so an empty
    // request gets one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void MemFree(void* p) { std::free(p); }

TvString* StringNew(const char* text, int32_t length, int32_t encoding)
{
    if (text == nullptr || length < 0) return NewString({});
    const std::string_view bytes(text, static_cast<size_t>(length));
    // Bytes announced as UTF-8 that are not valid UTF-8 are read as ISO 8859-1 instead: a lone E9
    // becomes C3 A9.
    if (encoding == TV_STRING_UTF8 && IsUtf8(bytes)) return NewString(std::string(bytes));
    return NewString(Latin1ToUtf8(bytes));
}

// Copying null gives a new empty string.
TvString* StringCopy(const TvString* s) { return NewString(TextOf(s)); }
void StringFree(TvString* s) { delete AsString(s); }
int32_t StringLength(const TvString* s) { return s != nullptr ? Utf8Length(AsString(s)->utf8) : 0; }

} // namespace

void FillMemoryAndStrings(TvHostTable& t)
{
    t.mem_alloc = MemAlloc;
    t.mem_free = MemFree;
    t.string_new = StringNew;
    t.string_copy = StringCopy;
    t.string_free = StringFree;
    t.string_length = StringLength;
}

} // namespace host
