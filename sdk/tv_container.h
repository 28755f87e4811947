// A node's parameter container: values under small integer IDs.
#ifndef TOLVO_SDK_TV_CONTAINER_H
#define TOLVO_SDK_TV_CONTAINER_H

#include "tv_handle.h"
#include "tv_string.h"
#include "tv_types.h"

class BaseContainer {
public:
    TOLVO_SDK_HANDLE_CLASS(BaseContainer);

    void SetBool(LONG id, Bool value);
    void SetLong(LONG id, LONG value);
    void SetReal(LONG id, Real value);
    void SetVector(LONG id, const Vector& value);
    void SetString(LONG id, const String& value);

    // The stored value, else the fallback.
    Bool GetBool(LONG id, Bool fallback = false) const;
    LONG GetLong(LONG id, LONG fallback = 0) const;
    Real GetReal(LONG id, Real fallback = 0) const;
    Vector GetVector(LONG id, const Vector& fallback = Vector{0, 0, 0}) const;
};

#endif
