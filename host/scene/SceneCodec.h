// Documents to and from the bytes of a scene file (the layout is in SceneFormat.h), apart
// from reading and writing the file itself.
#ifndef TOLVO_HOST_SCENECODEC_H
#define TOLVO_HOST_SCENECODEC_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/model/Document.h"

namespace host {

// The document as the bytes of a scene file. False, with the reason, when it holds what a
// scene file cannot keep: an object of a type that is neither the host's nor registered, text
// that is not UTF-8, a plug-in whose Write fails, or more than the format's limits allow.
bool EncodeScene(const Document& document, std::vector<uint8_t>& bytes, std::string* error);

// The document that the bytes of a scene file hold. Nothing, with "<file_name>: <what>, at
// byte N" in `error`, when the bytes are not a whole, undamaged scene file of a format and
// edition this host reads, or name an object type that no loaded plug-in registered.
std::unique_ptr<Document> DecodeScene(std::span<const uint8_t> bytes, std::string_view file_name, std::string* error);

} // namespace host

#endif
