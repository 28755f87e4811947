#include "host/io/SceneDump.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/io/JsonText.h"
#include "host/io/NumberText.h"
#include "host/parallel/Parallel.h"

namespace host::io {

namespace {

// ---- Elements of the long arrays, written straight into a buffer ------------------------

// The room an integer of the dump needs (an int64_t has at most 20 characters).
constexpr size_t kIntegerRoom = 24;

char* Put(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* PutInteger(char* at, int64_t n) { return std::to_chars(at, at + kIntegerRoom, n).ptr; }

// The text of the reals written last, found again by their bits: a tree's UVs are a few dozen
// values met over and over, each of which costs the shortest conversion once instead of every
// time. Small enough to stand on the stack of each chunk.
class RecentNumbers {
public:
    RecentNumbers()
    {
        // No real number is looked up with these bits: they are a NaN's, which never reaches
        // the table.
        for (Entry& e : entries_) e.bits = ~uint64_t{0};
    }

    // The text of WriteJsonNumber.
    char* Write(char* at, double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (bits == ~uint64_t{0}) return WriteJsonNumber(at, value);
        Entry& e = entries_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kBits)];
        if (e.bits == bits) {
            std::memcpy(at, e.text, sizeof e.text); // the room of a number holds the whole of it
            return at + e.length;
        }
        char* end = WriteJsonNumber(at, value);
        e.bits = bits;
        e.length = static_cast<uint8_t>(end - at);
        std::memcpy(e.text, at, e.length);
        return end;
    }

private:
    static constexpr int kBits = 10;
    struct Entry {
        uint64_t bits;
        char text[24]; // the longest text of WriteJsonNumber
        uint8_t length;
    };
    static_assert(sizeof(Entry::text) <= kJsonNumberRoom);
    Entry entries_[size_t{1} << kBits];
};

// "[x, y, z]".
constexpr size_t kVectorRoom = 1 + 3 * kJsonNumberRoom + 2 * 2 + 1;
char* PutVector(char* at, const TvVector& v, RecentNumbers& recent)
{
    *at++ = '[';
    at = recent.Write(at, v.x);
    at = Put(at, ", ");
    at = recent.Write(at, v.y);
    at = Put(at, ", ");
    at = recent.Write(at, v.z);
    *at++ = ']';
    return at;
}

// What stands before element i of an array: nothing before the first, ", " before the others.
char* Separator(char* at, size_t i) { return i == 0 ? at : Put(at, ", "); }

// The room one element of each long array needs, its separator included.
constexpr size_t kPointRoom = 2 + kVectorRoom;
constexpr size_t kPolygonRoom = 2 + 1 + 4 * kIntegerRoom + 3 * 2 + 1;
constexpr size_t kQuadRoom = 2 + 1 + 4 * kVectorRoom + 3 * 2 + 1;
constexpr size_t kIndexRoom = 2 + kIntegerRoom;

// ---- The text and where it goes --------------------------------------------------------

// A long array is made in chunks of about this many bytes (at most), each into a buffer of
// its own, written to the file as soon as every chunk before it is: a few buffers, used
// again chunk after chunk, touch far less fresh memory than the whole array's text would.
constexpr size_t kChunkBytes = size_t{1} << 19;

// The text of the dump: short pieces gathered in `s`, the long arrays made in chunks, on
// threads when it goes to a file, and handed on in order, to the file or to `text`.
class Out {
public:
    Out(std::ostream* stream, std::string* text, Progress* told, size_t threads)
        : progress(told), stream_(stream), text_(text), threads_(threads)
    {}

    Out& operator+=(std::string_view t)
    {
        s.append(t);
        return *this;
    }
    Out& operator+=(char c)
    {
        s += c;
        return *this;
    }
    void append(size_t n, char c) { s.append(n, c); }
    void Number(int64_t n) { AppendShortest(s, n); }

    // Hands on what `s` holds.
    void Flush()
    {
        Hand(s.data(), s.size());
        s.clear();
    }

    // The elements 0 to n - 1 of a long array, after what `s` holds: chunk(at, first, last)
    // writes the elements first to last - 1 at `at`, each with the separator before it, in at
    // most `room` bytes each, and answers the end of its text. `told` is told of each
    // chunk written, as the count of its elements.
    template <class Chunk>
    void Elements(size_t n, size_t room, Progress* told, const Chunk& chunk);

    std::string s;
    Progress* progress = nullptr; // told of each polygon written

private:
    void Hand(const char* data, size_t size)
    {
        if (size == 0) return;
        if (stream_ != nullptr) stream_->write(data, static_cast<std::streamsize>(size));
        else text_->append(data, size);
    }
    char* Buffer(size_t slot)
    {
        // Left uninitialised: a page is touched when text is written to it, not before.
        while (buffers_.size() <= slot) buffers_.push_back(std::unique_ptr<char[]>(new char[kChunkBytes]));
        return buffers_[slot].get();
    }

    std::ostream* stream_;
    std::string* text_;
    size_t threads_;
    std::vector<std::unique_ptr<char[]>> buffers_; // kChunkBytes each
};

template <class Chunk>
void Out::Elements(size_t n, size_t room, Progress* told, const Chunk& chunk)
{
    Flush();
    const size_t per_chunk = std::max<size_t>(1, kChunkBytes / room);
    const size_t chunks = (n + per_chunk - 1) / per_chunk;
    const auto first_of = [per_chunk](size_t c) { return c * per_chunk; };
    const auto last_of = [per_chunk, n](size_t c) { return std::min(n, (c + 1) * per_chunk); };
    const size_t threads = std::min(threads_, chunks / 4);
    if (threads <= 1) {
        char* buffer = Buffer(0);
        for (size_t c = 0; c < chunks; ++c) {
            Hand(buffer, static_cast<size_t>(chunk(buffer, first_of(c), last_of(c)) - buffer));
            Advance(told, last_of(c) - first_of(c));
        }
        return;
    }

    // Each thread takes the next chunk, waits until the buffer it goes into is free (the chunk
    // `slots` before it written), makes it, and then, unless another thread is writing
    // already, writes every chunk that is made and next in order. The chunk written next is
    // always made or being made by a thread that has its buffer, so the threads never wait on
    // each other in a circle.
    const size_t slots = 2 * threads;
    for (size_t slot = 0; slot < slots; ++slot) Buffer(slot);
    std::mutex mutex;
    std::vector<std::condition_variable> freed(slots); // one for each buffer
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> made(slots, kNone); // the length of the text in each buffer; kNone: none yet
    size_t taken = 0, written = 0;
    bool writing = false, failed = false;
    ForSlices(threads, 1, threads, [&](size_t, size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!failed && taken < chunks) {
            const size_t c = taken++;
            freed[c % slots].wait(lock, [&] { return failed || c < written + slots; });
            if (failed) break;
            lock.unlock();
            char* buffer = buffers_[c % slots].get();
            const size_t length = static_cast<size_t>(chunk(buffer, first_of(c), last_of(c)) - buffer);
            lock.lock();
            made[c % slots] = length;
            if (writing) continue;
            writing = true;
            while (!failed && made[written % slots] != kNone) {
                const size_t w = written, slot = w % slots, size = made[slot];
                lock.unlock();
                try {
                    Hand(buffers_[slot].get(), size);
                    Advance(told, last_of(w) - first_of(w));
                } catch (...) {
                    lock.lock();
                    failed = true;
                    for (std::condition_variable& f : freed) f.notify_all();
                    throw;
                }
                lock.lock();
                made[slot] = kNone;
                ++written;
                freed[slot].notify_all();
            }
            writing = false;
        }
    });
}

void VectorText(Out& out, const TvVector& v)
{
    out += '[';
    AppendJsonNumber(out.s, v.x);
    out += ", ";
    AppendJsonNumber(out.s, v.y);
    out += ", ";
    AppendJsonNumber(out.s, v.z);
    out += ']';
}

void ValueText(Out& out, const Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, int32_t>) out.Number(v);
            else if constexpr (std::is_same_v<T, TvReal>) AppendJsonNumber(out.s, v);
            else if constexpr (std::is_same_v<T, TvVector>) VectorText(out, v);
            else AppendJsonString(out.s, v);
        },
        value);
}

void Indent(Out& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void TagText(Out& out, const Tag& tag)
{
    out += "{\"type\": ";
    out.Number(tag.type());
    out += ", \"name\": ";
    AppendJsonString(out.s, tag.name());
    if (const auto* uvw = dynamic_cast<const UVWTag*>(&tag)) {
        out += ", \"uvw\": [";
        const auto quads = uvw->quads().span();
        out.Elements(quads.size(), kQuadRoom, nullptr, [quads](char* at, size_t first, size_t last) {
            RecentNumbers recent;
            for (size_t i = first; i < last; ++i) {
                const TvUVWQuad& q = quads[i];
                at = Separator(at, i);
                *at++ = '[';
                at = PutVector(at, q.a, recent);
                at = Put(at, ", ");
                at = PutVector(at, q.b, recent);
                at = Put(at, ", ");
                at = PutVector(at, q.c, recent);
                at = Put(at, ", ");
                at = PutVector(at, q.d, recent);
                *at++ = ']';
            }
            return at;
        });
        out += ']';
    } else if (const auto* selection = dynamic_cast<const SelectionTag*>(&tag)) {
        out += ", \"selected\": [";
        // The indices are numbered through the ranges: starts[r] is the place of range r's first.
        const std::vector<Select::Range>& ranges = selection->select().ranges();
        std::vector<size_t> starts(ranges.size() + 1, 0);
        for (size_t r = 0; r < ranges.size(); ++r)
            starts[r + 1] = starts[r] + static_cast<size_t>(int64_t{ranges[r].last} - ranges[r].first + 1);
        out.Elements(starts.back(), kIndexRoom, nullptr, [&ranges, &starts](char* at, size_t first, size_t last) {
            size_t r = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), first) - starts.begin()) - 1;
            int64_t index = ranges[r].first + static_cast<int64_t>(first - starts[r]);
            for (size_t i = first; i < last; ++i) {
                if (index > ranges[r].last) index = ranges[++r].first;
                at = PutInteger(Separator(at, i), index++);
            }
            return at;
        });
        out += ']';
    } else if (const auto* phong = dynamic_cast<const PhongTag*>(&tag)) {
        out += ", \"angle_limit\": ";
        out += phong->angle_limit ? "true" : "false";
        out += ", \"angle\": ";
        AppendJsonNumber(out.s, phong->angle);
    }
    out += '}';
}

void ObjectText(Out& out, const Object& object, int depth)
{
    out += "{\n";
    Indent(out, depth + 1);
    out += "\"type\": ";
    out.Number(object.type());
    out += ",\n";
    Indent(out, depth + 1);
    out += "\"name\": ";
    AppendJsonString(out.s, object.name());
    out += ",\n";
    if (const auto* polygons = dynamic_cast<const PolygonObject*>(&object)) {
        Indent(out, depth + 1);
        out += "\"points\": [";
        const auto points = polygons->points().span();
        out.Elements(points.size(), kPointRoom, nullptr, [points](char* at, size_t first, size_t last) {
            RecentNumbers recent;
            for (size_t i = first; i < last; ++i) at = PutVector(Separator(at, i), points[i], recent);
            return at;
        });
        out += "],\n";
        Indent(out, depth + 1);
        out += "\"polygons\": [";
        const auto polys = polygons->polygons().span();
        out.Elements(polys.size(), kPolygonRoom, out.progress, [polys](char* at, size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) {
                const TvPolygon& p = polys[i];
                at = Separator(at, i);
                *at++ = '[';
                at = PutInteger(at, p.a);
                at = Put(at, ", ");
                at = PutInteger(at, p.b);
                at = Put(at, ", ");
                at = PutInteger(at, p.c);
                at = Put(at, ", ");
                at = PutInteger(at, p.d);
                *at++ = ']';
            }
            return at;
        });
        out += "],\n";
    }
    Indent(out, depth + 1);
    out += "\"tags\": [";
    for (size_t i = 0; i < object.tags().size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        Indent(out, depth + 2);
        TagText(out, *object.tags()[i]);
    }
    if (!object.tags().empty()) {
        out += '\n';
        Indent(out, depth + 1);
    }
    out += "],\n";
    Indent(out, depth + 1);
    out += "\"children\": [";
    for (size_t i = 0; i < object.children().size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        Indent(out, depth + 2);
        ObjectText(out, *object.children()[i], depth + 2);
    }
    if (!object.children().empty()) {
        out += '\n';
        Indent(out, depth + 1);
    }
    out += "]\n";
    Indent(out, depth);
    out += '}';
}

void DumpText(Out& out, const Container& container, const Object* result)
{
    out += "{\n  \"container\": {";
    bool first = true;
    for (const auto& [id, value] : container.values()) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += '"';
        out.Number(id);
        out += "\": ";
        ValueText(out, value);
    }
    out += first ? "},\n" : "\n  },\n";
    out += "  \"result\": ";
    if (result == nullptr) out += "null";
    else ObjectText(out, *result, 1);
    out += "\n}\n";
}

} // namespace

std::string SceneDumpText(const Container& container, const Object* result, Progress* progress)
{
    std::string text;
    Out out(nullptr, &text, progress, 1);
    DumpText(out, container, result);
    out.Flush();
    return text;
}

namespace {

Result<void> WriteDumpFile(const Container& container, const Object* result, const SceneDumpOptions& options, OutputSink& files)
{
    std::string error;
    std::ostream* stream = files.Add(options.path, &error);
    if (stream == nullptr) return Result<void>::Failure(error);
    Out out(stream, nullptr, options.progress, kMaxThreads);
    DumpText(out, container, result);
    out.Flush();
    return Result<void>::Success();
}

} // namespace

Result<void> WriteSceneDump(const Container& container, const Object* result, const SceneDumpOptions& options, OutputSink& files)
{
    return Guarded("the JSON dump", [&] { return WriteDumpFile(container, result, options, files); });
}

} // namespace host::io
