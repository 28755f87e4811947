// The image textures the writers put on the materials: the bark's colour and normal map on
// the wood's "tree" material, the leaf's colour (with its alpha) on the leaves' "leafs"
// material, whose alpha is masked at a cutoff, so that a leaf picture on a quad shows a leaf.
#ifndef TOLVO_HOST_IO_MATERIALTEXTURES_H
#define TOLVO_HOST_IO_MATERIALTEXTURES_H

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/io/OutputSink.h"
#include "host/io/TextureFile.h"

namespace host::io {

struct MaterialTextures {
    std::optional<TextureFile> bark, bark_normal, leaf;
    double alpha_cutoff = 0.5;

    bool empty() const { return !bark && !bark_normal && !leaf; }
};

// A texture written beside a file that refers to it (a .gltf, an .obj's .mtl): the output's
// name with the texture's role and extension, "tree_bark.png" beside "tree.gltf".
std::string TexturePathBeside(const std::string& output_path, std::string_view role, const TextureFile& texture);

// The textures there are, with their roles: "bark", "bark_normal", "leaf".
std::vector<std::pair<const TextureFile*, const char*>> TextureRoles(const MaterialTextures& textures);

// Stages the texture's bytes as the file `path` in `files`.
bool StageTexture(const TextureFile& texture, const std::string& path, OutputSink& files, std::string* error);

} // namespace host::io

#endif
