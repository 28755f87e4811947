// Texture files read whole: every byte as the file holds it, whatever its size, and the reason
// when it is missing or no image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "host/io/TextureFile.h"

namespace {

// A PNG's signature followed by `size - 8` bytes of a pattern that no piece boundary hides.
std::string PngOfSize(size_t size)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    for (size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes.substr(0, size);
}

TEST(TextureFile, ReadsEveryByteOfFilesOfAnySize)
{
    tolvo_test::TempFolder folder;
    for (const size_t size : {size_t{8}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{8191}, size_t{8192}, size_t{70001}}) {
        const std::string bytes = PngOfSize(size);
        const std::string path = folder.Write("t" + std::to_string(size) + ".png", bytes);
        std::string error;
        const auto texture = host::io::ReadTextureFile(path, &error);
        ASSERT_TRUE(texture) << size << ": " << error;
        EXPECT_EQ(texture->bytes, std::vector<unsigned char>(bytes.begin(), bytes.end())) << size;
        EXPECT_EQ(texture->mime_type, "image/png");
        EXPECT_EQ(texture->extension, ".png");
        EXPECT_EQ(texture->path, path);
    }
}

TEST(TextureFile, AJpegIsToldFromItsBytes)
{
    tolvo_test::TempFolder folder;
    const std::string path = folder.Write("photo.png", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5000, 'j'));
    std::string error;
    const auto texture = host::io::ReadTextureFile(path, &error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->bytes.size(), 5004u);
    EXPECT_EQ(texture->mime_type, "image/jpeg");
    EXPECT_EQ(texture->extension, ".jpg");
}

TEST(TextureFile, SaysWhyWhenMissingOrNoImage)
{
    tolvo_test::TempFolder folder;
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder.File("missing.png"), "cannot read the texture " + folder.File("missing.png")},
        {folder.Write("empty.png", ""),
         folder.File("empty.png") + " is no PNG or JPEG image, the kinds of texture glTF and most tools read"},
        {folder.Write("text.png", std::string(9000, 't')),
         folder.File("text.png") + " is no PNG or JPEG image, the kinds of texture glTF and most tools read"},
        // No regular file: read as a stream, to its end.
        {"/dev/null", "/dev/null is no PNG or JPEG image, the kinds of texture glTF and most tools read"},
        // A folder, and a device without end, which would fill the memory.
        {folder.path().string(), "cannot read the texture " + folder.path().string() + ": it is a folder, not a file"},
        {"/dev/zero",
         "cannot read the texture /dev/zero: it is no regular file and gives more than 256 MiB, more than any picture"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(host::io::ReadTextureFile(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
