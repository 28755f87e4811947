/*
 * Builds the function table for plug-ins once, on the first call, and answers the same table
 * afterwards.
 */
#include "host/table/HostTable.h"

#include "host/table/Fill.h"

namespace host {

const TvHostTable* HostTable()
{
    static const TvHostTable table = [] {
        // Zeroed first, so an entry that no Fill function sets is null.
        TvHostTable t{};
        t.magic = TV_ABI_MAGIC;
        t.abi_version = TV_ABI_VERSION;
        t.size = sizeof(TvHostTable);
        t.edition = TOLVO_EDITION;
        FillMemoryAndStrings(t);
        FillObjects(t);
        FillTags(t);
        FillContainers(t);
        FillCache(t);
        FillPlugins(t);
        return t;
    }();
    return &table;
}

} // namespace host
