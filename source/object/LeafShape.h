// The leaf shape of a build, put into Blatt before the driver runs.
#ifndef TOLVO_LEAFSHAPE_H
#define TOLVO_LEAFSHAPE_H

#include "tolvo_sdk.h"

// What the build made for the leaf shape and frees again before it returns.
struct LeafShape {
    BaseTag* own_uvw_tag = nullptr;

    // Frees the built-in quad and the UVW tag made for the shape, if any.
    void release();
};

// The leaf shape from the first child of `op` when that is a polygon object, else the built-in
// quad, into Blatt. False when something the shape needs cannot be made.
bool prepare_leaf_shape(BaseObject* op, LeafShape& shape);

#endif
