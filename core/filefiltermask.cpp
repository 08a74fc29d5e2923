#include "core/filefiltermask.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutexLocker>
#include <QSettings>

namespace filterkeys {
const QString group = QStringLiteral("FILTERS");
const QString currentFilter = QStringLiteral("FILTERS/current_filter");
const QString array = QStringLiteral("filter");
const QString id = QStringLiteral("id");
const QString include = QStringLiteral("include");
const QString exclude = QStringLiteral("exclude");
const QString extensions = QStringLiteral("EXTS/extensions");
const QChar separator = QLatin1Char(',');
} // namespace filterkeys

namespace {

// The character at i escaped for a pattern; a surrogate pair is taken whole (i moves past
// it), since escaping its halves apart leaves no valid pattern.
QString escapedAt(const QString &mask, int &i)
{
    const int n = mask.at(i).isHighSurrogate() && i + 1 < mask.size() && mask.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QString piece = QRegularExpression::escape(mask.mid(i, n));
    i += n - 1;
    return piece;
}

// Qt's wildcard syntax, whole name: "*" any run, "?" one character, "[...]" a set
// ("[!" or "[^" negates). Everything else is literal.
QRegularExpression makeWildcardPattern(const QString &mask)
{
    QString rx;
    rx.reserve(mask.size() * 2 + 8);
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            int j = i + 1;
            QString set = QStringLiteral("[");
            if (j < mask.size() && (mask.at(j) == QLatin1Char('!') || mask.at(j) == QLatin1Char('^'))) {
                set += QLatin1Char('^');
                ++j;
            }
            if (j < mask.size() && mask.at(j) == QLatin1Char(']')) {
                set += QLatin1String("\\]");
                ++j;
            }
            while (j < mask.size() && mask.at(j) != QLatin1Char(']')) {
                const QChar s = mask.at(j);
                if (s == QLatin1Char('\\') || s == QLatin1Char('[') || s == QLatin1Char('^'))
                    set += QLatin1Char('\\');
                set += s;
                ++j;
            }
            if (j >= mask.size()) {
                // No closing bracket: the bracket is a plain character.
                rx += QRegularExpression::escape(QString(c));
                continue;
            }
            rx += set + QLatin1Char(']');
            i = j;
        } else {
            rx += escapedAt(mask, i);
        }
    }
    QRegularExpression re(QStringLiteral("\\A(?:") + rx + QStringLiteral(")\\z"),
                          QRegularExpression::DotMatchesEverythingOption);
    if (!re.isValid()) {
        // A set that makes no pattern (a range written backwards, "[z-a]") is no set: its
        // brackets are plain characters, as an unclosed one is.
        rx.clear();
        for (int i = 0; i < mask.size(); ++i) {
            if (mask.at(i) == QLatin1Char('*'))
                rx += QLatin1String(".*");
            else if (mask.at(i) == QLatin1Char('?'))
                rx += QLatin1Char('.');
            else
                rx += escapedAt(mask, i);
        }
        re = QRegularExpression(QStringLiteral("\\A(?:") + rx + QStringLiteral(")\\z"),
                                QRegularExpression::DotMatchesEverythingOption);
    }
    re.optimize();
    return re;
}

// "*" alone or before literal characters ("*.txt"): the name's end answers as the pattern
// would, without running it for every name. Surrogates are left to the pattern.
bool isStarAndLiteral(const QString &mask)
{
    if (mask.isEmpty() || mask.at(0) != QLatin1Char('*'))
        return false;
    for (int i = 1; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c.isSurrogate())
            return false;
    }
    return true;
}

// Each mask is compiled once: a walk makes filters for every folder and for every name
// it looks up, and compiling a pattern cost far more than matching it. Copies share the
// compiled pattern and may be matched on any thread.
QRegularExpression wildcardPattern(const QString &mask)
{
    static constexpr int kCachedMasks = 256;
    static QMutex cacheMutex;
    static QHash<QString, QRegularExpression> cache;
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(mask);
        if (it != cache.constEnd())
            return it.value();
    }
    const QRegularExpression re = makeWildcardPattern(mask);
    QMutexLocker lock(&cacheMutex);
    if (cache.size() >= kCachedMasks)
        cache.clear();
    cache.insert(mask, re);
    return re;
}

QStringList lowered(const QStringList &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const QString &m : list)
        out.append(m.toLower());
    return out;
}

// A value written by hand without quotes reads back as a list; join it again.
QString settingText(const QVariant &v)
{
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(filterkeys::separator);
    return v.toString();
}

} // namespace

bool FileFilterMask::Matcher::matches(const QString &lowerName) const
{
    return byTail ? lowerName.endsWith(tail) : pattern.match(lowerName).hasMatch();
}

void FileFilterMask::MaskList::set(const QStringList &list)
{
    masks = lowered(list);
    matchers.clear();
    matchers.reserve(masks.size());
    for (const QString &m : masks) {
        Matcher matcher;
        if (isStarAndLiteral(m)) {
            matcher.byTail = true;
            matcher.tail = m.mid(1);
        } else {
            matcher.pattern = wildcardPattern(m);
        }
        matchers.append(matcher);
    }
}

FileFilterMask::FileFilterMask(int kind) : kind_(kind) {}

FileFilterMask::FileFilterMask(const FileFilterMask &other)
{
    assign(other);
}

FileFilterMask &FileFilterMask::operator=(const FileFilterMask &other)
{
    assign(other);
    return *this;
}

void FileFilterMask::assign(const FileFilterMask &other)
{
    if (&other == this)
        return;
    // The other filter may be reordering its masks on another thread.
    QMutexLocker lock(&other.mutex_);
    kind_ = other.kind_;
    name_ = other.name_;
    allFiles_ = other.allFiles_;
    include_ = other.include_;
    exclude_ = other.exclude_;
}

QString FileFilterMask::id() const
{
    if (kind_ < 0 || kind_ > 7)
        return {};
    QString text = QString::number(kind_);
    if (kind_ == Named || kind_ == DefaultNamed)
        text += name_;
    return text;
}

void FileFilterMask::setId(const QString &id)
{
    const QChar first = id.isEmpty() ? QChar() : id.at(0);
    int kind = (first >= QLatin1Char('0') && first <= QLatin1Char('9')) ? first.unicode() - '0' : 0;
    if (kind > 7)
        kind = NoFilter;
    kind_ = kind;
    if (kind_ == Named || kind_ == DefaultNamed)
        name_ = id.mid(1);
}

bool FileFilterMask::isDefaultId(const QString &id)
{
    return !id.isEmpty() && id.at(0) >= QLatin1Char('2') && id.at(0) <= QLatin1Char('7');
}

void FileFilterMask::setName(const QString &name)
{
    if (kind_ == Named || kind_ == DefaultNamed)
        name_ = name;
}

QString FileFilterMask::kindName() const
{
    switch (kind_) {
    case Named:
    case DefaultNamed:
        return name_;
    case MaximumSpeed:
        return QCoreApplication::translate("FileFilterMask", "Maximum speed");
    case ImageFiles:
        return QCoreApplication::translate("FileFilterMask", "Image Files");
    case AudioFiles:
        return QCoreApplication::translate("FileFilterMask", "Audio Files");
    case VideoFiles:
        return QCoreApplication::translate("FileFilterMask", "Video Files");
    case OfficeDocuments:
        return QCoreApplication::translate("FileFilterMask", "MS Office Documents");
    default:
        return {};
    }
}

QString FileFilterMask::displayName() const
{
    if (kind_ == Custom)
        return allFiles_ ? QCoreApplication::translate("FileFilterMask", "All available files")
                         : QCoreApplication::translate("FileFilterMask", "custom");
    return kindName();
}

void FileFilterMask::setIncludeMasks(const QStringList &masks)
{
    QMutexLocker lock(&mutex_);
    include_.set(masks);
    allFiles_ =
        include_.masks.contains(QStringLiteral("*")) || include_.masks.contains(QStringLiteral("*.*"));
}

void FileFilterMask::setIncludeText(const QString &text)
{
    setIncludeMasks(text.split(filterkeys::separator, Qt::SkipEmptyParts));
}

void FileFilterMask::setExcludeMasks(const QStringList &masks)
{
    QMutexLocker lock(&mutex_);
    exclude_.set(masks);
}

void FileFilterMask::setExcludeText(const QString &text)
{
    setExcludeMasks(text.split(filterkeys::separator, Qt::SkipEmptyParts));
}

QStringList FileFilterMask::includeList() const
{
    QMutexLocker lock(&mutex_);
    return include_.masks;
}

QStringList FileFilterMask::excludeList() const
{
    QMutexLocker lock(&mutex_);
    return exclude_.masks;
}

QString FileFilterMask::includeText() const
{
    return includeList().join(filterkeys::separator);
}

QString FileFilterMask::excludeText() const
{
    return excludeList().join(filterkeys::separator);
}

bool FileFilterMask::matchesAny(const QString &lowerName, MaskList &list) const
{
    // Held for the whole scan: another thread may be moving a mask in this list.
    QMutexLocker lock(&mutex_);
    for (int i = 0; i < list.matchers.size(); ++i) {
        if (!list.matchers.at(i).matches(lowerName))
            continue;
        // The first six masks stay put; a later hit moves to the front, so the masks
        // that match most are tried first.
        if (i > 5) {
            list.masks.move(i, 0);
            list.matchers.move(i, 0);
        }
        return true;
    }
    return false;
}

bool FileFilterMask::matches(const QString &fileName) const
{
    const QString name = fileName.toLower();
    if (!allFiles_ && !matchesAny(name, include_))
        return false;
    return !matchesAny(name, exclude_);
}

void FileFilterMask::save(QSettings &settings) const
{
    settings.setValue(filterkeys::id, id());
    settings.setValue(filterkeys::include, includeText());
    const QString excluded = excludeText();
    if (!excluded.isEmpty())
        settings.setValue(filterkeys::exclude, excluded);
}

bool FileFilterMask::load(QSettings &settings)
{
    if (!settings.contains(filterkeys::id) || !settings.contains(filterkeys::include))
        return false;
    setId(settingText(settings.value(filterkeys::id)));
    setIncludeText(settingText(settings.value(filterkeys::include)));
    if (settings.contains(filterkeys::exclude))
        setExcludeText(settingText(settings.value(filterkeys::exclude)));
    else
        setExcludeMasks({});
    return true;
}

void FileFilterMask::saveAll(const SettingsPtr &settings, const QList<FileFilterMask> &filters,
                             const QString &currentId)
{
    if (settings.isNull())
        return;
    QMutexLocker lock(&settings->mutex());
    settings->beginGroup(filterkeys::group);
    settings->beginWriteArray(filterkeys::array);
    for (int i = 0; i < filters.size(); ++i) {
        settings->setArrayIndex(i);
        filters.at(i).save(*settings);
    }
    settings->endArray();
    settings->endGroup();
    if (!currentId.isEmpty())
        settings->setValue(filterkeys::currentFilter, currentId);
    settings->sync();
}

QList<FileFilterMask> FileFilterMask::loadAll(QSettings &settings)
{
    QList<FileFilterMask> filters;
    settings.beginGroup(filterkeys::group);
    // The size entry comes from the file: look no further than the last element present.
    int last = 0;
    settings.beginGroup(filterkeys::array);
    for (const QString &child : settings.childGroups())
        last = qMax(last, child.toInt());
    settings.endGroup();
    const int size = qMin(settings.beginReadArray(filterkeys::array), last);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        FileFilterMask filter;
        if (filter.load(settings))
            filters.append(filter);
    }
    settings.endArray();
    settings.endGroup();
    return filters;
}

bool registerFilterTypes()
{
    trx::registerType<FileFilterMask>("FileFilterMask");
    trx::registerType<FileFilterMaskCPtr>("FileFilterMaskCPtr");
    return true;
}
