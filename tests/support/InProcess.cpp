#include "tests/support/InProcess.h"

#include <stdexcept>

#include "source/object/CTolvoPlugin.h"
#include "host/plugin/PluginContext.h"
#include "host/plugin/Registry.h"
#include "host/table/HostTable.h"
#include "sdk/tv_host.h"

namespace tolvo_test {

namespace {

host::PluginContext& Context()
{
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
    static const host::RegisteredObject* type = [] {
        if (!tolvo_sdk::Bind(host::HostTable(), Context().handle())) throw std::runtime_error("host table refused");
#if TOLVO_EDITION == 120
        const bool registered = RegisterObjectPlugin(ID_TOLVO, String("Tolvo"), TV_OBJECT_GENERATOR,
                                                     CTolvoPlugin::Alloc, "Otolvo", "", "", 0);
#else
        const bool registered = RegisterObjectPlugin(ID_TOLVO, String("Tolvo"), TV_OBJECT_GENERATOR,
                                                     CTolvoPlugin::Alloc, "Otolvo", static_cast<BaseBitmap*>(nullptr), 0);
#endif
        if (!registered)
            throw std::runtime_error("registration refused");
        return host::Registry::Global().Find(ID_TOLVO);
    }();
    return *type;
}

std::unique_ptr<host::Object> NewTolvo() { return host::CreatePluginObject(TolvoType()); }

const host::Description& TolvoDescription()
{
    static const host::Description description = [] {
        std::string error;
        auto d = host::LoadDescription(std::string(TOLVO_TEST_PLUGIN_DIR) + "/res/description/Otolvo.res",
                                       host::HostEdition(), &error);
        if (!d) throw std::runtime_error(error);
        return *d;
    }();
    return description;
}

std::unique_ptr<host::PolygonObject> MakeShape(const std::vector<TvVector>& points,
                                               const std::vector<TvPolygon>& polygons,
                                               const std::vector<TvUVWQuad>& uvw)
{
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

} // namespace tolvo_test
