/*
 * Outside the browser build, commits need no follow-up and journalling is WAL.
 */
#include "platform/core/durable_sync.h"

#include "platform/core/compat.h"

#if !defined(GW_PLATFORM_WEB)
namespace gw {

void DataFolderCommitted() {}

const char* StoreJournalMode() {
    return "WAL";
}

}  // namespace gw
#endif
