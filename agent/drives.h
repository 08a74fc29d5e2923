#pragma once
// The agent keeps the drive registry current: every mounted volume is registered at
// start under its mount root, and arrivals and removals follow. Only removable media
// and discs carry their serial (locations name them by it); other volumes carry 0.

#include "platform/volumes.h"

#include <QList>

quint32 removableVolumeSerial(const plat::Volume &volume);
// Registers each volume in RdStorage.
void registerDrives(const QList<plat::Volume> &volumes);
