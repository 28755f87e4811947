// Everything a plug-in sees of the host.
#ifndef TOLVO_SDK_H
#define TOLVO_SDK_H

#include "tv_container.h"
#include "tv_file.h"
#include "tv_main.h"
#include "tv_memory.h"
#include "tv_nodedata.h"
#include "tv_objects.h"
#include "tv_resource.h"
#include "tv_string.h"
#include "tv_types.h"

#endif
