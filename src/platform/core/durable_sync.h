#pragma once
// Where the data folder's files become durable. On a desktop a synced SQLite commit is on the disk already.
// In a browser the data folder is a copy in memory of what the page keeps in IndexedDB: after each commit
// the folder is copied back (within the second), so a reload or a new browser session finds it.
namespace gw {

// Called after every committed write of the data folder (a store commit, a replaced file); returns at once.
void DataFolderCommitted();

// The store's journal: WAL where files are synced in place; a rollback journal where the folder is copied
// file by file, since a WAL file and its index copied at different moments do not belong together.
const char* StoreJournalMode();

}  // namespace gw
