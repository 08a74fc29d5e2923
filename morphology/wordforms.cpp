/*
 * Collects stems, suffix rules and irregular forms of a language, stores them in a compact file
 * and finds all forms of a word from them. The read functions add to one Language, pack() and
 * unpack() turn it into bytes and back, and Forms builds hash indexes from it for lookups. A
 * lookup goes backwards from the word to its stems and bases, then forwards from these to their
 * forms. Words, endings and conditions are lower-cased when read, and forms() lower-cases its word
 * to match; flags keep their case.
 */
#include "morphology/wordforms.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstring>

namespace wordforms {

namespace {

// Written and compared without its closing zero. It is the only mark by which unpack() knows the
// layout that pack() writes.
const char magic[] = "TRXWORDFORMS1\n";

// Dictionaries are read whole; none of ours comes near this.
constexpr qint64 maxFileSize = 256 * 1024 * 1024;

// Splits at line feeds only, so a file that ends in one gives an empty last line; the callers pass
// over such lines.
bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (f.size() > maxFileSize) {
        *error = path + QStringLiteral(": too large");
        return false;
    }
    *lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return true;
}

// Leading blanks make no empty first field, and a carriage return at the line's end counts as a
// blank and goes too.
QStringList fields(const QString &line)
{
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Refuses digits, dots and blanks, so "mp3" is no word, while "o'clock" is.
bool isWord(const QString &w)
{
    if (w.isEmpty())
        return false;
    for (QChar c : w)
        if (!c.isLetter() && c != QLatin1Char('-') && c != QLatin1Char('\''))
            return false;
    return true;
}

// Each character is one flag. An empty set gives false, so a dictionary that does not name a
// special flag loses no words by it.
bool anyOf(const QString &flags, const QString &set)
{
    for (QChar c : set)
        if (flags.contains(c))
            return true;
    return false;
}

// Drops a form that equals its base once both are lower-cased, and pairs that are not two plain
// words. The same pair may be added twice; Forms sorts that out.
void addLink(Language *out, const QString &form, const QString &base)
{
    const QString f = form.toLower(), b = base.toLower();
    if (f != b && isWord(f) && isWord(b))
        out->links.append({f, b});
}

// The lowest byte goes first on every machine: 0x0102 is written as 02 01 00 00.
void putU32(QByteArray *out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out->append(b, 4);
}

void putString(QByteArray *out, const QString &s)
{
    // The length counts UTF-8 bytes, not letters: "häuser" has six letters and is stored with
    // length 7.
    const QByteArray u = s.toUtf8();
    putU32(out, quint32(u.size()));
    out->append(u);
}

// Reads from bytes it does not own, which must outlive it. Once ok is false it stays so, and what
// is read after that means nothing; unpack() therefore tests it before it uses the result.
struct Reader
{
    const char *p;
    qint64 left;
    bool ok = true;

    quint32 u32()
    {
        if (left < 4) {
            ok = false;
            return 0;
        }
        // Through a plain char, which may be signed, a byte above 0x7F would fill the upper bits
        // of the sum.
        const auto *b = reinterpret_cast<const unsigned char *>(p);
        p += 4;
        left -= 4;
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    QString string()
    {
        const quint32 n = u32();
        if (!ok || n > left) {
            ok = false;
            return {};
        }
        const QString s = QString::fromUtf8(p, int(n));
        p += n;
        left -= n;
        return s;
    }
    // A count of records, each at least minSize bytes: never more than the data holds.
    quint32 count(int minSize)
    {
        const quint32 n = u32();
        // Multiplied in 64 bits, so a huge count cannot wrap round. With 100 bytes left and
        // records of at least 16, a count of 6 passes and 7 is refused, before the caller reserves
        // memory for it.
        if (!ok || qint64(n) * minSize > left) {
            ok = false;
            return 0;
        }
        return n;
    }
};

} // namespace

// Goes through the affix file twice, then through the word list. On failure it returns false with
// a message in *error.
bool readHunspell(const QString &affPath, const QString &dicPath, const QString &derivations, Language *out,
                  QString *error)
{
    QStringList aff, dic;
    if (!readLines(affPath, &aff, error) || !readLines(dicPath, &dic, error))
        return false;

    // Flags of words and affixes that only exist inside compounds, or are forbidden.
    QString compoundOnly, forbidden, circumfix;
    // The special flags are gathered in a pass of their own, because a suffix rule that uses one
    // may stand above the line that names it.
    for (const QString &line : aff) {
        const QStringList f = fields(line);
        if (f.size() < 2)
            continue;
        const QString &key = f[0];
        if (key == QLatin1String("SET") && f[1] != QLatin1String("UTF-8")) {
            *error = affPath + QStringLiteral(": only UTF-8 dictionaries are read");
            return false;
        }
        // Other flag modes use several characters or numbers for a flag, and AF replaces flag
        // lists by numbers; the code here compares flags character by character.
        if (key == QLatin1String("FLAG") || key == QLatin1String("AF")) {
            *error = affPath + QStringLiteral(": only one-letter flags are read");
            return false;
        }
        if (key == QLatin1String("ONLYINCOMPOUND"))
            compoundOnly += f[1];
        else if (key == QLatin1String("CIRCUMFIX"))
            circumfix += f[1];
        else if (key == QLatin1String("FORBIDDENWORD"))
            forbidden += f[1];
        else if (key == QLatin1String("NEEDAFFIX"))
            out->needAffix = f[1].at(0);
    }
    // Only suffixes: the prefixes of these dictionaries make other words (un-, re-,
    // ver-), not forms of the same one.
    for (const QString &line : aff) {
        const QStringList f = fields(line);
        if (f.size() < 4 || f[0] != QLatin1String("SFX") || f[1].size() != 1 || derivations.contains(f[1]))
            continue;
        // A header such as "SFX S Y 9" has four fields like a rule without a condition. The number
        // in the last field tells them apart.
        bool number = false;
        f[3].toInt(&number);
        if (f.size() == 4 && number && (f[2] == QLatin1String("Y") || f[2] == QLatin1String("N")))
            continue; // a group's header
        // An ending can carry flags of its own: "en/xy" adds "en" and has the continuation flags
        // "xy".
        const int slash = f[3].indexOf(QLatin1Char('/'));
        const QString continuation = slash >= 0 ? f[3].mid(slash + 1) : QString();
        // A form that only exists in compounds, or that needs an affix on its other
        // side, is no word.
        if (anyOf(continuation, compoundOnly + forbidden + circumfix) ||
            (!out->needAffix.isNull() && continuation.contains(out->needAffix)))
            continue;
        Rule r;
        // The line "SFX S y ies [^aeiou]y" becomes strip "y", add "ies" and that condition, which
        // turns "try" into "tries".
        r.flag = f[1].at(0);
        r.strip = f[2] == QLatin1String("0") ? QString() : f[2].toLower();
        r.add = slash >= 0 ? f[3].left(slash) : f[3];
        // Tested after the flags were cut off, so "0/x" also counts as an empty ending.
        if (r.add == QLatin1String("0"))
            r.add.clear();
        r.add = r.add.toLower();
        // Hyphenated endings join compounds ("Haus-").
        if (r.add.contains(QLatin1Char('-')))
            continue;
        r.condition = f.size() > 4 ? f[4].toLower() : QStringLiteral(".");
        out->rules.append(r);
    }

    QHash<QString, QString> stems;
    QSet<QString> words; // stems that are words by themselves
    // Starts at 1 because the first line of a Hunspell word list holds the number of entries.
    for (int i = 1; i < dic.size(); ++i) {
        const QString &line = dic[i];
        if (line.isEmpty() || line.at(0).isSpace() || line.at(0) == QLatin1Char('#'))
            continue;
        const QString entry = fields(line).value(0);
        // Searched from the second character, so a slash at the very start is not taken for the
        // mark before the flags.
        const int slash = entry.indexOf(QLatin1Char('/'), 1);
        const QString word = (slash > 0 ? entry.left(slash) : entry).toLower();
        const QString flags = slash > 0 ? entry.mid(slash + 1) : QString();
        if (!isWord(word) || anyOf(flags, forbidden) || anyOf(flags, compoundOnly))
            continue;
        // Entries that differ only in case share one stem with the flags of both: "sprach/AB" and
        // "Sprach/BC" give "sprach" with "ABC".
        QString &merged = stems[word];
        for (QChar c : flags)
            if (!merged.contains(c))
                merged += c;
        // One entry without the needs-affix flag is enough to make the stem a word by itself; the
        // merged flags alone no longer show that.
        if (out->needAffix.isNull() || !flags.contains(out->needAffix))
            words.insert(word);
    }
    // The order of a QHash is not fixed. Sorting makes the same dictionary give the same packed
    // stems.
    QStringList sorted = stems.keys();
    sorted.sort();
    for (const QString &w : sorted) {
        QString flags = stems.value(w);
        // Merged with its capitalised twin ("sprach", "Sprach-"), a word stays a word.
        if (words.contains(w) && !out->needAffix.isNull())
            flags.remove(out->needAffix);
        out->stems.append({w, flags});
    }
    return true;
}

// The first field is the form and the others are its bases: "better good well" links "better" to
// both. Stops at the first file that cannot be read.
bool readFormLists(const QStringList &paths, Language *out, QString *error)
{
    for (const QString &path : paths) {
        QStringList lines;
        if (!readLines(path, &lines, error))
            return false;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList f = fields(line);
            for (int i = 1; i < f.size(); ++i)
                addLink(out, f[0], f[i]);
        }
    }
    return true;
}

// Takes links from the German side of verb and noun entries only. Lines that do not have the
// expected shape are passed over, not reported.
bool readDing(const QString &path, Language *out, QString *error)
{
    QStringList lines;
    if (!readLines(path, &lines, error))
        return false;
    // Notes in brackets, objects ("etw.", "jdn.") and "sich" are not part of a word.
    static const QRegularExpression notes(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]|\\{[^}]*\\}"));
    // Takes off several in a row: "sich etw. merken" leaves "merken".
    static const QRegularExpression objects(QStringLiteral("^(?:(?:\\p{L}+\\.|sich) )+"));
    static const QRegularExpression word(QStringLiteral("^\\p{L}+$"));
    // A verb's forms follow its entry: "gehen {vi} | gehend | gegangen | er/sie geht |
    // ich/er/sie ging | ..."; a noun's plural comes second: "Haus {n} | Häuser {pl}".
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:ich|du|er/sie|er/sie/es|ich/er/sie|ich/er/sie/es|wir/sie|ihr)(?: ist/war| "
                       "hat/hatte)? )?(\\p{L}+)$"));
    const auto clean = [](const QString &alternatives) {
        QStringList out;
        for (QString a : alternatives.split(QStringLiteral("; "))) {
            // The order matters, as the objects are only found at the very start: "(jdn.) sich
            // erinnern {vr}" first loses its notes, then the blanks they leave behind, then
            // "sich".
            a = a.remove(notes).simplified().remove(objects);
            out << a;
        }
        return out;
    };
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // The part before " :: " is the German side.
        const QStringList parts = line.section(QStringLiteral(" :: "), 0, 0).split(QStringLiteral(" | "));
        if (parts.size() < 2)
            continue;
        const bool verb = parts[0].contains(QLatin1String("{v"));
        const bool noun = parts[0].contains(QLatin1String("{m}")) ||
                          parts[0].contains(QLatin1String("{f}")) || parts[0].contains(QLatin1String("{n}"));
        // Equal when the entry is neither or has marks of both, and then it is not clear how to
        // read its parts.
        if (verb == noun)
            continue;
        const QStringList heads = clean(parts[0]);
        if (noun) {
            const QString plural = parts[1].trimmed();
            // For "Haus {n} | Häuser {pl}" this takes "Häuser", which is then linked to "Haus".
            // With several nouns in the entry no link is made.
            const QRegularExpressionMatch m = word.match(plural.section(QLatin1Char(' '), 0, 0));
            if (heads.size() == 1 && plural.endsWith(QLatin1String(" {pl}")) && m.hasMatch() &&
                word.match(heads[0]).hasMatch())
                addLink(out, m.captured(0), heads[0]);
            continue;
        }
        for (int i = 1; i < parts.size() && i < 9; ++i) {
            const QStringList alternatives = clean(parts[i]);
            bool any = false;
            for (int a = 0; a < alternatives.size(); ++a) {
                const QRegularExpressionMatch m = form.match(alternatives[a]);
                // Each form belongs to the entry word in the same place.
                const QString head = heads.size() == 1 ? heads[0] : heads.value(a);
                // When the numbers of words and alternatives differ, nothing in this part counts,
                // so any stays false and the entry ends here.
                if (!m.hasMatch() || (heads.size() != 1 && heads.size() != alternatives.size()))
                    continue;
                any = true;
                // An entry of several words gets no link, but its part still counts as forms, so
                // the parts after it are read.
                if (word.match(head).hasMatch())
                    addLink(out, m.captured(1), head);
            }
            // Examples follow the forms.
            if (!any)
                break;
        }
    }
    return true;
}

// After the magic come the needs-affix flag and then rules, stems and links, each list with its
// count in front. unpack() reads in exactly this order, so the two must change together. A missing
// flag is written as 0 and comes back as a null QChar.
QByteArray pack(const Language &language)
{
    QByteArray out(magic);
    putU32(&out, language.needAffix.unicode());
    putU32(&out, quint32(language.rules.size()));
    for (const Rule &r : language.rules) {
        putU32(&out, r.flag.unicode());
        putString(&out, r.strip);
        putString(&out, r.add);
        putString(&out, r.condition);
    }
    putU32(&out, quint32(language.stems.size()));
    for (const auto &s : language.stems) {
        putString(&out, s.first);
        putString(&out, s.second);
    }
    putU32(&out, quint32(language.links.size()));
    for (const Link &l : language.links) {
        putString(&out, l.form);
        putString(&out, l.base);
    }
    return out;
}

// Builds a Language of its own and moves it to *out only at the end, so *out is untouched when
// false is returned.
bool unpack(const QByteArray &data, Language *out)
{
    const int magicSize = int(std::strlen(magic));
    if (!data.startsWith(QByteArray(magic, magicSize)))
        return false;
    Reader in{data.constData() + magicSize, data.size() - magicSize};
    Language l;
    l.needAffix = QChar(ushort(in.u32()));
    // The smallest rule has 16 bytes: the flag and the lengths of three empty strings, 4 bytes
    // each. Stems and links have two strings, hence 8 below.
    quint32 n = in.count(16);
    l.rules.reserve(int(n));
    for (; in.ok && n > 0; --n) {
        Rule r;
        r.flag = QChar(ushort(in.u32()));
        r.strip = in.string();
        r.add = in.string();
        r.condition = in.string();
        l.rules.append(r);
    }
    n = in.count(8);
    l.stems.reserve(int(n));
    for (; in.ok && n > 0; --n) {
        const QString word = in.string();
        l.stems.append({word, in.string()});
    }
    n = in.count(8);
    l.links.reserve(int(n));
    for (; in.ok && n > 0; --n) {
        Link link;
        link.form = in.string();
        link.base = in.string();
        l.links.append(link);
    }
    // Bytes left over mean that the data does not have this layout, even if each read succeeded.
    if (!in.ok || in.left != 0)
        return false;
    *out = std::move(l);
    return true;
}

// Splits each rule's condition into items of one letter each and indexes the rules by flag, for
// making forms, and by ending, for undoing them.
Forms::Forms(const Language &language) : needAffix_(language.needAffix)
{
    for (const Rule &r : language.rules) {
        CompiledRule c{r.flag, r.strip, r.add, {}};
        bool ok = true;
        for (int i = 0; i < r.condition.size() && ok; ++i) {
            const QChar ch = r.condition.at(i);
            if (ch == QLatin1Char('.')) {
                c.condition.append({true, QString()}); // refuses nothing
            } else if (ch == QLatin1Char('[')) {
                // A rule whose bracket is never closed is dropped as a whole.
                const int end = r.condition.indexOf(QLatin1Char(']'), i + 1);
                if (end < 0) {
                    ok = false;
                    break;
                }
                QString set = r.condition.mid(i + 1, end - i - 1);
                const bool negated = set.startsWith(QLatin1Char('^'));
                if (negated)
                    set.remove(0, 1);
                c.condition.append({negated, set});
                // Moves to the closing bracket; the loop's own step then goes past it.
                i = end;
            } else {
                c.condition.append({false, QString(ch)});
            }
        }
        if (!ok)
            continue;
        // The indexes hold positions, not pointers, because rules_ may move its elements as it
        // grows.
        const int index = rules_.size();
        rules_.append(c);
        byFlag_[c.flag].append(index);
        suffixesByAdd_[c.add].append(index);
        // Limits how long an ending stemsOf() has to try.
        longestSuffix_ = qMax(longestSuffix_, c.add.size());
    }
    stems_.reserve(language.stems.size());
    for (const auto &s : language.stems)
        stems_[s.first] += s.second;
    // Each link is kept in both directions, so a lookup can go from "went" to "go" and from "go"
    // to "went". Repeated pairs are dropped, and the first one sets the order.
    for (const Link &l : language.links) {
        QStringList &bases = basesOf_[l.form];
        if (!bases.contains(l.base))
            bases.append(l.base);
        QStringList &forms = irregularOf_[l.base];
        if (!forms.contains(l.form))
            forms.append(l.form);
    }
}

// The condition is laid against the end of the stem, one item per letter, so a stem shorter than
// the condition fails.
bool Forms::matches(const CompiledRule &r, const QString &stem) const
{
    const int n = r.condition.size();
    if (stem.size() < n)
        return false;
    const int start = stem.size() - n;
    for (int i = 0; i < n; ++i) {
        const auto &item = r.condition.at(i);
        // Refused when a plain set lacks the letter or a negated set holds it. With "[^aeiou]y",
        // "play" fails at "a", while "try" passes: "r" is not in the negated set and "y" is in the
        // plain one.
        if (item.second.contains(stem.at(start + i)) == item.first)
            return false;
    }
    return true;
}

bool Forms::hasFlag(const QString &stem, QChar flag) const
{
    const auto it = stems_.constFind(stem);
    return it != stems_.constEnd() && it->contains(flag);
}

// Finds stems by undoing each ending the word might have. For "tries" the ending "ies" leaves
// "tr", the rule's strip gives "try", and this counts if the condition fits and the dictionary
// gives "try" that flag.
QStringList Forms::stemsOf(const QString &word) const
{
    QStringList out;
    const auto add = [&out](const QString &s) {
        if (!out.contains(s))
            out.append(s);
    };
    const auto self = stems_.constFind(word);
    if (self != stems_.constEnd() && (needAffix_.isNull() || !self->contains(needAffix_)))
        add(word);
    const int size = word.size();
    // Begins at 0 for rules that only strip letters or add nothing, and keeps at least one letter
    // in front of the ending. An empty word never enters the loop.
    for (int k = 0; k <= longestSuffix_ && k < size; ++k) {
        const auto it = suffixesByAdd_.constFind(word.right(k));
        if (it == suffixesByAdd_.constEnd())
            continue;
        for (int index : *it) {
            const CompiledRule &r = rules_.at(index);
            const QString base = word.left(size - k) + r.strip;
            // The flag test also refuses invented stems, since hasFlag() is false for a word the
            // dictionary does not have.
            if (matches(r, base) && hasFlag(base, r.flag))
                add(base);
        }
    }
    return out;
}

// Lists the stem first, if it is a word by itself, and then its suffix forms without repeats. An
// unknown stem gives an empty list.
QStringList Forms::formsOf(const QString &stem) const
{
    QStringList out;
    const auto it = stems_.constFind(stem);
    if (it == stems_.constEnd())
        return out;
    const QString &flags = *it;
    QSet<QString> seen;
    const auto add = [&](const QString &form) {
        if (!form.isEmpty() && !seen.contains(form)) {
            seen.insert(form);
            out.append(form);
        }
    };
    if (needAffix_.isNull() || !flags.contains(needAffix_))
        add(stem);
    for (QChar flag : flags) {
        // Flags that belong to no kept suffix rule, such as those of prefixes, give an empty list
        // here.
        for (int index : byFlag_.value(flag)) {
            const CompiledRule &r = rules_.at(index);
            // Something must be left of the stem after stripping; this is the same limit that
            // stemsOf() sets on the way back.
            if (stem.size() > r.strip.size() && stem.endsWith(r.strip) && matches(r, stem))
                add(stem.left(stem.size() - r.strip.size()) + r.add);
        }
    }
    return out;
}

// Gathers the base words first and then the forms of each, all in lower case. A word with no stem
// and no link gives an empty list.
QStringList Forms::forms(const QString &word) const
{
    const QString w = word.toLower();
    const QStringList stems = stemsOf(w);
    QStringList bases;
    const auto addBase = [&bases](const QString &b) {
        if (!bases.contains(b))
            bases.append(b);
    };
    // An irregular form's base comes first: it is the word's base form.
    for (const QString &b : basesOf_.value(w))
        addBase(b);
    // Reaches the base of an inflected irregular form: if "gegangenen" has the stem "gegangen",
    // the link from there leads to "gehen".
    for (const QString &s : stems)
        for (const QString &b : basesOf_.value(s))
            addBase(b);
    for (const QString &s : stems)
        addBase(s);
    // A base known only from links, without a stem in the dictionary, still has its irregular
    // forms to offer.
    if (irregularOf_.contains(w))
        addBase(w);

    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString &form) {
        // Once maxForms is reached the rest is dropped, so the order of the bases decides which
        // forms survive.
        if (out.size() < maxForms && !seen.contains(form)) {
            seen.insert(form);
            out.append(form);
        }
    };
    for (const QString &b : bases) {
        // A stem gives itself among its forms unless it is no word by itself.
        if (!stems_.contains(b))
            add(b);
        for (const QString &f : formsOf(b))
            add(f);
        // An irregular form can be a stem with endings of its own, so its forms are added too; if
        // it is no stem, formsOf() adds nothing.
        for (const QString &irregular : irregularOf_.value(b)) {
            add(irregular);
            for (const QString &f : formsOf(irregular))
                add(f);
        }
    }
    return out;
}

} // namespace wordforms
