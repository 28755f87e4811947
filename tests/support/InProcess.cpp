/*
 * Binds the linked-in plug-in to this process's host, registers its object type on first use, and
 * makes the objects and meshes that tests feed it. NewTolvo goes through TolvoType, so asking for
 * an object is enough to trigger binding and registration. The description is loaded apart from
 * that and does not register anything. The context, the type and the description are
 * function-local statics, made once and shared by later callers.
 */
#include "tests/support/InProcess.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "source/object/CTolvoPlugin.h"
#include "host/plugin/PluginContext.h"
#include "host/plugin/Registry.h"
#include "host/table/HostTable.h"
#include "sdk/tv_host.h"

namespace tolvo_test {

namespace {

host::PluginContext& Context()
{
    // Bind is given this context's handle, so the context is a static that stays at one address
    // until the process ends.
    static host::PluginContext context = [] {
        host::PluginContext c;
        c.folder = TOLVO_TEST_PLUGIN_DIR;
        return c;
    }();
    return context;
}

} // namespace

const host::RegisteredObject& TolvoType()
{
    // The initialiser runs once even if several threads call at the same time. If it throws, the
    // static stays unset and the next call tries again from the start.
    static const host::RegisteredObject* type = [] {
        if (!tolvo_sdk::Bind(host::HostTable(), Context().handle())) throw std::runtime_error("host table refused");
#if TOLVO_EDITION == 120
        // Edition 120 takes two strings after "Otolvo" where the other editions take one bitmap
        // pointer, so each needs its own call.
        const bool registered =
            RegisterObjectPlugin(ID_TOLVO, String("Tolvo"), TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc, "Otolvo", "", "", 0);
#else
        const bool registered = RegisterObjectPlugin(ID_TOLVO, String("Tolvo"), TV_OBJECT_GENERATOR, CTolvoPlugin::Alloc,
                                                     "Otolvo", static_cast<BaseBitmap*>(nullptr), 0);
#endif
        if (!registered) throw std::runtime_error("registration refused");
        return host::Registry::Global().Find(ID_TOLVO);
    }();
    return *type;
}

std::unique_ptr<host::Object> NewTolvo() { return host::CreatePluginObject(TolvoType()); }

const host::Description& TolvoDescription()
{
    static const host::Description description = [] {
        std::string error;
        // A failed load gives an empty result and a text, and the text becomes the exception's
        // message.
        auto d = host::LoadDescription(std::string(TOLVO_TEST_PLUGIN_DIR) + "/res/description/Otolvo.res", host::HostEdition(),
                                       &error);
        if (!d) throw std::runtime_error(error);
        return *d;
    }();
    return description;
}

std::unique_ptr<host::PolygonObject> MakeShape(const std::vector<TvVector>& points, const std::vector<TvPolygon>& polygons,
                                               const std::vector<TvUVWQuad>& uvw)
{
    // Make sizes the two arrays that the copies below fill, so the counts must come from the same
    // vectors.
    auto shape = host::PolygonObject::Make(static_cast<int32_t>(points.size()), static_cast<int32_t>(polygons.size()));
    std::copy(points.begin(), points.end(), shape->points().data());
    std::copy(polygons.begin(), polygons.end(), shape->polygons().data());
    if (!uvw.empty()) {
        auto tag = host::UVWTag::Make(static_cast<int32_t>(uvw.size()));
        std::copy(uvw.begin(), uvw.end(), tag->quads().data());
        shape->AttachTag(std::move(tag));
    }
    return shape;
}

std::unique_ptr<host::PolygonObject> MakeStrip(int quads, int k)
{
    std::vector<TvVector> points;
    for (int j = 0; j <= quads; ++j) {
        // For k = 1 the heights run 0, 2, 4, 1, 3 and then start again at 0.
        const auto height = static_cast<TvReal>((j * (k + 1)) % 5);
        points.push_back({static_cast<TvReal>(j), height, static_cast<TvReal>(k)});
        points.push_back({static_cast<TvReal>(j), height, static_cast<TvReal>(k + 1)});
    }
    std::vector<TvPolygon> polygons;
    std::vector<TvUVWQuad> uvw;
    for (int i = 0; i < quads; ++i) {
        // Column i holds points 2i (z = k) and 2i + 1 (z = k + 1). The quad goes round by way of
        // the next column: for i = 1 it is 2, 3, 5, 4.
        polygons.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
        // For k = 1 this gives 0, 1/16, 2/16, 3/16 and then 0 again. Sixteenths are exact in
        // binary floating point, so the values can be compared without a tolerance.
        const auto u = static_cast<TvReal>(i % (3 + k)) / 16;
        uvw.push_back({{u, 0, 0}, {u, 0.25, 0}, {u, 0.5, 0}, {u, 0.75, 0}});
    }
    auto strip = MakeShape(points, polygons, uvw);
    strip->set_name("strip " + std::to_string(k));
    return strip;
}

} // namespace tolvo_test
