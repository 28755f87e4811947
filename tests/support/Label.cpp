/*
 * Passes a label through in-memory streams: SetLabel writes it to one HyperFile and lets the
 * object read a second one made from those bytes, while LabelOf does the reverse with Write.
 */
#include "tests/support/Label.h"

#include <stdexcept>

#include "host/model/HyperFile.h"
#include "host/model/PluginObject.h"

namespace tolvo_test {

void SetLabel(host::Object& object, const std::string& label)
{
    host::HyperFile out;
    out.WriteString(label);
    host::HyperFile in(out.bytes());
    if (!host::CallRead(object, in, 0)) throw std::runtime_error("Read failed");
}

std::string LabelOf(host::Object& object)
{
    host::HyperFile out;
    if (!host::CallWrite(object, out)) throw std::runtime_error("Write failed");
    host::HyperFile in(out.bytes());
    return in.ReadString().value_or(std::string());
}

} // namespace tolvo_test
