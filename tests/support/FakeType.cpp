/*
 * Registers an object type whose callbacks are steered by a FakeType. Register passes the FakeType
 * as the user pointer, Alloc stores it in each object's data, and Init, Read and Write look their
 * settings up through it when called. Objects hold only a bare pointer, so the FakeType has to
 * outlive its use by them.
 */
#include "tests/support/FakeType.h"

#include <stdexcept>

#include "host/model/HyperFile.h"
#include "host/plugin/Registry.h"

namespace tolvo_test {
namespace {

// The object data: only a way back to the type's settings.
struct FakeData {
    FakeType* type;
};

FakeType* TypeOf(void* data) { return static_cast<FakeData*>(data)->type; }
host::HyperFile& File(TvHyperFile* hf) { return *host::HyperFile::FromHandle(hf); }

void* Alloc(void* user) { return new FakeData{static_cast<FakeType*>(user)}; }
void Destroy(void* data) { delete static_cast<FakeData*>(data); }

int32_t Init(void* data, TvNode* node)
{
    if (TypeOf(data)->init_attaches_phong) {
        auto* object = dynamic_cast<host::Object*>(reinterpret_cast<host::Node*>(node));
        object->AttachTag(host::MakeTag(TV_TYPE_PHONG_TAG, 0));
    }
    return 1;
}

int32_t Read(void* data, TvNode*, TvHyperFile* hf, int32_t level)
{
    FakeType* type = TypeOf(data);
    type->read_level = level;
    // Level and string are recorded before the result is chosen, so a test can inspect them even
    // when read_fails is set.
    type->read_data = File(hf).ReadString();
    return type->read_fails ? 0 : 1;
}

int32_t Write(void* data, TvNode*, TvHyperFile* hf)
{
    FakeType* type = TypeOf(data);
    // Writes first and fails afterwards, so a failing Write has already produced output.
    File(hf).WriteString(type->data);
    return type->write_fails ? 0 : 1;
}

} // namespace

FakeType::FakeType(int32_t id, std::string name, int32_t level) : disk_level(level), id_(id), name_(std::move(name))
{
    Register();
}

FakeType::~FakeType() { Unregister(); }

void FakeType::Register()
{
    // A second call changes nothing, even if disk_level was altered meanwhile.
    if (registered_ != nullptr) return;
    auto type = std::make_unique<host::RegisteredObject>();
    type->id = id_;
    type->name = name_;
    type->disk_level = disk_level;
    type->plugin = &context_;
    type->callbacks.size = sizeof(TvObjectCallbacks);
    type->callbacks.user = this;
    type->callbacks.alloc = Alloc;
    type->callbacks.destroy = Destroy;
    type->callbacks.init = Init;
    type->callbacks.read = Read;
    type->callbacks.write = Write;
    std::string error;
    registered_ = host::Registry::Global().Register(std::move(type), &error);
    if (registered_ == nullptr) throw std::runtime_error(error);
}

void FakeType::Unregister()
{
    host::Registry::Global().Unregister(&context_);
    // Cleared so that New throws and Register works again.
    registered_ = nullptr;
}

std::unique_ptr<host::Object> FakeType::New() const
{
    if (registered_ == nullptr) throw std::runtime_error("the fake type is not registered");
    return host::CreatePluginObject(*registered_);
}

} // namespace tolvo_test
