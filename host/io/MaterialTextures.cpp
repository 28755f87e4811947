/*
 * Names the pictures that go beside an exported model, lists those present and stages their bytes:
 * a role from TextureRoles goes into TexturePathBeside, whose path StageTexture takes.
 */
#include "host/io/MaterialTextures.h"

#include "host/platform/Paths.h"

namespace host::io {

std::string TexturePathBeside(const std::string& output_path, std::string_view role, const TextureFile& texture)
{
    std::filesystem::path path = PathFromUtf8(output_path);
    const std::string stem = Utf8FromPath(path.stem());
    // The extension brings its own dot: "out/tree.gltf" with role "bark" and extension ".png"
    // gives "out/tree_bark.png".
    path.replace_filename(PathFromUtf8(stem + "_" + std::string(role) + texture.extension));
    return Utf8FromPath(path);
}

std::vector<std::pair<const TextureFile*, const char*>> TextureRoles(const MaterialTextures& textures)
{
    // The pairs point into `textures`, which must outlive the list and keep its pictures unchanged
    // meanwhile.
    std::vector<std::pair<const TextureFile*, const char*>> out;
    if (textures.bark) out.emplace_back(&*textures.bark, "bark");
    if (textures.bark_normal) out.emplace_back(&*textures.bark_normal, "bark_normal");
    if (textures.leaf) out.emplace_back(&*textures.leaf, "leaf");
    return out;
}

bool StageTexture(const TextureFile& texture, const std::string& path, OutputSink& files, std::string* error)
{
    std::ostream* out = files.Add(path, error);
    if (out == nullptr) return false;
    out->write(reinterpret_cast<const char*>(texture.bytes.data()), static_cast<std::streamsize>(texture.bytes.size()));
    return true;
}

} // namespace host::io
