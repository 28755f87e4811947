// A parameter container: typed values under integer IDs, kept in ID order.
#ifndef TOLVO_HOST_CONTAINER_H
#define TOLVO_HOST_CONTAINER_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "sdk/tolvo_host_api.h"

namespace host {

// A container value. Bool, Long and Real are numbers and read as one another (a Real read as
// a Long is truncated toward zero and held inside 32 bits, NaN reads as 0); a Vector or a
// String reads only as itself. A getter whose type does not match answers its fallback.
using Value = std::variant<bool, int32_t, TvReal, TvVector, std::string>;

enum class ValueType { Bool, Long, Real, Vector, String };

ValueType TypeOf(const Value& value);
const char* TypeName(ValueType type);

class Container {
public:
    void Set(int32_t id, Value value) { values_[id] = std::move(value); }
    bool Remove(int32_t id) { return values_.erase(id) != 0; }
    void Clear() { values_.clear(); }
    const Value* Find(int32_t id) const;

    bool GetBool(int32_t id, bool fallback) const;
    int32_t GetLong(int32_t id, int32_t fallback) const;
    TvReal GetReal(int32_t id, TvReal fallback) const;
    TvVector GetVector(int32_t id, const TvVector& fallback) const;
    std::optional<std::string> GetString(int32_t id) const;

    const std::map<int32_t, Value>& values() const { return values_; }
    bool operator==(const Container& other) const;

private:
    std::map<int32_t, Value> values_;
};

} // namespace host

#endif
