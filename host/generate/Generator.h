// Asking generator objects for their geometry, and changing their parameters as a user does.
#ifndef TOLVO_HOST_GENERATOR_H
#define TOLVO_HOST_GENERATOR_H

#include <cstdint>

#include "host/model/Container.h"
#include "host/model/Node.h"

namespace host {

// The generator's geometry: its cached result, rebuilt first when the generator asks for it
// (it was never built, or its parameters or children changed). Null when the generator
// answered nothing or is no generator. The result belongs to the generator.
//
// Builds never overlap, whichever objects they belong to: a generator's state may be shared
// by all objects of its plug-in. `flags` are the hierarchy-help flags of the request
// (tolvo_host_api.h): without TV_HH_FLAG_BUILD an edition 1.20 generator makes nothing.
Object* BuildGenerator(Object& generator, uint32_t flags = TV_HH_FLAG_BUILD);

// A user's change of a parameter: sets or removes the value and marks the object dirty.
void SetParameter(Object& object, int32_t id, Value value);
void RemoveParameter(Object& object, int32_t id);

} // namespace host

#endif
