/*
 * Checks how FileFilterMask accepts or refuses a file name, and how a filter is identified, loaded
 * from settings and carried in a QVariant. The setters turn mask text into lower-case lists and
 * work out the all-files flag; matches() then consults the flag and the lists. A match may also
 * reorder a list, so the mask text read back afterwards can differ from the text set, and one
 * filter shared by several threads must stay correct while that happens.
 */
#include "core/filefiltermask.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

TEST(FileFilterMask, MaskTable)
{
    // A name passes when an include mask or the all-files flag accepts it and no exclude mask hits
    // it, whatever the case of its letters. With "*.TXT,*.doc" and "~*", "b.doc" passes, but
    // "~a.doc" is refused although "*.doc" fits it.
    struct Case
    {
        const char *include;
        const char *exclude;
        const char *name;
        bool expected;
    } cases[] = {
        {"*.TXT,*.doc", "", "readme.txt", true},
        {"*.TXT,*.doc", "", "A.DOC", true},
        {"*.TXT,*.doc", "", "a.docx", false},
        {"*.TXT,*.doc", "~*", "~a.doc", false},
        {"*.TXT,*.doc", "~*", "b.doc", true},
        {"*", "", "anything at all", true},
        {"*.*", "", "no-dot", true}, // the all-files flag, not the mask, decides
        {"*", "*.tmp", "x.TMP", false},
        {"*.txt, *.doc", "", "a.doc", false}, // the blank stays part of the mask
        {"*.txt, *.doc", "", "a. .doc", false},
        {"*.txt, *.doc", "", " a.doc", true}, // a name with the blank
        {"*.txt, *.doc", "", "a.txt", true},
        {"report?.pdf", "", "report1.pdf", true},
        {"report?.pdf", "", "report12.pdf", false},
        {"[ab]*.log", "", "b1.log", true},
        {"[!ab]*.log", "", "b1.log", false},
        {"[!ab]*.log", "", "c1.log", true},
        {"a+b(1).txt", "", "a+b(1).txt", true}, // regular-expression characters are literal
        {"[x.txt", "", "[x.txt", true},         // an unclosed bracket is literal
        {"[z-a].txt", "", "[z-a].txt", true},   // so are the brackets of a backward range
        {"[z-a].txt", "", "z.txt", false},
        // A character outside the Basic Multilingual Plane is one literal character.
        {"\xF0\x9F\x98\x80*.txt", "", "\xF0\x9F\x98\x80 plan.txt", true},
        {"\xF0\x9F\x98\x80[z-a].txt", "", "\xF0\x9F\x98\x80[z-a].txt", true},
        {"*.txt", "", "dir/a.txt", true},
        {"", "", "a.txt", false}, // no masks match nothing
        // "*" before literal characters: the end of the name, nothing else.
        {"*.gz", "", "a.GZ", true},
        {"*.gz", "", "a.gz.txt", false},
        {"*.txt", "", ".txt", true},
        {"*.tar.gz", "", "x.tar.gz", true},
        {"*", "*~", "notes~", false},
        {"*", "*~", "notes", true},
        {"*", "*", "", false},
        {"*", "*\\x", "a\\x", false}, // a backslash is literal
        {"*", "*+(1)", "b+(1)", false},
        {"*", "*+(1)", "b+1", true},
        {"*.doc", "*.doc", "a.doc", false},
        {"*\xF0\x9F\x98\x80", "", "a\xF0\x9F\x98\x80", true},
        {"*\xF0\x9F\x98\x80", "", "a\xF0\x9F\x98\x81", false},
    };
    for (const auto &c : cases) {
        // A new filter for each row, so that no list order or flag carries over from the row
        // before.
        FileFilterMask f(FileFilterMask::Custom);
        f.setIncludeText(c.include);
        f.setExcludeText(c.exclude);
        EXPECT_EQ(f.matches(c.name), c.expected) << c.include << " / " << c.exclude << " : " << c.name;
    }

    // A default filter matches nothing.
    EXPECT_FALSE(FileFilterMask().matches("a.txt"));
    EXPECT_EQ(FileFilterMask().kind(), FileFilterMask::NoFilter);
}

TEST(FileFilterMask, AllFilesFlagAndLowerCase)
{
    FileFilterMask f;
    // One "*" anywhere in the list is enough to set the flag; the other masks stay in the text, in
    // lower case.
    f.setIncludeText("*.DOC,*");
    EXPECT_TRUE(f.allFiles());
    EXPECT_EQ(f.includeText(), "*.doc,*");
    f.setIncludeMasks({"*.*"});
    EXPECT_TRUE(f.allFiles());
    // The trailing blank makes "* " an ordinary mask. The flag, set by "*.*" just before, must be
    // worked out anew and cleared.
    f.setIncludeMasks({"* ", "*.txt"});
    EXPECT_FALSE(f.allFiles());
    f.setExcludeMasks({"~*.TMP"});
    EXPECT_EQ(f.excludeText(), "~*.tmp");
    // Empty parts between commas are dropped; only "*.a" remains.
    f.setIncludeText(",,*.a,,");
    EXPECT_EQ(f.includeList(), QStringList{"*.a"});
}

TEST(FileFilterMask, LaterHitsMoveToTheFront)
{
    FileFilterMask f(FileFilterMask::Custom);
    // Eight masks take positions 0 to 7. The hits below pin down that position 5 stays and
    // position 7 moves; position 6 is not tried.
    f.setIncludeText("*.a,*.b,*.c,*.d,*.e,*.f,*.g,*.h");
    EXPECT_TRUE(f.matches("x.f")); // position 5 stays
    EXPECT_EQ(f.includeText(), "*.a,*.b,*.c,*.d,*.e,*.f,*.g,*.h");
    EXPECT_TRUE(f.matches("x.H")); // position 7 moves
    EXPECT_EQ(f.includeText(), "*.h,*.a,*.b,*.c,*.d,*.e,*.f,*.g");
    // Moving "*.h" to the front pushed "*.g" from position 6 to 7, so this hit moves as well.
    EXPECT_TRUE(f.matches("x.g")); // now at position 7 too
    EXPECT_EQ(f.includeText(), "*.g,*.h,*.a,*.b,*.c,*.d,*.e,*.f");
    EXPECT_FALSE(f.matches("x.z"));

    // Excludes move the same way; the filter keeps answering correctly meanwhile.
    f.setIncludeText("*");
    f.setExcludeText("*.0,*.1,*.2,*.3,*.4,*.5,*.6,*.7");
    // The four threads use this one filter, so a late exclude hit in one thread can reorder the
    // list while another is searching it.
    const FileFilterMaskCPtr shared(new FileFilterMask(f));
    std::vector<QThread *> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.push_back(QThread::create([shared, t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                const int digit = (i + t) % 10;
                // "n.0" to "n.7" hit an exclude mask; 8 and 9 pass through "*". Thread 3 at i = 5
                // asks for (5 + 3) % 10 = 8 and expects true.
                const bool expected = digit > 7;
                if (shared->matches(QString("n.%1").arg(digit)) != expected)
                    ++wrong;
            }
        }));
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(wrong.load(), 0);
    // The final order depends on thread timing, so only the number of masks is checked.
    EXPECT_EQ(shared->excludeList().size(), 8);
}

TEST(FileFilterMask, IdentifierText)
{
    // A leading digit gives the kind and the text after it the name. "1Music" sets both; "3" sets
    // the kind and keeps the earlier name, which id() then leaves out. "9abc" ends as kind 8 with
    // its text ignored and an empty id, and "xyz", having no digit, becomes kind 0.
    struct Case
    {
        const char *id;
        int kind;
        const char *name;
        const char *idBack;
    } cases[] = {
        {"9abc", 8, "old", ""}, {"1Music", 1, "Music", "1Music"},
        {"3", 3, "old", "3"},   {"xyz", 0, "old", "0"},
        {"", 0, "old", "0"},    {"2Defaults", 2, "Defaults", "2Defaults"},
        {"7", 7, "old", "7"},   {"8", 8, "old", ""},
    };
    for (const auto &c : cases) {
        FileFilterMask f;
        // Plants the name "old", so that a row shows whether the second setId() replaced the name
        // or kept it.
        f.setId("1old");
        f.setId(c.id);
        EXPECT_EQ(f.kind(), c.kind) << c.id;
        EXPECT_EQ(f.name(), c.name) << c.id;
        EXPECT_EQ(f.id(), c.idBack) << c.id;
    }
    // The leading digit decides: 2 and 7 count as default, while 1, 8 and an empty text do not.
    EXPECT_TRUE(FileFilterMask::isDefaultId("2x"));
    EXPECT_TRUE(FileFilterMask::isDefaultId("7"));
    EXPECT_FALSE(FileFilterMask::isDefaultId("1x"));
    EXPECT_FALSE(FileFilterMask::isDefaultId("8"));
    EXPECT_FALSE(FileFilterMask::isDefaultId(""));

    FileFilterMask speed(FileFilterMask::MaximumSpeed);
    speed.setName("ignored");
    // A filter of this kind reports no name even after setName().
    EXPECT_EQ(speed.name(), "");
    EXPECT_EQ(speed.displayName(), "Maximum speed");
    EXPECT_EQ(FileFilterMask(FileFilterMask::OfficeDocuments).kindName(), "MS Office Documents");
    FileFilterMask custom(FileFilterMask::Custom);
    EXPECT_EQ(custom.displayName(), "custom");
    custom.setIncludeText("*");
    // With no name set, the display text follows the masks: it changes from "custom" once the
    // include text takes all files.
    EXPECT_EQ(custom.displayName(), "All available files");
    EXPECT_EQ(FileFilterMask().displayName(), "");
}

TEST(FileFilterMask, SettingsElementsAndBadArrays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("filters.ini");
    {
        // The inner scope closes the file, which flushes the text to disk before QSettings reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Hand-written: unquoted commas, an element without "include", a lying size.
        f.write("[FILTERS]\n"
                "filter\\1\\id=1Docs\n"
                "filter\\1\\include=*.doc,*.odt\n"
                "filter\\2\\id=3\n"
                "filter\\3\\id=0\n"
                "filter\\3\\include=*\n"
                "filter\\3\\exclude=*.tmp\n"
                "filter\\size=2000000000\n");
    }
    QSettings s(path, QSettings::IniFormat);
    const QList<FileFilterMask> filters = FileFilterMask::loadAll(s);
    // Element 2 has no "include" and is passed over, so element 3 becomes filters[1]. The claimed
    // size of 2000000000 must not add entries.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].id(), "1Docs");
    // QSettings returns an INI value with unquoted commas as a string list, so the loader has to
    // put the two masks back together.
    EXPECT_EQ(filters[0].includeText(), "*.doc,*.odt");
    EXPECT_TRUE(filters[0].excludeList().isEmpty());
    EXPECT_TRUE(filters[1].allFiles());
    EXPECT_EQ(filters[1].excludeText(), "*.tmp");

    // Loading replaces the exclude list even when the element has none.
    FileFilterMask reused = filters[1];
    // load() reads the array element that is current in the settings, so the group, the array and
    // the index must be set first. Indexes start at 0 but the keys in the file at 1: index 0 is
    // "filter\1".
    s.beginGroup("FILTERS");
    s.beginReadArray("filter");
    s.setArrayIndex(0);
    EXPECT_TRUE(reused.load(s));
    EXPECT_TRUE(reused.excludeList().isEmpty());
    s.setArrayIndex(1);
    // Index 1 is the element without "include". A failed load leaves the filter as it was, so the
    // id is still "1Docs" and not "3".
    EXPECT_FALSE(reused.load(s));
    EXPECT_EQ(reused.id(), "1Docs");
    s.endArray();
    s.endGroup();
}

TEST(FileFilterMask, RegisteredForQueuedSignals)
{
    // A queued connection copies its arguments through the metatype system, so the names used in
    // signal signatures must lead to the same type ids as the C++ types.
    EXPECT_EQ(QMetaType::type("FileFilterMask"), qMetaTypeId<FileFilterMask>());
    EXPECT_EQ(QMetaType::type("FileFilterMaskCPtr"), qMetaTypeId<FileFilterMaskCPtr>());
    FileFilterMask f;
    f.setId("1x");
    f.setIncludeText("*.a");
    const QVariant v = QVariant::fromValue(FileFilterMaskCPtr(new FileFilterMask(f)));
    EXPECT_EQ(v.value<FileFilterMaskCPtr>()->id(), "1x");
}
