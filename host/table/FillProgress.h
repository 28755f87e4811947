// How far a running build has filled its meshes, for a progress display on another thread.
// The generator selects every polygon it writes into its selection, one call of the host
// table each; while someone watches, the host counts those calls. Watching costs a relaxed
// atomic increment per polygon; not watching, one relaxed load.
#ifndef TOLVO_HOST_FILLPROGRESS_H
#define TOLVO_HOST_FILLPROGRESS_H

#include <atomic>
#include <cstdint>

namespace host {

namespace detail {
extern std::atomic<bool> watching_fill;
extern std::atomic<uint64_t> filled_polygons;
} // namespace detail

// Starts counting from 0, or stops.
void WatchFill(bool on);
// Polygons selected since watching began; any thread.
inline uint64_t FilledPolygons() { return detail::filled_polygons.load(std::memory_order_relaxed); }
// Called by the host table for each polygon a plug-in selects.
inline void NoteFilledPolygon()
{
    if (detail::watching_fill.load(std::memory_order_relaxed)) detail::filled_polygons.fetch_add(1, std::memory_order_relaxed);
}

} // namespace host

#endif
