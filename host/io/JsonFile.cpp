#include "host/io/JsonFile.h"

#include <deque>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/platform/Paths.h"
#include "host/platform/FileBytes.h"

namespace host::io {

namespace {

using Json = nlohmann::ordered_json;

// Line and column (both from 1) of the byte at `at`.
std::string Position(std::string_view text, size_t at)
{
    at = std::min(at, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// What the JSON library cannot be trusted with, found in one pass before it parses: a NUL
// byte (which ends the text for some readers, so that the rest would be ignored) and arrays
// or objects nested so deep that a recursive reader or writer of the document would run out
// of stack. Answers the reason and sets `at`; empty when the text is fine.
std::string Unacceptable(std::string_view text, size_t& at)
{
    size_t depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            at = i;
            return "a NUL byte: JSON text holds none (is this a binary file?)";
        }
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                at = i;
                return "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep here";
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return {};
}

// Builds the document as the library's own reader would, but finds a key already given in
// an object with a hash table: the library's ordered objects look every key up one by one,
// which makes an object of n keys take n² steps. An object's members are gathered beside it
// and moved into it when it closes: its pairs hold a const key, so that a vector of them
// copies every member, however large, each time it grows (a leaf's "polygons" copied its
// whole "points" array).
class Builder {
public:
    Builder() = default;
    // A document cut short by a lack of memory is released while that exception unwinds.
    ~Builder()
    {
        for (Open_& o : open_)
            for (auto& member : o.members) ReleaseJson(member.second);
        ReleaseJson(root_);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool v) { return Value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Value(Json(v)); }
    bool string(std::string& v) { return Value(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Value(Json::binary(std::move(v))); }
    bool start_object(size_t) { return Open(Json::object()); }
    bool start_array(size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k)
    {
        key_ = std::move(k);
        return true;
    }
    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& e)
    {
        error_position_ = position;
        error_ = e.what();
        overflow_ = dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr;
        return false;
    }

    Json& root() { return root_; }
    const std::string& error() const { return error_; }
    size_t error_position() const { return error_position_; }
    // The error is a number beyond the range of a double (1e400): well-formed JSON, which the
    // library refuses with another kind of error, one that names no position.
    bool overflow() const { return overflow_; }

private:
    struct Open_ {
        Json* value;
        std::unordered_map<std::string, size_t> keys;      // of an object: each key's place
        std::vector<std::pair<std::string, Json>> members; // of an object, until it closes
    };

    // Puts `v` into the innermost open array or object (or makes it the document) and answers
    // where it now is.
    Json* Place(Json&& v)
    {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Open_& o = open_.back();
        if (o.value->is_array()) {
            auto& array = *o.value->get_ptr<Json::array_t*>();
            array.push_back(std::move(v));
            return &array.back();
        }
        const auto [it, fresh] = o.keys.emplace(key_, o.members.size());
        if (!fresh) {
            o.members[it->second].second = std::move(v);
            return &o.members[it->second].second;
        }
        o.members.emplace_back(std::move(key_), std::move(v));
        return &o.members.back().second;
    }

    bool Value(Json&& v)
    {
        Place(std::move(v));
        return true;
    }

    // The containers on the stack are never moved while they are open: their parents take
    // nothing new until they close, and the stack keeps its entries in place.
    bool Open(Json&& v)
    {
        open_.push_back({Place(std::move(v)), {}, {}});
        return true;
    }

    bool Close()
    {
        Open_& o = open_.back();
        if (o.value->is_object()) {
            // The ordered object is a vector of pairs underneath: filled by position, once.
            auto& object = static_cast<Json::object_t::Container&>(*o.value->get_ptr<Json::object_t*>());
            object.reserve(o.members.size());
            for (auto& [key, value] : o.members) object.emplace_back(std::move(key), std::move(value));
        }
        open_.pop_back();
        return true;
    }

    Json root_;
    std::deque<Open_> open_;
    std::string key_;
    std::string error_;
    size_t error_position_ = 0;
    bool overflow_ = false;
};

} // namespace

namespace {


size_t SkipBlank(std::string_view t, size_t i)
{
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// The end of the string that starts at `i` (its opening quote).
size_t SkipString(std::string_view t, size_t i)
{
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return t.size();
}

// The end of the value that starts at `i`.
size_t SkipValue(std::string_view t, size_t i)
{
    if (i >= t.size()) return i;
    if (t[i] == '"') return SkipString(t, i);
    if (t[i] == '[' || t[i] == '{') {
        size_t depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = SkipString(t, i);
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && --depth == 0) return i + 1;
            ++i;
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != ']' && t[i] != '}' && t[i] != ' ' && t[i] != '\t' && t[i] != '\n' &&
           t[i] != '\r')
        ++i;
    return i;
}

} // namespace

size_t JsonLineOf(std::string_view text, const std::vector<JsonStep>& path)
{
    size_t i = SkipBlank(text, 0);
    for (const JsonStep& step : path) {
        if (i >= text.size()) break;
        if (const auto* index = std::get_if<size_t>(&step)) {
            if (text[i] != '[') break;
            i = SkipBlank(text, i + 1);
            for (size_t k = 0; k < *index && i < text.size(); ++k) {
                i = SkipBlank(text, SkipValue(text, i));
                if (i < text.size() && text[i] == ',') i = SkipBlank(text, i + 1);
            }
        } else {
            if (text[i] != '{') break;
            const std::string& key = std::get<std::string>(step);
            i = SkipBlank(text, i + 1);
            // The last member of that name counts, as the reader takes the last of twins.
            size_t found = std::string_view::npos;
            while (i < text.size() && text[i] == '"') {
                const size_t end = SkipString(text, i);
                const bool match = end - i == key.size() + 2 && text.compare(i + 1, key.size(), key) == 0;
                i = SkipBlank(text, end);
                if (i < text.size() && text[i] == ':') i = SkipBlank(text, i + 1);
                if (match) found = i;
                i = SkipBlank(text, SkipValue(text, i));
                if (i < text.size() && text[i] == ',') i = SkipBlank(text, i + 1);
            }
            if (found == std::string_view::npos) break;
            i = found;
        }
    }
    size_t line = 1;
    for (size_t k = 0; k < i && k < text.size(); ++k)
        if (text[k] == '\n') ++line;
    return line;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::exists(PathFromUtf8(path), ec)) {
        *error = path + ": no such file";
        return std::nullopt;
    }
    std::string text;
    if (!ReadFileText(path, kMaxInputFileSize, text, error)) return std::nullopt;
    // A byte-order mark is no part of the text: an editor on Windows puts one before the first
    // line, where it would make the first statement unknown and every line number after wrong.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

void ReleaseJson(nlohmann::ordered_json& json) noexcept
{
    // Each member is emptied before it is removed, so that its own destructor has no list to
    // make; an emptied vector's capacity is kept until the end, and reserve(0) allocates nothing.
    if (auto* array = json.get_ptr<Json::array_t*>()) {
        while (!array->empty()) {
            ReleaseJson(array->back());
            array->pop_back();
        }
    } else if (auto* object = json.get_ptr<Json::object_t*>()) {
        while (!object->empty()) {
            ReleaseJson(object->back().second);
            object->pop_back();
        }
    }
}

std::optional<nlohmann::ordered_json> ParseJsonText(std::string_view text, const std::string& file, std::string* error)
{
    size_t at = 0;
    if (const std::string why = Unacceptable(text, at); !why.empty()) {
        *error = file + ":" + Position(text, at) + ": " + why;
        return std::nullopt;
    }
    Builder builder;
    if (Json::sax_parse(text, &builder)) return std::move(builder.root());
    if (builder.overflow()) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'"
        std::string what = builder.error();
        if (const size_t end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
        *error = file + ": " + what;
        return std::nullopt;
    }
    // The library's text runs "[json.exception.parse_error.101] parse error at line 1, column
    // 2: syntax error while parsing ...": the part after the position says what. Its position
    // counts from 1 and points at the character the parser stopped at.
    std::string what = builder.error();
    const size_t column_at = what.find(", column ");
    const size_t colon = column_at == std::string::npos ? std::string::npos : what.find(": ", column_at);
    if (colon != std::string::npos) what = what.substr(colon + 2);
    const size_t position = builder.error_position();
    *error = file + ":" + Position(text, position == 0 ? 0 : position - 1) + ": " + what;
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> ReadJsonFile(const std::string& path, std::string* error)
{
    auto text = ReadTextFile(path, error);
    if (!text) return std::nullopt;
    return ParseJsonText(*text, path, error);
}

} // namespace host::io
