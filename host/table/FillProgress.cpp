/*
 * Holds the switch and counter behind the header's inline functions.
 */
#include "host/table/FillProgress.h"

namespace host {

namespace detail {
std::atomic<bool> watching_fill{false};
std::atomic<uint64_t> filled_polygons{0};
} // namespace detail

void WatchFill(bool on)
{
    // Stopping clears the count too, so read it first.
    detail::filled_polygons.store(0, std::memory_order_relaxed);
    detail::watching_fill.store(on, std::memory_order_relaxed);
}

} // namespace host
