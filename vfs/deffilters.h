#pragma once
// The default filter set: the predefined filter kinds 3 to 7 with the masks that the
// registered plug-ins declare, and the list of every known extension. Built once per
// process, kept in "DefFilters.ini" in the data folder and read back from there.

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"

#include <QList>
#include <QStringList>

class QSettings;
class VFSPluginRegistry;

class DefaultFilters
{
public:
    // Whether a set built on first use is written to "DefFilters.ini" at once, or kept in
    // memory until storeDefaults() (a dialog the user may still cancel).
    enum class Store { Now, Later };
    // The filters of kinds 2 to 7, read or built on first use.
    static QList<FileFilterMask> defaultList(Store store = Store::Now);
    // "*." and an extension for every extension of every plug-in.
    static QStringList allExtensions(Store store = Store::Now);
    // Writes a set that was built but not yet written; nothing otherwise.
    static void storeDefaults();

    // The five predefined filters (kinds 3 to 7) and the merged extension list from the
    // plug-ins of a registry, in its order: sorted, without duplicates, "*." prefixed.
    static void buildDefaultSet(const VFSPluginRegistry &registry, QList<FileFilterMask> &set,
                                QStringList &extensions);
    // False when the settings object reports an error.
    static bool writeDefaultSet(const SettingsPtr &settings, const QList<FileFilterMask> &set,
                                const QStringList &extensions);
    // False when the file is missing or reports an error; keeps only kinds 2 to 7.
    static bool readDefaultSet(const SettingsPtr &settings, QList<FileFilterMask> &set,
                               QStringList &extensions);

    // The filters stored in an index's settings and the identifier of the one in force.
    static bool readFilterSet(QSettings &settings, QList<FileFilterMask> &filters, QString &currentId);
    // The filter in force for an index; false (filter unchanged) when its identifier
    // names no known filter.
    static bool readCurrentFilter(QSettings &settings, FileFilterMask &filter);

    // Forgets the process-wide data, so the next request reads "DefFilters.ini" again.
    static void forget();
};
