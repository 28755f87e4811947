/*
 * Each object owns at most one host string through a handle that may be null: copying duplicates
 * the host's string, moving hands the handle over.
 */
#include "tv_string.h"

#include <cstring>
#include <utility>

#include "tv_host.h"

using tolvo_sdk::host;

String::String(const char* text, LONG encoding)
{
    // Null text leaves the handle null, while "" still asks the host for a string of length 0.
    if (text != nullptr) handle_ = host->string_new(text, static_cast<int32_t>(std::strlen(text)), encoding);
}

String::String(const String& other)
{
    if (other.handle_ != nullptr) handle_ = host->string_copy(other.handle_);
}

String& String::operator=(const String& other)
{
    if (this != &other) {
        // Copied before the move assignment frees the old handle; the temporary is left with null,
        // so its destructor frees nothing.
        String copy(other);
        *this = std::move(copy);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        if (handle_ != nullptr) host->string_free(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

String::~String()
{
    if (handle_ != nullptr) host->string_free(handle_);
}

LONG String::GetLength() const { return handle_ != nullptr ? host->string_length(handle_) : 0; }

String String::Adopt(TvString* handle)
{
    String s;
    s.handle_ = handle;
    return s;
}
