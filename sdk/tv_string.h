// Host text. Built from 8-bit ISO 8859-1 text; the host keeps the characters.
#ifndef TOLVO_SDK_TV_STRING_H
#define TOLVO_SDK_TV_STRING_H

#include "tv_types.h"

class String {
public:
    String() = default;
    // 8-bit text with the given encoding (0: ISO 8859-1).
    String(const char* text, LONG encoding = TV_STRING_8BIT);
    String(const String& other);
    String(String&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    ~String();

    // Number of characters; 0 for an empty string.
    LONG GetLength() const;

    // The host's string (null for an empty string that never held text).
    const TvString* Handle() const { return handle_; }
    // Takes ownership of a string the host made.
    static String Adopt(TvString* handle);

private:
    TvString* handle_ = nullptr;
};

#endif
