// Trees whose leaves show where they sit and how they are turned: every leaf is a copy of a
// shape whose point 0 is its attachment point and whose points 1, 2 and 3 lie one unit along
// its own X, Y and Z axes, so that each copy gives its frame as three differences.
#ifndef TOLVO_TEST_EDITION_LEAFFRAMES_H
#define TOLVO_TEST_EDITION_LEAFFRAMES_H

#include <memory>
#include <vector>

#include "host/model/Node.h"

namespace tolvo_test {

// The shape: points (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), one polygon over them, with UVs.
std::unique_ptr<host::PolygonObject> FrameLeaf();

struct LeafFrame {
    TvVector origin;     // the attachment point
    TvVector v1, v2, v3; // the leaf's own axes; v2 is the direction it points in
};

// The frames of the leaves of a leaves object grown from FrameLeaf with LEAF_SIZE and
// LEAF_STRETCH 1, in the order of the leaves.
std::vector<LeafFrame> LeafFrames(const host::PolygonObject& leaves);

// Heading of a direction about the vertical, as the leaf rings and branch turns count it:
// atan2(-x, z), brought into [0, 2 pi).
double Heading(const TvVector& v);
// The angle between a direction and the vertical.
double FromVertical(const TvVector& v);
// The difference of two angles, brought into (-pi, pi].
double AngleBetween(double a, double b);

} // namespace tolvo_test

#endif
