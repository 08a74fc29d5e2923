// Reading the dictionaries, packing and unpacking, and the forms of a small language
// written here: which rules count, which stems are words, how irregular forms join.

#include "morphology/wordforms.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace wordforms;

namespace {

// Writes small dictionaries to a temporary folder, reads them into a Language and asks Forms,
// built from it, which words belong together. The folder lives only as long as its Files object,
// so each test keeps one on its stack while the readers open the paths it returned. A shared affix
// table and word list serve most cases; irregular lists then add to the same Language before Forms
// is made. The last test packs a Language into bytes and checks that damaged bytes and unsupported
// inputs are refused.
class Files
{
public:
    QString write(const char *name, const char *text)
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        // Opening for writing truncates, so a second write under the same name replaces the first.
        // The file closes when f goes out of scope, so the text is on disk before a reader opens
        // the returned path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// A suffix rule gives what to strip, what to add and the ending the stem must have. "city" ends in
// a consonant and y, so it loses y and gains "ies"; "Day" has a vowel before y and just gains "s".
// The "/o" after "en" puts the compound-only flag on that one form.
const char aff[] = "SET UTF-8\n"
                   "ONLYINCOMPOUND o\n"
                   "FORBIDDENWORD d\n"
                   "NEEDAFFIX h\n"
                   "PFX U Y 1\n"
                   "PFX U 0 un .\n"
                   "SFX S Y 3\n"
                   "SFX S y ies [^aeiou]y\n"
                   "SFX S 0 s [aeiou]y\n"
                   "SFX S 0 s [^y]\n"
                   "SFX N Y 1\n"
                   "SFX N 0 ness .\n"
                   "SFX E Y 3\n"
                   "SFX E 0 en/o .\n"
                   "SFX E 0 - .\n"
                   "SFX E 0 er .\n";

// "stamm" and "Stamm" differ only in case and carry different flags. Their forms meet in lower
// case, which is how "stammer" from E and "stamms" from S end up in one answer.
const char dic[] = "7\n"
                   "city/SU\n"
                   "Day/S\n"
                   "kind/SNU\n"
                   "fragment/o\n"
                   "wrongly/d\n"
                   "stamm/hE\n"
                   "Stamm/S\n"
                   "\tcomment line\n";

// The derivations string names the suffix flags whose forms are left out: "N" drops "kindness", an
// empty string keeps it. The check is an EXPECT because an ASSERT cannot be used in a function
// that returns a value.
Language read(Files &files, const char *derivations)
{
    Language l;
    QString error;
    EXPECT_TRUE(readHunspell(files.write("t.aff", aff), files.write("t.dic", dic),
                             QString::fromLatin1(derivations), &l, &error))
        << error.toStdString();
    return l;
}

} // namespace

TEST(WordForms, SuffixesOfTheDictionary)
{
    Files files;
    const Forms forms(read(files, "N"));
    // "ciies" tests the condition: undoing "ies" gives "ciy", where the vowel before y rules the
    // suffix out.
    const struct
    {
        const char *word;
        QStringList expected;
    } cases[] = {
        {"cities", {"city", "cities"}}, // strip and condition
        {"city", {"city", "cities"}},
        {"Days", {"day", "days"}},   // lower case; [aeiou]y keeps the y
        {"kind", {"kind", "kinds"}}, // -ness is a derivation, un- a prefix: neither
        {"kindness", {}},
        {"unkind", {}},
        {"fragment", {}},                            // only inside compounds
        {"wrongly", {}},                             // forbidden
        {"stammer", {"stamm", "stammer", "stamms"}}, // its twin "Stamm" makes "stamm" a word
        {"stammen", {}},                             // a form only inside compounds
        {"stamm-", {}},
        {"ciies", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        QStringList found = forms.forms(QString::fromUtf8(c.word));
        // The base form must stay first, so only the words after it are sorted for comparison. An
        // empty answer has no first element and skips this.
        if (!found.isEmpty())
            found = QStringList{found.first()} + [&] {
                QStringList rest = found.mid(1);
                rest.sort();
                return rest;
            }();
        EXPECT_EQ(found, c.expected) << c.word;
    }
    // Without derivation flags, -ness is a form.
    const Forms all(read(files, ""));
    EXPECT_TRUE(all.forms("kind").contains("kindness"));
}

TEST(WordForms, NeedAffixStemIsNoWordByItself)
{
    Files files;
    Language l;
    QString error;
    ASSERT_TRUE(
        readHunspell(files.write("t.aff", aff), files.write("t.dic", "1\nhalb/hE\n"), {}, &l, &error));
    const Forms forms(l);
    EXPECT_EQ(forms.stemsOf("halber"), QStringList{"halb"});
    // The stem is still found, but its h flag keeps it out of the answer, so the form stands
    // alone. Unlike "stamm", "halb" has no twin entry without that flag.
    EXPECT_EQ(forms.forms("halber"), QStringList{"halber"});
    EXPECT_TRUE(forms.stemsOf("halb").isEmpty());
    EXPECT_TRUE(forms.forms("halb").isEmpty());
}

TEST(WordForms, IrregularFormsJoinTheirBase)
{
    Files files;
    Language l = read(files, "N");
    QString error;
    // Each line holds a form, then its base. "went" has two bases here and reaches both, while
    // "go" does not reach "wend" through their shared form.
    ASSERT_TRUE(readFormLists({files.write("verb.exc", "went go\nwent wend\nbroke_down break_down\nx1 y\n")},
                              &l, &error));
    // Only the side before "::" supplies words here. Bars separate groups of forms, and semicolons
    // pair words by position: "abgerissen" is second in its group, so it belongs to "abreißen",
    // the second headword.
    ASSERT_TRUE(readDing(
        files.write("de-en",
                    "# comment\n"
                    "gehen {vi} | gehend | gegangen | er/sie geht | ich/er/sie ging | Gehen wir! | "
                    "Alle gehen :: to go\n"
                    "etw. abbrechen; abreißen {vt} | abbrechend; abreißend | abgebrochen; abgerissen | "
                    "er/sie bricht ab :: to break off\n"
                    "Haus {n} | Häuser {pl} :: house | houses\n"
                    "Hand {f} | linke Hand :: hand\n"),
        &l, &error));
    const Forms forms(l);
    EXPECT_EQ(forms.forms("went"), (QStringList{"go", "went", "wend"}));
    EXPECT_EQ(forms.forms("go"), (QStringList{"go", "went"}));
    EXPECT_EQ(forms.forms("gingen"), QStringList{}); // "ging" is no stem of this dictionary
    EXPECT_EQ(forms.forms("ging").first(), "gehen"); // a base of the Ding dictionary's forms
    for (const char *w : {"gehend", "gegangen", "geht", "ging"})
        EXPECT_TRUE(forms.forms("gehen").contains(QString::fromLatin1(w))) << w;
    EXPECT_FALSE(forms.forms("gehen").contains("wir"));
    EXPECT_EQ(forms.forms("abgerissen").first(), QString::fromUtf8("abreißen")); // each form to its own word
    EXPECT_EQ(forms.forms("abgebrochen").first(), "abbrechen");
    EXPECT_EQ(forms.forms(QString::fromUtf8("häuser")), (QStringList{"haus", QString::fromUtf8("häuser")}));
    EXPECT_TRUE(forms.forms("linke").isEmpty());
    EXPECT_TRUE(forms.forms("broke_down").isEmpty());
    EXPECT_TRUE(forms.forms("x1").isEmpty());
}

TEST(WordForms, PackedFilesAreReadWholeOrNotAtAll)
{
    Files files;
    Language l = read(files, "N");
    // Adds an irregular link, so that the round trip covers links as well as stems and rules.
    l.links.append(Link{"went", "go"});
    const QByteArray packed = pack(l);
    Language back;
    ASSERT_TRUE(unpack(packed, &back));
    // Packing the result again must give identical bytes, which compares everything the format
    // stores without comparing fields one by one.
    EXPECT_EQ(pack(back), packed);
    EXPECT_EQ(Forms(back).forms("cities"), Forms(l).forms("cities"));

    // Every cut, a byte more, and a count far beyond the data are refused.
    for (int n = 0; n < packed.size(); ++n)
        EXPECT_FALSE(unpack(packed.left(n), &back)) << n;
    EXPECT_FALSE(unpack(packed + 'x', &back));
    QByteArray huge = packed;
    // The offset just past the header line. The edits go into a copy, so the intact bytes remain
    // for the next check.
    const int magic = packed.indexOf('\n') + 1;
    huge[magic + 4] = char(0xFF);
    huge[magic + 7] = char(0x7F);
    EXPECT_FALSE(unpack(huge, &back));
    // The body is unchanged, so the header line alone must cause the refusal.
    EXPECT_FALSE(unpack(QByteArray("TRXWORDFORMS0\n") + packed.mid(magic), &back));

    QString error;
    EXPECT_FALSE(readHunspell(files.write("bad.aff", "SET ISO8859-1\n"), files.write("e.dic", "0\n"), {},
                              &back, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(
        readHunspell(files.write("long.aff", "FLAG long\n"), files.write("e.dic", "0\n"), {}, &back, &error));
    EXPECT_FALSE(
        readHunspell(QStringLiteral("/nonexistent.aff"), files.write("e.dic", "0\n"), {}, &back, &error));
}
