// Files that are cut short, damaged or made by hand to do harm are refused with a message that
// says where, and never crash, allocate without bound or hang.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/support/FakeType.h"
#include "tests/support/InProcess.h"
#include "tests/support/SceneBytes.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "host/scene/ByteWriter.h"
#include "host/scene/SceneCodec.h"
#include "host/scene/SceneFile.h"
#include "host/scene/SceneFormat.h"

namespace {

using namespace host::scene_format;
using tolvo_test::FramedScene;

constexpr const char* kName = "tree.tvscene";

std::vector<uint8_t> FixtureBytes()
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(host::EncodeScene(*tolvo_test::FixtureScene(), bytes, &error)) << error;
    return bytes;
}

// The reason the bytes are refused; fails the test when they are taken.
std::string Refusal(std::span<const uint8_t> bytes)
{
    std::string error;
    auto document = host::DecodeScene(bytes, kName, &error);
    EXPECT_EQ(document, nullptr) << "taken: " << bytes.size() << " bytes";
    return error;
}

bool SaysWhere(const std::string& error)
{
    return error.rfind(std::string(kName) + ": ", 0) == 0 && error.find(", at byte ") != std::string::npos;
}

TEST(DamagedScene, EveryTruncationIsRefused)
{
    tolvo_test::TolvoType();
    const auto bytes = FixtureBytes();
    ASSERT_GT(bytes.size(), kHeaderSize + kTrailerSize);
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::string error = Refusal(std::span(bytes).first(n));
        ASSERT_TRUE(SaysWhere(error)) << n << " bytes: " << error;
    }
    EXPECT_EQ(Refusal(std::span(bytes).first(0)), std::string(kName) + ": the file ends within its header, at byte 0");
    EXPECT_NE(Refusal(std::span(bytes).first(bytes.size() - 1)).find("the file is cut short"), std::string::npos);
}

TEST(DamagedScene, ATruncatedFileOnDiskIsRefusedWithItsName)
{
    tolvo_test::TolvoType();
    const auto bytes = FixtureBytes();
    tolvo_test::TempFolder temp;
    for (size_t n : {size_t{0}, size_t{5}, kHeaderSize, bytes.size() / 2, bytes.size() - 1}) {
        const std::string path = temp.File("cut.tvscene");
        tolvo_test::WriteBytes(path, std::span(bytes).first(n));
        std::string error;
        EXPECT_EQ(host::LoadScene(path, &error), nullptr) << n;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
}

TEST(DamagedScene, WhatIsNoSceneFileOnDiskIsRefusedBeforeItIsRead)
{
    tolvo_test::TempFolder temp;
    std::filesystem::create_directory(temp.path() / "folder.tvscene");
    {
        std::ofstream huge(temp.path() / "huge.tvscene", std::ios::binary);
    }
    std::filesystem::resize_file(temp.path() / "huge.tvscene", kMaxFileSize + 1); // sparse: costs no disk
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {temp.File("missing.tvscene"), ": cannot be read: No such file or directory"},
        {temp.File("folder.tvscene"), ": is a folder, not a file"},
        {temp.File("huge.tvscene"), ": is larger than 1073741824 bytes"},
#if defined(__linux__)
        {"/dev/zero", ": is not a regular file"},
#endif
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(host::LoadScene(c.path, &error), nullptr) << c.path;
        EXPECT_EQ(error, c.path + c.error);
    }
}

TEST(DamagedScene, EveryFlippedBitIsRefused)
{
    tolvo_test::TolvoType();
    const auto bytes = FixtureBytes();
    std::vector<uint8_t> damaged = bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            damaged[i] ^= static_cast<uint8_t>(1u << bit);
            std::string error;
            const bool taken = host::DecodeScene(damaged, kName, &error) != nullptr;
            damaged[i] = bytes[i];
            ASSERT_FALSE(taken) << "byte " << i << " bit " << bit;
            ASSERT_TRUE(SaysWhere(error)) << error;
        }
    }
    damaged[kHeaderSize + 30] ^= 4;
    EXPECT_EQ(Refusal(damaged), std::string(kName) + ": the checksum does not match the content: the file is damaged, at byte " +
                                    std::to_string(bytes.size() - kTrailerSize));
}

TEST(DamagedScene, AFileOfAnotherKindOrVersionIsRefused)
{
    tolvo_test::TolvoType();
    auto bytes = FixtureBytes();
    auto with = [&](size_t at, uint8_t value) {
        auto copy = bytes;
        copy[at] = value;
        tolvo_test::FixChecksum(copy);
        return Refusal(copy);
    };
    EXPECT_EQ(with(1, 'X'), std::string(kName) + ": this is not a Tolvo scene file, at byte 0");
    EXPECT_EQ(Refusal(std::vector<uint8_t>{'{', '}'}), std::string(kName) + ": this is not a Tolvo scene file, at byte 0");
    EXPECT_EQ(with(kVersionOffset, 2),
              std::string(kName) + ": the file is of format version 2, this host reads version 1, at byte 8");
    EXPECT_EQ(with(kEditionOffset, 7), std::string(kName) + ": the file names edition 7, which does not exist, at byte 12");
    auto longer = bytes;
    longer.insert(longer.end(), {0, 0, 0});
    EXPECT_EQ(Refusal(longer),
              std::string(kName) + ": 3 bytes follow the end of the scene, at byte " + std::to_string(bytes.size()));
}

// The content of a file that holds one object, written field by field.
struct Content {
    host::ByteWriter w;
    Content& Objects(uint32_t n) { return w.U32(n), *this; }
    // The start of a null object with no parameters: type, kind, name, container.
    Content& NullObject(const char* name = "n")
    {
        w.I32(TV_TYPE_NULL_OBJECT);
        w.U8(kHostObject);
        w.Text(name);
        w.U32(0);
        return *this;
    }
    Content& NoTagsNoChildren() { return w.U32(0), w.U32(0), *this; }
    std::vector<uint8_t> File() { return FramedScene(w.bytes()); }
};

struct HostileCase {
    const char* what;
    std::function<void(Content&)> write;
    const char* error; // a part of the message
};

TEST(DamagedScene, ContentMadeToDoHarmIsRefusedEvenWithARightChecksum)
{
    tolvo_test::TolvoType();
    const HostileCase cases[] = {
        {"an object count far beyond the file", [](Content& c) { c.Objects(0xFFFFFFFF); },
         "the object count 4294967295 is more than 1048576"},
        {"more objects than the file holds", [](Content& c) { c.Objects(1000); },
         "the object count 1000 is more than the file holds"},
        {"a name longer than the file",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_NULL_OBJECT);
             c.w.U8(kHostObject);
             c.w.U32(0x7FFFFFFF);
             c.w.U64(0), c.w.U64(0);
         },
         "an object's name is 2147483647 bytes long, more than 16777216"},
        {"a name that is not UTF-8", [](Content& c) { c.Objects(1).NullObject("Bl\xE4tter").NoTagsNoChildren(); },
         "an object's name is not UTF-8 text"},
        {"an unknown object kind",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_NULL_OBJECT);
             c.w.U8(9);
             c.w.Text("k");
             c.w.U32(0);
             c.NoTagsNoChildren();
         },
         "object 'k' is of the unknown kind 9"},
        {"a host object of a type the host does not have",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(4711);
             c.w.U8(kHostObject);
             c.w.Text("x");
             c.w.U32(0);
             c.NoTagsNoChildren();
         },
         "object 'x' is of type 4711, which is no object type of this host"},
        {"a point count beyond the file",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_POLYGON_OBJECT);
             c.w.U8(kHostObject);
             c.w.Text("mesh");
             c.w.U32(0);
             c.w.U32(0x7FFFFFFF);
         },
         "the point count 2147483647 is more than the file holds"},
        {"a point count beyond what a mesh may hold",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_POLYGON_OBJECT);
             c.w.U8(kHostObject);
             c.w.Text("mesh");
             c.w.U32(0);
             c.w.U32(0x80000000);
         },
         "the point count 2147483648 is more than 2147483647"},
        {"parameters out of order",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_NULL_OBJECT);
             c.w.U8(kHostObject);
             c.w.Text("n");
             c.w.U32(2);
             c.w.I32(5), c.w.U8(1), c.w.I32(1);
             c.w.I32(5), c.w.U8(1), c.w.I32(2);
             c.NoTagsNoChildren();
         },
         "parameter 5 is out of order or repeated"},
        {"a parameter of an unknown type",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_NULL_OBJECT);
             c.w.U8(kHostObject);
             c.w.Text("n");
             c.w.U32(1);
             c.w.I32(5), c.w.U8(17), c.w.I32(1);
             c.NoTagsNoChildren();
         },
         "parameter 5 has the unknown type 17"},
        {"a bool that is neither 0 nor 1",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(TV_TYPE_NULL_OBJECT);
             c.w.U8(kHostObject);
             c.w.Text("n");
             c.w.U32(1);
             c.w.I32(5), c.w.U8(0), c.w.U8(2);
             c.NoTagsNoChildren();
         },
         "a bool parameter is 2, not 0 or 1"},
        {"a tag of an unknown type",
         [](Content& c) {
             c.Objects(1).NullObject();
             c.w.U32(1);
             c.w.I32(1234), c.w.Text("t"), c.w.U32(0);
         },
         "tag 't' is of the unknown type 1234"},
        {"selection ranges that overlap",
         [](Content& c) {
             c.Objects(1).NullObject();
             c.w.U32(1);
             c.w.I32(TV_TYPE_POLYGON_SELECTION_TAG), c.w.Text("sel"), c.w.U32(0);
             c.w.U32(2), c.w.I32(0), c.w.I32(5), c.w.I32(3), c.w.I32(9);
             c.w.U32(0);
         },
         "the ranges of selection 'sel' are not sorted, apart and positive"},
        {"a selection range that is negative",
         [](Content& c) {
             c.Objects(1).NullObject();
             c.w.U32(1);
             c.w.I32(TV_TYPE_POLYGON_SELECTION_TAG), c.w.Text("sel"), c.w.U32(0);
             c.w.U32(1), c.w.I32(-4), c.w.I32(5);
             c.w.U32(0);
         },
         "the ranges of selection 'sel' are not sorted, apart and positive"},
        {"a UVW quad count beyond the file",
         [](Content& c) {
             c.Objects(1).NullObject();
             c.w.U32(1);
             c.w.I32(TV_TYPE_UVW_TAG), c.w.Text(""), c.w.U32(0);
             c.w.U32(1000000);
         },
         "the UVW quad count 1000000 is more than the file holds"},
        {"a child count beyond the file",
         [](Content& c) {
             c.Objects(1).NullObject();
             c.w.U32(0);
             c.w.U32(500000);
         },
         "the child count 500000 is more than the file holds"},
        {"content after the last object",
         [](Content& c) {
             c.Objects(1).NullObject().NoTagsNoChildren();
             c.w.U32(0);
         },
         "the content goes on after the last object"},
        {"plug-in data longer than the file",
         [](Content& c) {
             c.Objects(1);
             c.w.I32(1022262);
             c.w.U8(kPluginObject);
             c.w.Text("Baum");
             c.w.U32(0);
             c.w.Text("Tolvo");
             c.w.I32(0);
             c.w.U32(0x0FFFFFFF);
         },
         "the length of the plug-in's data 268435455 is more than the file holds"},
        {"objects nested too deep",
         [](Content& c) {
             c.Objects(1);
             for (int depth = 0; depth <= kMaxDepth + 1; ++depth) c.NullObject().w.U32(0), c.w.U32(1);
         },
         "objects are nested more than 256 levels deep"},
    };
    for (const HostileCase& c : cases) {
        Content content;
        c.write(content);
        const std::string error = Refusal(content.File());
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(SaysWhere(error)) << c.what << ": " << error;
    }
}

TEST(DamagedScene, NestingUpToTheLimitLoads)
{
    Content content;
    content.Objects(1);
    for (int depth = 0; depth < kMaxDepth; ++depth) content.NullObject().w.U32(0), content.w.U32(1);
    content.NullObject().NoTagsNoChildren();
    std::string error;
    auto document = host::DecodeScene(content.File(), kName, &error);
    ASSERT_NE(document, nullptr) << error;
    int depth = 0;
    for (const host::Object* o = document->objects().front().get(); o->first_child() != nullptr; o = o->first_child()) ++depth;
    EXPECT_EQ(depth, kMaxDepth);
}

TEST(DamagedScene, AnObjectOfATypeNobodyRegisteredIsRefusedByName)
{
    tolvo_test::TempFolder temp;
    const std::string path = temp.File("shrub.tvscene");
    std::string error;
    {
        tolvo_test::FakeType shrub(990201, "Busch");
        host::Document document;
        document.Insert(shrub.New())->set_name("Hecke");
        ASSERT_TRUE(host::SaveScene(document, path, &error)) << error;
    } // the plug-in is gone
    EXPECT_EQ(host::LoadScene(path, &error), nullptr);
    EXPECT_EQ(error, path + ": object 'Hecke' is of type 990201 (Busch), which no loaded plug-in registered, at byte 28");
}

TEST(DamagedScene, APluginThatCannotReadItsDataFailsTheLoad)
{
    tolvo_test::FakeType fake(990202, "Zaun");
    host::Document document;
    document.Insert(fake.New())->set_name("Latten");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(host::EncodeScene(document, bytes, &error)) << error;
    fake.read_fails = true;
    EXPECT_NE(Refusal(bytes).find("the plug-in could not read the data of object 'Latten'"), std::string::npos);
}

} // namespace
