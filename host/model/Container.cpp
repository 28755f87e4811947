/*
 * Looks up values by ID, reads them as the type the caller asks for, and compares whole
 * containers. The getters share one path: Find gives a pointer or null, null leads to the fallback
 * (no value for a string), and the type asked for is tried before the other number types. Reading
 * adds no entry and leaves the stored value as it is. Equality is stricter than reading, since the
 * stored types must match too.
 */
#include "host/model/Container.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace host {

// The cast holds only while ValueType lists its names in the order of Value's alternatives.
ValueType TypeOf(const Value& value) { return static_cast<ValueType>(value.index()); }

const char* TypeName(ValueType type)
{
    switch (type) {
    case ValueType::Bool: return "bool";
    case ValueType::Long: return "long";
    case ValueType::Real: return "real";
    case ValueType::Vector: return "vector";
    case ValueType::String: return "string";
    }
    return "?";
}

// The pointer leads into the map, so it is good no longer than the entry itself.
const Value* Container::Find(int32_t id) const
{
    const auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
}

bool Container::GetBool(int32_t id, bool fallback) const
{
    const Value* v = Find(id);
    if (v == nullptr) return fallback;
    if (const auto* b = std::get_if<bool>(v)) return *b;
    if (const auto* l = std::get_if<int32_t>(v)) return *l != 0;
    if (const auto* r = std::get_if<TvReal>(v)) return *r != 0;
    return fallback;
}

int32_t Container::GetLong(int32_t id, int32_t fallback) const
{
    const Value* v = Find(id);
    if (v == nullptr) return fallback;
    if (const auto* l = std::get_if<int32_t>(v)) return *l;
    if (const auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    if (const auto* r = std::get_if<TvReal>(v)) {
        if (std::isnan(*r)) return 0;
        const double t = std::trunc(static_cast<double>(*r));
        // The limits are tested before the cast, because casting a double outside int32_t's range
        // is undefined: 3e9 gives 2147483647, while -2.7 is already -2 here and passes through.
        if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(t);
    }
    return fallback;
}

TvReal Container::GetReal(int32_t id, TvReal fallback) const
{
    const Value* v = Find(id);
    if (v == nullptr) return fallback;
    if (const auto* r = std::get_if<TvReal>(v)) return *r;
    if (const auto* l = std::get_if<int32_t>(v)) return static_cast<TvReal>(*l);
    if (const auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    return fallback;
}

TvVector Container::GetVector(int32_t id, const TvVector& fallback) const
{
    const Value* v = Find(id);
    if (v == nullptr) return fallback;
    if (const auto* vec = std::get_if<TvVector>(v)) return *vec;
    return fallback;
}

std::optional<std::string> Container::GetString(int32_t id) const
{
    const Value* v = Find(id);
    if (v == nullptr) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return std::nullopt;
}

namespace {

// Values compare bit for bit, so that a NaN stored and reloaded counts as unchanged.
bool SameBits(TvReal a, TvReal b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameValue(const Value& a, const Value& b)
{
    // Past this test both sides hold the same alternative, which the std::get calls below rely on.
    // A Long 1 and a Real 1 differ here, though GetLong reads both as 1.
    if (a.index() != b.index()) return false;
    if (const auto* r = std::get_if<TvReal>(&a)) return SameBits(*r, std::get<TvReal>(b));
    if (const auto* v = std::get_if<TvVector>(&a)) {
        const auto& w = std::get<TvVector>(b);
        return SameBits(v->x, w.x) && SameBits(v->y, w.y) && SameBits(v->z, w.z);
    }
    if (const auto* s = std::get_if<std::string>(&a)) return *s == std::get<std::string>(b);
    if (const auto* l = std::get_if<int32_t>(&a)) return *l == std::get<int32_t>(b);
    return std::get<bool>(a) == std::get<bool>(b);
}

} // namespace

bool Container::operator==(const Container& other) const
{
    if (values_.size() != other.values_.size()) return false;
    // Both maps run in ID order and have equal sizes, so `it` keeps step with the loop and is not
    // read past the end.
    auto it = other.values_.begin();
    for (const auto& [id, value] : values_) {
        if (it->first != id || !SameValue(value, it->second)) return false;
        ++it;
    }
    return true;
}

} // namespace host
