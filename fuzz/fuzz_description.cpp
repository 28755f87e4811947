// The description parser on any text, for either edition.
//
// The first byte chooses the edition. A description is refused with "<file>:<line>: <what>"
// or parsed into one whose parameter IDs and names are unique, whose groups are unique and
// hold every parameter's group, whose ranges are ordered, finite and only on numbers (whole
// ones for a LONG) and whose angles are REALs; written back in the same form, it parses to
// the same description.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceWriter.h"
#include "host/plugin/Description.h"

namespace {

void CheckConsistent(const host::Description& d)
{
    FUZZ_CHECK(!d.name.empty(), "a description without a name");
    std::set<std::string> keys;
    for (const auto& g : d.groups) FUZZ_CHECK(keys.insert(g.key).second, "group " + g.key + " twice");
    std::set<int32_t> ids;
    std::set<std::string> names;
    size_t group_index = 0;
    for (const host::Parameter& p : d.parameters) {
        FUZZ_CHECK(p.id >= 1, "a parameter ID below 1");
        FUZZ_CHECK(ids.insert(p.id).second, "parameter ID " + std::to_string(p.id) + " twice");
        FUZZ_CHECK(names.insert(p.name).second, "parameter name " + p.name + " twice");
        FUZZ_CHECK(d.Find(p.id) == &p && d.FindByName(p.name) == &p, "a parameter that cannot be found again");
        // Groups come in the file's order, and so do their parameters.
        while (group_index < d.groups.size() && d.groups[group_index].key != p.group) ++group_index;
        FUZZ_CHECK(group_index < d.groups.size(), p.name + " belongs to no group above it");
        FUZZ_CHECK(p.min.has_value() == p.max.has_value(), p.name + " has half a range");
        if (p.min) {
            FUZZ_CHECK(p.type == host::ValueType::Long || p.type == host::ValueType::Real, p.name + ": a range on no number");
            FUZZ_CHECK(std::isfinite(*p.min) && std::isfinite(*p.max) && *p.min <= *p.max, p.name + ": a range out of order");
            if (p.type == host::ValueType::Long)
                FUZZ_CHECK(*p.min == std::trunc(*p.min) && *p.max == std::trunc(*p.max) && *p.min >= INT32_MIN &&
                               *p.max <= INT32_MAX,
                           p.name + ": a LONG range of no whole numbers");
        }
        if (p.unit == host::Unit::Degree) FUZZ_CHECK(p.type == host::ValueType::Real, p.name + ": an angle that is no REAL");
    }
}

bool SameRange(const std::optional<double>& a, const std::optional<double>& b, bool degrees)
{
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (tolvo_fuzz::SameBits(*a, *b)) return true;
    // Some radians are no product of any double with the degree: those come back as the
    // nearest, within a rounding or two.
    return degrees && std::fabs(*a - *b) <= 4 * std::fabs(*a) * 0x1p-52;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (size > 16384) return -1;
    const std::string_view edition = data[0] & 1 ? "1.20" : "2.00";
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    const auto d = host::ParseDescription(text, "fuzz.res", edition, &error);
    if (!d) {
        FUZZ_CHECK(error.rfind("fuzz.res:", 0) == 0 && error.size() > 12, "a refusal that names no file and line: " + error);
        return 0;
    }
    CheckConsistent(*d);

    const std::string written = tolvo_fuzz::WriteDescription(*d);
    const auto again = host::ParseDescription(written, "written.res", edition, &error);
    FUZZ_CHECK(again.has_value(), "the written-back description is refused: " + error + "\n" + written);
    FUZZ_CHECK(again->name == d->name && again->groups.size() == d->groups.size() &&
                   again->parameters.size() == d->parameters.size(),
               "the written-back description parses to another one");
    for (size_t i = 0; i < d->groups.size(); ++i)
        FUZZ_CHECK(again->groups[i].key == d->groups[i].key && again->groups[i].label == d->groups[i].label, "a group changed");
    for (size_t i = 0; i < d->parameters.size(); ++i) {
        const host::Parameter& a = d->parameters[i];
        const host::Parameter& b = again->parameters[i];
        const bool degrees = a.unit == host::Unit::Degree;
        FUZZ_CHECK(a.id == b.id && a.name == b.name && a.type == b.type && a.label == b.label && a.help == b.help &&
                       a.group == b.group && a.unit == b.unit && a.read_only == b.read_only && SameRange(a.min, b.min, degrees) &&
                       SameRange(a.max, b.max, degrees),
                   "parameter " + a.name + " changed");
    }
    return 0;
}
