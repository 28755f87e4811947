// Parameter containers as plug-ins reach them. A plug-in's own writes do not mark its object
// dirty: a build that stores its version text and box must not ask for the next build.
#include "host/table/Fill.h"
#include "host/table/Handles.h"

namespace host {
namespace {

void SetBool(TvContainer* c, int32_t id, int32_t v)
{
    if (c) AsContainer(c)->Set(id, v != 0);
}
void SetLong(TvContainer* c, int32_t id, int32_t v)
{
    if (c) AsContainer(c)->Set(id, v);
}
void SetReal(TvContainer* c, int32_t id, TvReal v)
{
    if (c) AsContainer(c)->Set(id, v);
}
void SetVector(TvContainer* c, int32_t id, const TvVector* v)
{
    if (c && v) AsContainer(c)->Set(id, *v);
}
void SetString(TvContainer* c, int32_t id, const TvString* v)
{
    if (c) AsContainer(c)->Set(id, TextOf(v));
}

int32_t GetBool(const TvContainer* c, int32_t id, int32_t fallback)
{
    return c != nullptr ? (AsContainer(c)->GetBool(id, fallback != 0) ? 1 : 0) : fallback;
}
int32_t GetLong(const TvContainer* c, int32_t id, int32_t fallback)
{
    return c ? AsContainer(c)->GetLong(id, fallback) : fallback;
}
TvReal GetReal(const TvContainer* c, int32_t id, TvReal fallback) { return c ? AsContainer(c)->GetReal(id, fallback) : fallback; }
void GetVector(const TvContainer* c, int32_t id, const TvVector* fallback, TvVector* out)
{
    if (out == nullptr) return;
    const TvVector fb = fallback != nullptr ? *fallback : TvVector{0, 0, 0};
    *out = c != nullptr ? AsContainer(c)->GetVector(id, fb) : fb;
}

} // namespace

void FillContainers(TvHostTable& t)
{
    t.container_set_bool = SetBool;
    t.container_set_long = SetLong;
    t.container_set_real = SetReal;
    t.container_set_vector = SetVector;
    t.container_set_string = SetString;
    t.container_get_bool = GetBool;
    t.container_get_long = GetLong;
    t.container_get_real = GetReal;
    t.container_get_vector = GetVector;
}

} // namespace host
