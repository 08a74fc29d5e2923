#pragma once
// The word forms of one language: the stems of a spelling dictionary with the flags of
// their affix rules, and links from irregular forms to their base words. The packer
// reads them from Hunspell's .aff/.dic files and from lists of irregular forms and
// writes one packed file per language; the plug-in reads that file and answers by
// stripping suffixes (which stems could give a word) and adding them back (every form
// of a stem). Everything is lower case.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace wordforms {

// A suffix: strip is taken off the stem's end and add put in its place.
struct Rule
{
    QChar flag;
    QString strip, add;
    QString condition; // Hunspell's pattern: letters, ".", [set] and [^set]
};

struct Link
{
    QString form, base;
};

// What a packed file holds.
struct Language
{
    QVector<Rule> rules;
    QVector<QPair<QString, QString>> stems; // word, flags
    QVector<Link> links;
    QChar needAffix; // a stem with this flag is no word by itself; 0 when none
};

// Reads a Hunspell dictionary (UTF-8). Stems and rules that only serve compounds or
// that the dictionary forbids are left out, and so are prefixes and the suffixes of the
// derivation flags, which make other words ("-ness", "-ung") rather than forms. False
// with a message on failure.
bool readHunspell(const QString &affPath, const QString &dicPath, const QString &derivations, Language *out,
                  QString *error);
// "form base [base...]" lines (WordNet's exception lists); words with other characters
// than letters, hyphens and apostrophes are skipped.
bool readFormLists(const QStringList &paths, Language *out, QString *error);
// The conjugations and plurals of the Ding dictionary's German entries.
bool readDing(const QString &path, Language *out, QString *error);

QByteArray pack(const Language &language);
// False on anything that is not a whole packed file of this version.
bool unpack(const QByteArray &data, Language *out);

// Lookups over an unpacked language; read-only once built, so threads may share it.
class Forms
{
public:
    explicit Forms(const Language &language);

    // The word's base form first, then every form of every stem the word can come
    // from, irregular forms included. Empty when the word is not known.
    QStringList forms(const QString &word) const;
    // The stems the word can be a form of (the word itself when it is a stem).
    QStringList stemsOf(const QString &word) const;
    // Every form of a stem.
    QStringList formsOf(const QString &stem) const;

    // An answer holds at most this many words.
    static constexpr int maxForms = 512;

private:
    struct CompiledRule
    {
        QChar flag;
        QString strip, add;
        // One entry per position: the letters allowed (or refused when negated).
        QVector<QPair<bool, QString>> condition;
    };
    bool matches(const CompiledRule &r, const QString &stem) const;
    bool hasFlag(const QString &stem, QChar flag) const;
    void addStem(const QString &stem, QStringList *out) const;

    QVector<CompiledRule> rules_;
    QHash<QChar, QVector<int>> byFlag_;
    QHash<QString, QVector<int>> suffixesByAdd_;
    int longestSuffix_ = 0;
    QHash<QString, QString> stems_; // word -> flags
    QHash<QString, QStringList> basesOf_, irregularOf_;
    QChar needAffix_;
};

} // namespace wordforms
