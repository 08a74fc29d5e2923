/*
 * Supplies the default filters and the known extensions from one process-wide copy guarded by a
 * mutex. The first request reads them from the settings file or, failing that, builds them from
 * the registered plug-ins and writes them at once or on a later storeDefaults(). The functions for
 * an index's own settings combine its stored filters with these defaults to find the filter in
 * force.
 */
#include "vfs/deffilters.h"

#include "vfs/vfsregistry.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The mutex guards all other fields. An empty extension list means that nothing is loaded yet.
struct DefaultData
{
    QMutex mutex;
    QList<FileFilterMask> set;
    QStringList extensions;
    // The set in memory is the one in "DefFilters.ini" (read from it or written there).
    bool stored = false;
};

DefaultData &data()
{
    static DefaultData d;
    return d;
}

QStringList splitExtensions(const QString &text)
{
    // Skipping empty parts keeps doubled spaces from producing a bare "*." mask.
    return text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Sorting has to come first, as std::unique removes only neighbouring duplicates: "txt", "doc",
// "txt" becomes "*.doc", "*.txt".
void sortPrefixed(QStringList &list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    for (QString &e : list)
        e.prepend(QStringLiteral("*."));
}

// The caller must hold the mutex.
void storeBuilt(DefaultData &d)
{
    if (d.stored || d.extensions.isEmpty())
        return;
    // Set before the write, so a failed write is not tried again on each request.
    d.stored = true;
    // A file that cannot be written leaves the built data in use for this process.
    DefaultFilters::writeDefaultSet(defFiltersSettings(), d.set, d.extensions);
}

// Fills the process-wide data on the first request: from the file, or built from the
// plug-ins and written there (now or when storeDefaults() is called).
void ensureDefaults(DefaultData &d, DefaultFilters::Store store)
{
    if (d.extensions.isEmpty()) {
        if (DefaultFilters::readDefaultSet(defFiltersSettings(), d.set, d.extensions)) {
            d.stored = true;
            return;
        }
        DefaultFilters::buildDefaultSet(*VFSPluginRegistry::instance(), d.set, d.extensions);
        d.stored = false;
    }
    // Also writes a set that an earlier request built with Store::Later.
    if (store == DefaultFilters::Store::Now)
        storeBuilt(d);
}

} // namespace

QList<FileFilterMask> DefaultFilters::defaultList(Store store)
{
    DefaultData &d = data();
    QMutexLocker lock(&d.mutex);
    ensureDefaults(d, store);
    return d.set;
}

QStringList DefaultFilters::allExtensions(Store store)
{
    DefaultData &d = data();
    QMutexLocker lock(&d.mutex);
    ensureDefaults(d, store);
    return d.extensions;
}

void DefaultFilters::storeDefaults()
{
    DefaultData &d = data();
    QMutexLocker lock(&d.mutex);
    // Does not load or build anything, so without an earlier request this writes nothing.
    storeBuilt(d);
}

void DefaultFilters::forget()
{
    DefaultData &d = data();
    QMutexLocker lock(&d.mutex);
    d.set.clear();
    // The emptied list is what makes the next request load again.
    d.extensions.clear();
    d.stored = false;
}

void DefaultFilters::buildDefaultSet(const VFSPluginRegistry &registry, QList<FileFilterMask> &set,
                                     QStringList &extensions)
{
    // The index is the distance from MaximumSpeed: 0 main, 1 image, 2 audio, 3 video, 4 office.
    // The order must match the filter kinds used below.
    QStringList kinds[5];
    QStringList all;
    for (int i = 0; i < registry.pluginCount(); ++i) {
        const VFSPlugin *p = registry.pluginAt(i);
        const QStringList main = splitExtensions(p->mainExtensions());
        const QStringList image = splitExtensions(p->imageExtensions());
        const QStringList audio = splitExtensions(p->audioExtensions());
        const QStringList video = splitExtensions(p->videoExtensions());
        const QStringList office = splitExtensions(p->officeExtensions());
        kinds[0] += main;
        kinds[1] += image;
        kinds[2] += audio;
        kinds[3] += video;
        kinds[4] += office;
        // Extra extensions go into the merged list only; no filter includes them.
        all += main + image + audio + video + office + splitExtensions(p->extraExtensions());
    }
    set.clear();
    for (int k = 0; k < 5; ++k) {
        // Duplicates are removed per kind, so an extension declared as both image and video stays
        // in both filters but appears once in the merged list.
        sortPrefixed(kinds[k]);
        FileFilterMask filter(FileFilterMask::MaximumSpeed + k);
        filter.setIncludeMasks(kinds[k]);
        set.append(filter);
    }
    sortPrefixed(all);
    extensions = all;
}

bool DefaultFilters::writeDefaultSet(const SettingsPtr &settings, const QList<FileFilterMask> &set,
                                     const QStringList &extensions)
{
    if (settings.isNull() || settings->status() != QSettings::NoError)
        return false;
    {
        // The inner block releases the lock before saveAll() receives the same settings.
        QMutexLocker lock(&settings->mutex());
        settings->setValue(filterkeys::extensions, extensions.join(filterkeys::separator));
    }
    FileFilterMask::saveAll(settings, set, QString());
    return settings->status() == QSettings::NoError;
}

bool DefaultFilters::readDefaultSet(const SettingsPtr &settings, QList<FileFilterMask> &set,
                                    QStringList &extensions)
{
    // QSettings reports no error for a missing file, so existence is checked separately; otherwise
    // an absent file would pass as an empty set.
    if (settings.isNull() || !QFile::exists(settings->fileName()) || settings->status() != QSettings::NoError)
        return false;
    QMutexLocker lock(&settings->mutex());
    // Without this key the caller's list stays as it was.
    if (settings->contains(filterkeys::extensions)) {
        extensions = settings->value(filterkeys::extensions)
                         .toString()
                         .toLower()
                         .split(filterkeys::separator, Qt::SkipEmptyParts);
    }
    QList<FileFilterMask> kept;
    for (const FileFilterMask &f : FileFilterMask::loadAll(*settings)) {
        if (FileFilterMask::isDefaultKind(f.kind()))
            kept.append(f);
    }
    set = kept;
    return true;
}

// Appends to the caller's filters without clearing them. The fallback identifier is the
// MaximumSpeed default, else the first default, else the first stored filter, else empty. Calling
// defaultList() may build and write the default set, and it takes the data mutex, so the caller
// must not hold that.
bool DefaultFilters::readFilterSet(QSettings &settings, QList<FileFilterMask> &filters, QString &currentId)
{
    const QList<FileFilterMask> stored = FileFilterMask::loadAll(settings);
    filters += stored;
    const QList<FileFilterMask> defaults = defaultList();
    QString fallback;
    if (!defaults.isEmpty()) {
        fallback = defaults.first().id();
        for (const FileFilterMask &f : defaults) {
            if (f.kind() == FileFilterMask::MaximumSpeed) {
                fallback = f.id();
                break;
            }
        }
    } else if (!stored.isEmpty()) {
        fallback = stored.first().id();
    }
    // A stored identifier wins even if no filter has it; readCurrentFilter() then returns false.
    currentId = settings.value(filterkeys::currentFilter, fallback).toString();
    return true;
}

bool DefaultFilters::readCurrentFilter(QSettings &settings, FileFilterMask &filter)
{
    QList<FileFilterMask> own;
    QString current;
    readFilterSet(settings, own, current);
    // The kind of identifier picks the list, so a default is taken from the process-wide set and
    // not from the index's settings.
    const QList<FileFilterMask> search = FileFilterMask::isDefaultId(current) ? defaultList() : own;
    for (const FileFilterMask &f : search) {
        if (f.id() == current) {
            filter = f;
            return true;
        }
    }
    return false;
}
