#pragma once
// Heavy files: files whose indexing ran past the index's per-file time limit, each with
// the decision taken for it (1 index it anyway, 2 skip it), and the three settings that
// govern a time-out. One byte form serves the index's settings file and the
// heavy-files-changed message.

#include "core/commontypes.h"
#include "core/lists.h"
#include "core/metatypes.h"
#include "core/vfsloc.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>

class QDataStream;
class QSettings;

struct HeavyFile
{
    HeavyFile() = default;
    HeavyFile(const vfs::VFSLoc &location, int state) : location(location), state(state), loadedState(state)
    {
    }

    vfs::VFSLoc location;
    // 1 index without a time limit, 2 skip; 0 only in answers ("not listed").
    qint32 state = 0;
    // The state when the item was read or created; the dialog finds edits by it.
    qint32 loadedState = 0;
};

struct HeavyFileCompare
{
    int compare(const HeavyFile *a, const HeavyFile *b, std::intptr_t extra) const;
};

// A Qt object base without a parent, so the heavy-file list can have a slot.
class HeavyObject : public QObject
{
    Q_OBJECT
public:
    HeavyObject() : QObject(nullptr) {}
};

class HeavyFiles : public HeavyObject
{
    Q_OBJECT
public:
    enum State { NotListed = 0, IndexAnyway = 1, Skip = 2 };
    // The command after the byte form in a heavy-files-changed payload.
    enum Command { KeepList = -1, ClearList = 19 };

    // The settings path of a working index, empty when it is not in the index pool.
    // The pool installs it; the two operations that look an index up use it.
    using IndexLookup = std::function<QString(const cmnt::IndexId &)>;

    HeavyFiles();
    HeavyFiles(const HeavyFiles &other);
    HeavyFiles &operator=(const HeavyFiles &other);

    // The new item, or null when the location is listed already (nothing changes).
    HeavyFile *add(const vfs::VFSLoc &location, int state);
    // The listed state, 0 when the location is not listed.
    int stateOf(const vfs::VFSLoc &location) const;
    // Nothing when pos lies outside 0 to count - 1.
    void removeAt(int pos);
    // The state of the item at pos; its state when loaded stays. Nothing outside the list.
    void setStateAt(int pos, int state);
    void clear();
    int count() const;
    // A copy of the item at pos; an empty item outside the list.
    HeavyFile at(int pos) const;
    int countInStates(const QSet<int> &states) const;

    qint16 timeLimit() const;
    void setTimeLimit(qint16 minutes);
    qint32 defaultState() const;
    void setDefaultState(qint32 state);
    bool askUser() const;
    void setAskUser(bool ask);

    // The byte form.
    void write(QDataStream &s) const;
    void read(QDataStream &s);

    // Under "HEAVY_FILES/list1".
    void save(QSettings &settings) const;
    void saveForIndex(const QString &settingsPath) const;
    // "HEAVY_FILES/list1", or "HEAVY_FILES/list" in a version-0 file; else unchanged.
    void load(QSettings &settings);
    void loadForIndex(const QString &settingsPath);
    // Saves into the settings file of a working index; false when it is not in the pool.
    bool saveForIndexId(const cmnt::IndexId &id) const;

    // Each list is used by the pipe thread, the control thread and the walk; callers that
    // walk it by position take this lock around the walk.
    std::recursive_mutex &mutex() const { return mutex_; }

    static void setIndexLookup(const IndexLookup &lookup);

public slots:
    // Applies a heavy-files-changed payload of the index id to this list (the index's
    // own) and saves it; ignored when the index is not in the pool.
    void changed(const cmnt::IndexId &id, const QByteArray &payload);

private:
    void assignFrom(const HeavyFiles &other);
    static QString settingsPathOf(const cmnt::IndexId &id);

    lst::List<HeavyFile, HeavyFileCompare> list_;
    qint16 timeLimit_ = 2;
    qint32 defaultState_ = Skip;
    bool askUser_ = true;
    // A standard mutex: ThreadSanitizer sees it, which it cannot for Qt's recursive one.
    mutable std::recursive_mutex mutex_;
};

QDataStream &operator<<(QDataStream &s, const HeavyFiles &files);
QDataStream &operator>>(QDataStream &s, HeavyFiles &files);

Q_DECLARE_METATYPE(HeavyFiles)

// Registers "HeavyFiles" with its stream operators.
bool registerHeavyFilesType();

namespace {
[[maybe_unused]] const bool kHeavyFilesRegistered = registerHeavyFilesType();
}
