// A digest of everything a build answered, for comparing results cheaply: every object's
// type, name, points, polygons and tags, in hierarchy order.
#ifndef TOLVO_TEST_MESHDIGEST_H
#define TOLVO_TEST_MESHDIGEST_H

#include <cstdint>

#include "host/model/Node.h"

namespace tolvo_test {

uint64_t Digest(const host::Object* result);

} // namespace tolvo_test

#endif
