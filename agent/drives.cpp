/*
 * Feeds the volume list into the process-wide RdStorage one mount root at a time, each serial
 * passing through removableVolumeSerial first.
 */
#include "agent/drives.h"

#include "core/rdstorage.h"

quint32 removableVolumeSerial(const plat::Volume &volume)
{
    return volume.kind == plat::VolumeKind::Removable || volume.kind == plat::VolumeKind::CdRom
               ? volume.serial
               : 0u;
}

void registerDrives(const QList<plat::Volume> &volumes)
{
    for (const plat::Volume &v : volumes)
        RdStorage::instance().addDrive(v.root, removableVolumeSerial(v));
}
