// The generator's own string `label`, reached only as the host reaches it: through the
// object's Read and Write.
#ifndef TOLVO_TEST_LABEL_H
#define TOLVO_TEST_LABEL_H

#include <string>

#include "host/model/Node.h"

namespace tolvo_test {

// Hands the object's Read (disk level 0) a stream that holds `label`.
void SetLabel(host::Object& object, const std::string& label);
// What the object's Write writes, read back as one string; empty when it writes none.
std::string LabelOf(host::Object& object);

} // namespace tolvo_test

#endif
