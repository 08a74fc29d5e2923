#pragma once
// Working indexes for tests of any folder (link trx_test_walk): the one the search
// program searches, walked at once, and ones the agent is to walk, made through their
// settings files only.

#include "indexing/indexdata.h"

#include <QString>
#include <QStringList>

namespace walktest {

// Makes the index of settings file dataFile over folder the pool's one working index,
// walks folder into it, opens the modules read-only as the search program does and
// reloads the pool. Gives the documents added, -1 when the walk did not complete.
int indexIntoPool(const QString &dataFile, const QString &folder);

// An index over folders with every file type taken, made through its settings file only
// (nothing is walked), appended to list, which is saved as the working-index list.
IndexDataStorage addWorkingIndex(const QString &settingsPath, const QStringList &folders,
                                 IndexDataBaseStorageList &list);
// The same as the only working index.
IndexDataStorage makeWorkingIndex(const QString &settingsPath, const QStringList &folders);
// The only working index over any locations (the root of a mail plug-in, for one).
IndexDataStorage makeWorkingIndexOver(const QString &settingsPath, const vfs::VFSLocQList &locations);

} // namespace walktest
