// An object type that a test registers with the host directly, without a plug-in library,
// to see what the host hands an object's Read and to make Write or Read fail.
#ifndef TOLVO_TEST_FAKETYPE_H
#define TOLVO_TEST_FAKETYPE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/model/Node.h"
#include "host/model/PluginObject.h"
#include "host/plugin/PluginContext.h"

namespace tolvo_test {

class FakeType {
public:
    // Registers the type; it stays registered until Unregister or the end of the FakeType.
    FakeType(int32_t id, std::string name, int32_t disk_level = 0);
    ~FakeType();
    FakeType(const FakeType&) = delete;
    FakeType& operator=(const FakeType&) = delete;

    void Register();
    void Unregister();
    // A new object of the type, as the host makes one.
    std::unique_ptr<host::Object> New() const;

    int32_t id() const { return id_; }
    int32_t disk_level = 0;

    // What the objects do: Write writes `data` as one string, Read reads one string.
    std::string data = "fake data";
    bool write_fails = false;
    bool read_fails = false;
    bool init_attaches_phong = false;

    // What the last Read was handed.
    std::optional<int32_t> read_level;
    std::optional<std::string> read_data;

private:
    int32_t id_;
    std::string name_;
    host::PluginContext context_;
    const host::RegisteredObject* registered_ = nullptr;
};

} // namespace tolvo_test

#endif
