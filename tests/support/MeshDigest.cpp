/*
 * Folds an object tree into one 64-bit number by walking it depth first and feeding each node to a
 * running hash. Order counts, so the same children in another order give another digest.
 */
#include "tests/support/MeshDigest.h"

#include <cstring>
#include <string_view>

namespace tolvo_test {

namespace {

// FNV-1a over bytes.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v)
    {
        // Hashes the bytes as they lie in memory, so 0.0 and -0.0 count as different.
        bytes(&v, sizeof v);
    }
    void text(std::string_view s)
    {
        // The length goes first so that neighbouring texts cannot run together: "ab", "c" differs
        // from "a", "bc".
        value(s.size());
        bytes(s.data(), s.size());
    }
};

void Add(Hasher& h, const host::Object& o)
{
    h.value(o.type());
    h.text(o.name());
    if (const auto* p = dynamic_cast<const host::PolygonObject*>(&o)) {
        h.value(p->points().size());
        h.bytes(p->points().data(), p->points().size() * sizeof(TvVector));
        h.value(p->polygons().size());
        h.bytes(p->polygons().data(), p->polygons().size() * sizeof(TvPolygon));
    }
    for (const auto& t : o.tags()) {
        h.value(t->type());
        h.text(t->name());
        if (const auto* uvw = dynamic_cast<const host::UVWTag*>(t.get()))
            h.bytes(uvw->quads().data(), uvw->quads().size() * sizeof(TvUVWQuad));
        if (const auto* sel = dynamic_cast<const host::SelectionTag*>(t.get()))
            for (const auto& r : sel->select().ranges()) h.value(r);
        if (const auto* phong = dynamic_cast<const host::PhongTag*>(t.get())) {
            h.value(phong->on);
            h.value(phong->angle_limit);
            h.value(phong->angle);
        }
    }
    // The count keeps the hierarchy in the digest: without it, a second child and a grandchild
    // would feed the same bytes.
    h.value(o.children().size());
    for (const auto& c : o.children()) Add(h, *c);
}

} // namespace

uint64_t Digest(const host::Object* result)
{
    Hasher h;
    // A null result leaves the hash at its start value.
    if (result != nullptr) Add(h, *result);
    return h.h;
}

} // namespace tolvo_test
