#pragma once
// The reader of skin files. QSettings would turn a bare comma list into a list and trim
// its items; skin values are one text whose fields keep their blanks, so skin files
// are read here: sections in brackets, "key=value" lines, ';' and '#' comment lines,
// a value in double quotes taken without them. Keys and sections compare exactly.

#include <QHash>
#include <QString>
#include <QStringList>

class SkinIniFile
{
public:
    // Files above this size are read only up to it.
    static constexpr qint64 kMaxBytes = 1 << 20;

    // A missing or unreadable file reads as empty; returns whether the file was read.
    bool load(const QString &path);
    void parse(const QByteArray &text);

    // Keys of a section in the order of their first appearance; a later line with the
    // same key replaces the value.
    QStringList keys(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key) const;

private:
    struct Section
    {
        QStringList order;
        QHash<QString, QString> values;
    };
    QHash<QString, Section> m_sections;
};

// The fields of a skin value: split at every comma, empty fields kept, nothing trimmed.
QStringList splitSkinFields(const QString &value);
