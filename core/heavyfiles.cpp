/*
 * Keeps a list of file locations with a state each, plus three settings, and moves them between
 * memory, a byte stream and an index's settings file. Saving wraps a copy of the whole object in a
 * QVariant under one settings key, and loading takes it back the same way. An incoming change
 * message uses the same byte form, is merged into the live list and is then saved. An object's
 * data is guarded by its own recursive mutex, while the lookup that turns an index id into a
 * settings path is shared by all objects under a separate mutex.
 */
#include "core/heavyfiles.h"

#include "core/settingsfiles.h"

#include <QDataStream>
#include <QMutex>
#include <QSettings>

namespace {

const QString kListKey = QStringLiteral("HEAVY_FILES/list%1").arg(1);
const QString kOldListKey = QStringLiteral("HEAVY_FILES/list");
const QString kVersionKey = QStringLiteral("INDEX_VERSION/version");

std::mutex g_lookupMutex;
HeavyFiles::IndexLookup g_lookup;

} // namespace

int HeavyFileCompare::compare(const HeavyFile *a, const HeavyFile *b, std::intptr_t) const
{
    // A null sorts before an item and two nulls are equal, so empty slots keep a definite place in
    // the order.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    const int c = a->location.compare(b->location);
    // Brought down to -1, 0 or 1 because the list's search and sort multiply the result by 1 or -1
    // and then test its sign.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

HeavyFiles::HeavyFiles() = default;

// QObject cannot be copied, so the base is built afresh and only the list and settings are taken
// over. The copy has its own mutex.
HeavyFiles::HeavyFiles(const HeavyFiles &other) : HeavyObject()
{
    assignFrom(other);
}

HeavyFiles &HeavyFiles::operator=(const HeavyFiles &other)
{
    // Without this check a self-assignment would delete and recreate every item, leaving pointers
    // handed out by add() dangling.
    if (&other != this)
        assignFrom(other);
    return *this;
}

void HeavyFiles::assignFrom(const HeavyFiles &other)
{
    // Copy out under the other's lock first: taking both locks at once could deadlock
    // against an assignment the other way round.
    lst::List<HeavyFile, HeavyFileCompare> list;
    qint16 timeLimit;
    qint32 defaultState;
    bool askUser;
    {
        std::lock_guard<std::recursive_mutex> lock(other.mutex_);
        list = other.list_;
        timeLimit = other.timeLimit_;
        defaultState = other.defaultState_;
        askUser = other.askUser_;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Copies each item and deletes the old ones, so earlier item pointers into this list end here.
    // The sort state comes along, so a sorted source can still be searched by halving.
    list_ = list;
    timeLimit_ = timeLimit;
    defaultState_ = defaultState;
    askUser_ = askUser;
}

HeavyFile *HeavyFiles::add(const vfs::VFSLoc &location, int state)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The state given here is irrelevant, as the comparison looks at the location alone.
    const HeavyFile probe(location, 0);
    if (list_.search(&probe).found())
        return nullptr;
    HeavyFile *item = new HeavyFile(location, state);
    list_.append(item);
    // Appending marks the list unsorted, which would make later lookups linear. Sorting moves only
    // the pointers, so the returned item stays valid; the list owns it until it is removed,
    // cleared or replaced.
    list_.sort(1);
    return item;
}

int HeavyFiles::stateOf(const vfs::VFSLoc &location) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const HeavyFile probe(location, 0);
    const HeavyFile *found = list_.find(&probe);
    return found ? found->state : NotListed;
}

void HeavyFiles::removeAt(int pos)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Later items move down by one: after removing position 1 of 4, the old position 2 is 1. Their
    // order holds, so the sort state stays true.
    list_.removeAt(pos);
}

void HeavyFiles::setStateAt(int pos, int state)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (HeavyFile *item = list_.at(pos))
        item->state = state;
}

void HeavyFiles::clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    list_.clear();
}

int HeavyFiles::count() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return list_.count();
}

// Returning a copy lets the caller use the result after the lock is released, even if the item is
// deleted meanwhile.
HeavyFile HeavyFiles::at(int pos) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const HeavyFile *item = list_.at(pos);
    return item ? *item : HeavyFile();
}

int HeavyFiles::countInStates(const QSet<int> &states) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int n = 0;
    for (int i = 0; i < list_.count(); ++i)
        if (list_.at(i) && states.contains(list_.at(i)->state))
            ++n;
    return n;
}

qint16 HeavyFiles::timeLimit() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return timeLimit_;
}

void HeavyFiles::setTimeLimit(qint16 minutes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    timeLimit_ = minutes;
}

qint32 HeavyFiles::defaultState() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return defaultState_;
}

void HeavyFiles::setDefaultState(qint32 state)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    defaultState_ = state;
}

bool HeavyFiles::askUser() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return askUser_;
}

void HeavyFiles::setAskUser(bool ask)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    askUser_ = ask;
}

// An empty list takes 11 bytes: 1 for the version, 4 for the count and 2 for each of the three
// settings. Item states and the default state go out as 16 bits, so they must fit that range.
void HeavyFiles::write(QDataStream &s) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    s << qint8(0) << qint32(list_.count());
    for (int i = 0; i < list_.count(); ++i) {
        const HeavyFile *item = list_.at(i);
        s << qint8(0);
        // A null slot still writes a full item, so the number of items matches the count already
        // sent.
        vfs::writeLoc(s, item ? item->location : vfs::VFSLoc());
        s << qint16(item ? item->state : 0);
    }
    s << timeLimit_ << qint16(defaultState_) << qint16(askUser_ ? 1 : 0);
}

void HeavyFiles::read(QDataStream &s)
{
    // A stream with nothing left changes neither list nor settings; changed() relies on this to
    // keep the values loaded from the file when the payload is empty.
    if (s.atEnd())
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    qint8 version = 0;
    qint32 count = 0;
    s >> version >> count;
    list_.clear();
    // Only whole items are kept: the count is outside data, so the data's end bounds
    // the loop rather than the count, and a cut item adds nothing.
    for (qint32 i = 0; i < count && !s.atEnd() && s.status() == QDataStream::Ok; ++i) {
        qint8 itemVersion = 0;
        vfs::VFSLoc location;
        qint16 state = 0;
        s >> itemVersion;
        vfs::readLoc(s, location);
        s >> state;
        if (s.status() != QDataStream::Ok)
            break;
        // Items stay in stream order and the list counts as unsorted, so lookups are linear until
        // the next add() sorts it.
        list_.append(new HeavyFile(location, state));
    }
    qint16 timeLimit = 0;
    qint16 defaultState = 0;
    qint16 askUser = 0;
    s >> timeLimit >> defaultState >> askUser;
    timeLimit_ = timeLimit;
    defaultState_ = defaultState;
    askUser_ = askUser != 0;
}

void HeavyFiles::save(QSettings &settings) const
{
    settings.sync();
    // The QVariant holds a copy made under this object's lock, so what is stored is one consistent
    // snapshot.
    settings.setValue(kListKey, QVariant::fromValue(*this));
    settings.sync();
}

void HeavyFiles::saveForIndex(const QString &settingsPath) const
{
    SettingsPtr settings = indexSettingsFile(settingsPath);
    // Held across both syncs and the write, so no other holder of this mutex can come between
    // them.
    QMutexLocker lock(&settings->mutex());
    save(*settings);
}

void HeavyFiles::load(QSettings &settings)
{
    settings.sync();
    QVariant value;
    // The newer key wins when both exist. A missing version reads as -1, not 0, so the old key is
    // used only in a file that states version 0.
    if (settings.contains(kListKey))
        value = settings.value(kListKey);
    else if (settings.value(kVersionKey, -1).toInt() == 0 && settings.contains(kOldListKey))
        value = settings.value(kOldListKey);
    else
        return;
    // A value of another type reads as the defaults.
    assignFrom(value.value<HeavyFiles>());
}

void HeavyFiles::loadForIndex(const QString &settingsPath)
{
    SettingsPtr settings = indexSettingsFile(settingsPath);
    QMutexLocker lock(&settings->mutex());
    load(*settings);
}

QString HeavyFiles::settingsPathOf(const cmnt::IndexId &id)
{
    IndexLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        // Copied so that the callback runs without the mutex and may itself take other locks or
        // call setIndexLookup().
        lookup = g_lookup;
    }
    return lookup ? lookup(id) : QString();
}

void HeavyFiles::setIndexLookup(const IndexLookup &lookup)
{
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = lookup;
}

bool HeavyFiles::saveForIndexId(const cmnt::IndexId &id) const
{
    const QString path = settingsPathOf(id);
    // The result tells only whether a path was found, not whether the write succeeded.
    if (path.isEmpty())
        return false;
    saveForIndex(path);
    return true;
}

void HeavyFiles::changed(const cmnt::IndexId &id, const QByteArray &payload)
{
    const QString path = settingsPathOf(id);
    if (path.isEmpty())
        return;
    // What the file holds stands in for whatever the payload lacks.
    HeavyFiles sent;
    sent.loadForIndex(path);
    QDataStream in(payload);
    sent.read(in);
    // A payload that ends before the command gives 0, which, like KeepList, leads to the merge
    // below.
    qint32 command = 0;
    in >> command;

    std::lock_guard<std::recursive_mutex> lock(mutex_);
    timeLimit_ = sent.timeLimit_;
    defaultState_ = sent.defaultState_;
    askUser_ = sent.askUser_;
    if (command == ClearList) {
        list_.clear();
    } else {
        // Only the states of listed files change; files the payload adds are ignored.
        for (int i = 0; i < sent.list_.count(); ++i) {
            const HeavyFile *item = sent.list_.at(i);
            if (!item)
                continue;
            // Matched by location: with a=2 and b=2 here and a=1 and c=1 sent, the result is a=1
            // and b=2. The item's loadedState is left alone.
            HeavyFile *mine = list_.find(item);
            if (mine)
                mine->state = item->state;
        }
    }
    saveForIndex(path);
}

QDataStream &operator<<(QDataStream &s, const HeavyFiles &files)
{
    files.write(s);
    return s;
}

QDataStream &operator>>(QDataStream &s, HeavyFiles &files)
{
    files.read(s);
    return s;
}

// Returns a value so that a namespace constant can be initialised with it. The header defines that
// constant in each source that includes it, so this runs once for each of them.
bool registerHeavyFilesType()
{
    trx::registerStreamType<HeavyFiles>("HeavyFiles");
    return true;
}
