#include "tv_container.h"

#include "tv_host.h"

using tolvo_sdk::As;
using tolvo_sdk::host;

void BaseContainer::SetBool(LONG id, Bool value) { host->container_set_bool(As<TvContainer>(this), id, value ? 1 : 0); }
void BaseContainer::SetLong(LONG id, LONG value) { host->container_set_long(As<TvContainer>(this), id, value); }
void BaseContainer::SetReal(LONG id, Real value) { host->container_set_real(As<TvContainer>(this), id, value); }
void BaseContainer::SetVector(LONG id, const Vector& value) { host->container_set_vector(As<TvContainer>(this), id, &value); }
void BaseContainer::SetString(LONG id, const String& value)
{
    host->container_set_string(As<TvContainer>(this), id, value.Handle());
}

Bool BaseContainer::GetBool(LONG id, Bool fallback) const
{
    return host->container_get_bool(As<TvContainer>(this), id, fallback ? 1 : 0) != 0;
}
LONG BaseContainer::GetLong(LONG id, LONG fallback) const
{
    return host->container_get_long(As<TvContainer>(this), id, fallback);
}
Real BaseContainer::GetReal(LONG id, Real fallback) const
{
    return host->container_get_real(As<TvContainer>(this), id, fallback);
}
Vector BaseContainer::GetVector(LONG id, const Vector& fallback) const
{
    Vector out = fallback;
    host->container_get_vector(As<TvContainer>(this), id, &fallback, &out);
    return out;
}
