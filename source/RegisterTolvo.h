// Registration of the generator object with the host.
#ifndef TOLVO_REGISTERTOLVO_H
#define TOLVO_REGISTERTOLVO_H

#include "tolvo_sdk.h"

// True when the object was registered, or when there is no name to register it under.
Bool RegisterTolvo();

#endif
