// The name a mistyped one most likely meant.
#ifndef TOLVO_APP_NEARESTNAME_H
#define TOLVO_APP_NEARESTNAME_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvo_cli {

// Edit distance without regard to case, where swapping two neighbouring letters counts as
// one edit (TREE_LEVLES is one edit from TREE_LEVELS).
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to `name`, when it is near enough to be a slip of the keyboard (at
// most a third of the name's letters wrong); the first of equally near ones.
std::optional<std::string> NearestName(std::string_view name, std::span<const std::string> candidates);

} // namespace tolvo_cli

#endif
