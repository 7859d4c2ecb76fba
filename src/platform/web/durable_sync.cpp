#include "platform/core/durable_sync.h"

#include <emscripten.h>

namespace gw {

void DataFolderCommitted() {
    // The page copies the data folder to IndexedDB; a copy asked for while one runs follows it.
    EM_ASM({
        if (Module.gwSyncData) Module.gwSyncData();
    });
}

const char* StoreJournalMode() {
    return "DELETE";
}

}  // namespace gw
