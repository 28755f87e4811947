// A scene: the objects at its top level, each with its tags and children.
#ifndef TOLVO_HOST_DOCUMENT_H
#define TOLVO_HOST_DOCUMENT_H

#include <memory>
#include <vector>

#include "host/model/Node.h"

namespace host {

class Document {
public:
    Document() : root_(std::make_unique<Object>(0)) {}

    // Takes `object` as the last top-level object and answers it.
    Object* Insert(std::unique_ptr<Object> object)
    {
        Object* raw = object.get();
        root_->AppendChild(std::move(object));
        return raw;
    }
    const std::vector<std::unique_ptr<Object>>& objects() const { return root_->children(); }
    // Removes and frees every object. Objects of a plug-in must go before the plug-in is unloaded.
    void Clear()
    {
        while (!root_->children().empty()) root_->RemoveChild(root_->children().back().get());
    }

private:
    // Holds the top-level objects as its children; never shown and never saved.
    std::unique_ptr<Object> root_;
};

} // namespace host

#endif
