// A tree given up to the steps that read it last: it owns the tree, and a step handed it (as a
// `ConsumedTree&`) may release or recycle the tree's arrays as it goes (a writer, once the
// file's vertices are made of them). A step handed a `const Object&` instead never changes the
// tree. What is left of the tree goes with the ConsumedTree, when its owner lets it go.
#ifndef TOLVO_HOST_MODEL_CONSUMEDTREE_H
#define TOLVO_HOST_MODEL_CONSUMEDTREE_H

#include <memory>
#include <utility>

#include "host/model/Node.h"

namespace host {

class ConsumedTree {
public:
    explicit ConsumedTree(std::unique_ptr<Object> tree) : tree_(std::move(tree)) {}

    // The tree, for its last reader to change; null when none was given.
    Object* get() const { return tree_.get(); }
    Object& operator*() const { return *tree_; }
    explicit operator bool() const { return tree_ != nullptr; }
    // The tree, or what its readers left of it, back to an owner (a test that looks at it).
    std::unique_ptr<Object> Release() { return std::move(tree_); }

private:
    std::unique_ptr<Object> tree_;
};

} // namespace host

#endif
