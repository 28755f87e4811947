#include "tv_host.h"

namespace tolvo_sdk {

const TvHostTable* host = nullptr;
TvPluginContext* context = nullptr;

bool TableIsUsable(const TvHostTable* table)
{
    return table != nullptr && table->magic == TV_ABI_MAGIC && table->abi_version == TV_ABI_VERSION &&
           table->size >= sizeof(TvHostTable) && table->edition == TOLVO_EDITION;
}

bool Bind(const TvHostTable* table, TvPluginContext* ctx)
{
    if (!TableIsUsable(table)) return false;
    host = table;
    context = ctx;
    return true;
}

} // namespace tolvo_sdk
