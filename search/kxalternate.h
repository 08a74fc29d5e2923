#pragma once
// Providers of a word's alternatives: its morphological forms (MorphAdapter) and the
// signs and abbreviations that stand for the same thing (KXAlternateCharacterAliases).

#include <QSet>
#include <QString>

class KXAlternate
{
public:
    virtual ~KXAlternate() = default;
    // Every alternative of word; the word itself may be among them.
    virtual QSet<QString> alternatives(const QString &word) = 0;
    virtual QSet<QString> alternatives(const QString &word, int count);
    virtual QString normalForm(const QString &word);
};

// A fixed table of groups of equivalent texts, compared byte for byte in UTF-8 (so
// case counts).
class KXAlternateCharacterAliases : public KXAlternate
{
public:
    static KXAlternateCharacterAliases *create();

    // Every member of the first group holding word, plus the space-separated parts of
    // members with spaces; empty when no group holds it.
    QSet<QString> alternatives(const QString &word) override;
    using KXAlternate::alternatives;
};
