#pragma once
// The file-name filter of an index: include and exclude wildcard masks, an all-files
// flag and a kind. Kinds: 0 custom, 1 named, 2 named of the default set, 3 "Maximum
// speed", 4 "Image Files", 5 "Audio Files", 6 "Video Files", 7 "MS Office Documents",
// 8 no filter (matches nothing).

#include "core/cptr.h"
#include "core/metatypes.h"
#include "core/settingsfiles.h"

#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QSettings;

// Keys of the filter entries in "DefFilters.ini" and in the index files.
namespace filterkeys {
extern const QString group;         // "FILTERS"
extern const QString currentFilter; // "FILTERS/current_filter"
extern const QString array;         // "filter"
extern const QString id;            // "id"
extern const QString include;       // "include"
extern const QString exclude;       // "exclude"
extern const QString extensions;    // "EXTS/extensions"
extern const QChar separator;       // ","
} // namespace filterkeys

class FileFilterMask
{
public:
    enum Kind {
        Custom = 0,
        Named = 1,
        DefaultNamed = 2,
        MaximumSpeed = 3,
        ImageFiles = 4,
        AudioFiles = 5,
        VideoFiles = 6,
        OfficeDocuments = 7,
        NoFilter = 8,
    };

    FileFilterMask() = default;
    explicit FileFilterMask(int kind);
    FileFilterMask(const FileFilterMask &other);
    FileFilterMask &operator=(const FileFilterMask &other);
    void assign(const FileFilterMask &other);

    int kind() const { return kind_; }
    // The kind's digit, then the name for kinds 1 and 2; empty outside kinds 0 to 7.
    QString id() const;
    // Kind from the first character (0 when not a digit, 8 above 7); the name from the
    // rest for kinds 1 and 2.
    void setId(const QString &id);
    static bool isDefaultKind(int kind) { return kind >= 2 && kind <= 7; }
    static bool isDefaultId(const QString &id);

    QString name() const { return name_; }
    // Only kinds 1 and 2 carry a name.
    void setName(const QString &name);
    QString kindName() const;
    QString displayName() const;

    // Lower-cased; "*" or "*.*" among the include masks sets the all-files flag.
    void setIncludeMasks(const QStringList &masks);
    void setIncludeText(const QString &text);
    void setExcludeMasks(const QStringList &masks);
    void setExcludeText(const QString &text);
    QStringList includeList() const;
    QStringList excludeList() const;
    QString includeText() const;
    QString excludeText() const;
    bool allFiles() const { return allFiles_; }

    // (all files or an include mask matches) and no exclude mask matches; the whole
    // name, lower-cased. A mask found at position 6 or later moves to the front.
    bool matches(const QString &fileName) const;

    // One filter at the current array element of a settings object.
    void save(QSettings &settings) const;
    // False, leaving the filter unchanged, when the element lacks "id" or "include".
    bool load(QSettings &settings);

    // Writes the array "filter" of group "FILTERS" and, when not empty, the current
    // identifier, then syncs.
    static void saveAll(const SettingsPtr &settings, const QList<FileFilterMask> &filters,
                        const QString &currentId);
    // Reads the array "filter" of group "FILTERS", skipping elements without "id" or
    // "include".
    static QList<FileFilterMask> loadAll(QSettings &settings);

private:
    // How one mask is matched: "*" before literal characters ("*.txt") by the name's end,
    // any other by its compiled pattern.
    struct Matcher
    {
        QRegularExpression pattern;
        QString tail;
        bool byTail = false;
        bool matches(const QString &lowerName) const;
    };
    struct MaskList
    {
        QStringList masks;
        QList<Matcher> matchers;
        void set(const QStringList &list);
    };
    bool matchesAny(const QString &lowerName, MaskList &list) const;

    int kind_ = NoFilter;
    QString name_;
    bool allFiles_ = false;
    // Reordered by matching, which happens on shared const filters, hence mutable.
    mutable MaskList include_;
    mutable MaskList exclude_;
    mutable QMutex mutex_;
};

using FileFilterMaskCPtr = CPtr<FileFilterMask>;

Q_DECLARE_METATYPE(FileFilterMask)
Q_DECLARE_METATYPE(FileFilterMaskCPtr)

// Registers "FileFilterMask" and "FileFilterMaskCPtr".
bool registerFilterTypes();

namespace {
[[maybe_unused]] const bool kFilterTypesRegistered = registerFilterTypes();
}
