// Bookkeeping of the host's allocations: a live count of nodes, for leak tests, and a switch
// that makes allocations fail, for tests of every failure path.
#ifndef TOLVO_HOST_ALLOCATION_H
#define TOLVO_HOST_ALLOCATION_H

#include <cstdint>

namespace host {

// Whether the next allocation of a node, array or plug-in memory block may go ahead. Counts
// allocations while failure injection is armed.
bool AllocationAllowed();

// Failure injection: after `successes` more allocations, every further one fails until
// ClearAllocationFailure. Negative: never fail.
void FailAllocationsAfter(int64_t successes);
void ClearAllocationFailure();
// Allocations that were refused since the last FailAllocationsAfter.
int64_t RefusedAllocations();

// Nodes (objects and tags) alive in the host.
int64_t LiveNodes();
void NodeCreated();
void NodeDestroyed();

} // namespace host

#endif
