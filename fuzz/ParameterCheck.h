// Checks shared by the two parameter targets: a value that the command line accepted fits
// its parameter, and the containers two lists of settings make.
#ifndef TOLVO_FUZZ_PARAMETERCHECK_H
#define TOLVO_FUZZ_PARAMETERCHECK_H

#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "app/ParameterSettings.h"
#include "app/ParameterValue.h"
#include "host/plugin/Description.h"

namespace tolvo_fuzz {

// An accepted value: of its parameter's type, inside its range, finite, and the parameter
// one that may be set.
inline void CheckAccepted(const host::Description& description, const tolvo_cli::Setting& s)
{
    FUZZ_CHECK(s.parameter != nullptr, "a setting without a parameter");
    const host::Parameter& p = *s.parameter;
    FUZZ_CHECK(description.Find(p.id) == &p, "a setting of a parameter the description does not hold");
    FUZZ_CHECK(!p.read_only, p.name + " is read-only but was accepted");
    if (!s.value) return;
    FUZZ_CHECK(host::TypeOf(*s.value) == p.type, p.name + " got a value of another type");
    double number = 0;
    if (const auto* l = std::get_if<int32_t>(&*s.value)) number = *l;
    else if (const auto* r = std::get_if<TvReal>(&*s.value)) number = static_cast<double>(*r);
    else if (const auto* v = std::get_if<TvVector>(&*s.value))
        FUZZ_CHECK(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z),
                   p.name + " got a vector that is not finite");
    FUZZ_CHECK(std::isfinite(number), p.name + " got a number that is not finite");
    if (p.min && p.max && (p.type == host::ValueType::Long || p.type == host::ValueType::Real))
        FUZZ_CHECK(number >= *p.min && number <= *p.max, p.name + " got " + std::to_string(number) + ", outside its range");
    // Shown in messages and listings: must not fail.
    FUZZ_CHECK(!tolvo_cli::ShownValue(p, *s.value).empty(), "an empty shown value");
}

} // namespace tolvo_fuzz

#endif
