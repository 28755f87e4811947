/*
 * Keeps three atomic counters: a countdown that lets a set number of allocations through and then
 * refuses them, a tally of refusals, and a count of live nodes.
 */
#include "host/model/Allocation.h"

#include <atomic>

namespace host {
namespace {

std::atomic<int64_t> g_remaining{-1};
std::atomic<int64_t> g_refused{0};
std::atomic<int64_t> g_live_nodes{0};

} // namespace

bool AllocationAllowed()
{
    int64_t remaining = g_remaining.load();
    while (remaining >= 0) {
        if (remaining == 0) {
            ++g_refused;
            return false;
        }
        // A failed exchange reloads `remaining`, so the loop tests for zero again and two threads
        // cannot both take the last allowed allocation.
        if (g_remaining.compare_exchange_weak(remaining, remaining - 1)) return true;
    }
    return true;
}

void FailAllocationsAfter(int64_t successes)
{
    g_refused = 0;
    g_remaining = successes < 0 ? -1 : successes;
}

void ClearAllocationFailure() { g_remaining = -1; }

int64_t RefusedAllocations() { return g_refused.load(); }

int64_t LiveNodes() { return g_live_nodes.load(); }
void NodeCreated() { ++g_live_nodes; }
void NodeDestroyed() { --g_live_nodes; }

} // namespace host
