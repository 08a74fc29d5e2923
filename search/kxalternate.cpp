/*
 * Finds the group of interchangeable signs and abbreviations that holds a word, and gives the base
 * class empty answers for providers without counted alternatives or normal forms. The table is one
 * flat array walked group by group, with no state kept between calls.
 */
#include "search/kxalternate.h"

#include <QByteArray>

#include <cstring>

QSet<QString> KXAlternate::alternatives(const QString &, int)
{
    return {};
}

QString KXAlternate::normalForm(const QString &)
{
    return {};
}

namespace {

// Each group ends with a null entry; an empty group ends the table.
// clang-format off
const char *const aliasTable[] = {
    "номер", "number", "№", "no.", "#", nullptr,
    "paragraph", "section", "§", "параграф", nullptr,
    "copyright", "(c)", "©", nullptr,
    "registered", "(r)", "®", nullptr,
    "trade mark", "tm", "™", nullptr,
    "usd", "$", nullptr,
    "euro", "eur", "€", nullptr,
    nullptr,
};
// clang-format on

} // namespace

KXAlternateCharacterAliases *KXAlternateCharacterAliases::create()
{
    return new KXAlternateCharacterAliases;
}

QSet<QString> KXAlternateCharacterAliases::alternatives(const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    QSet<QString> result;
    const char *const *group = aliasTable;
    while (*group) {
        const char *const *end = group;
        bool found = false;
        // The scan runs on after a hit because end must reach the group's null: it bounds the copy
        // below and gives the start of the next group.
        for (; *end; ++end)
            found = found || utf8 == *end;
        if (found) {
            for (const char *const *m = group; m != end; ++m) {
                const QString member = QString::fromUtf8(*m);
                result.insert(member);
                // Looking up "tm" thus gives "trade mark", "trade", "mark", "tm" and "™", though
                // "trade" alone finds no group.
                if (member.contains(QLatin1Char(' '))) {
                    for (const QString &part : member.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        result.insert(part);
                }
            }
            return result;
        }
        group = end + 1;
    }
    return result;
}
