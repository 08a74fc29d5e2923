// Heavy-file lists: order and lookup, the byte form against payloads made by our
// fixture script, the settings keys by form version, and the changed-payload handler.
#include "core/heavyfiles.h"
#include "core/settingsfiles.h"
#include "tests/common/testutil.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath("file", path);
    return loc;
}

HeavyFiles fromBytes(const QByteArray &bytes, qint32 *command = nullptr)
{
    HeavyFiles files;
    QDataStream in(bytes);
    files.read(in);
    if (command) {
        *command = 0;
        in >> *command;
    }
    return files;
}

QByteArray toBytes(const HeavyFiles &files)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    files.write(out);
    return bytes;
}

// A copy of a committed fixture that the test may change.
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(testutil::fixture("index/" + name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Installs a lookup that knows one index, and removes it again.
struct OneIndexLookup
{
    OneIndexLookup(const cmnt::IndexId &known, const QString &path)
    {
        HeavyFiles::setIndexLookup(
            [known, path](const cmnt::IndexId &id) { return id == known ? path : QString(); });
    }
    ~OneIndexLookup() { HeavyFiles::setIndexLookup(HeavyFiles::IndexLookup()); }
};

} // namespace

TEST(HeavyFiles, AddKeepsTheListSortedAndIgnoresRepeats)
{
    HeavyFiles files;
    EXPECT_EQ(files.timeLimit(), 2);
    EXPECT_EQ(files.defaultState(), 2);
    EXPECT_TRUE(files.askUser());

    const char *paths[] = {"/m/z.iso", "/a/b.pdf", "/m/a.avi", "/a", "/m/y/x.zip"};
    int state = 1;
    for (const char *p : paths) {
        HeavyFile *item = files.add(fileLoc(p), state);
        ASSERT_NE(item, nullptr) << p;
        EXPECT_EQ(item->loadedState, state);
        state = 3 - state;
    }
    // Listed already: nothing changes, even with another state.
    EXPECT_EQ(files.add(fileLoc("/a/b.pdf"), 1), nullptr);

    ASSERT_EQ(files.count(), 5);
    for (int i = 1; i < files.count(); ++i)
        EXPECT_LT(files.at(i - 1).location.key(), files.at(i).location.key());
    state = 1;
    for (const char *p : paths) {
        EXPECT_EQ(files.stateOf(fileLoc(p)), state) << p;
        state = 3 - state;
    }
    EXPECT_EQ(files.stateOf(fileLoc("/a/c.pdf")), 0);
    EXPECT_EQ(files.countInStates({2}), 2);
    EXPECT_EQ(files.countInStates({1, 2}), 5);

    files.removeAt(5);
    files.removeAt(-1);
    EXPECT_EQ(files.count(), 5);
    files.removeAt(0);
    EXPECT_EQ(files.count(), 4);
    EXPECT_EQ(files.stateOf(fileLoc("/a")), 0);
}

TEST(HeavyFiles, ByteFormRoundTrip)
{
    HeavyFiles files;
    files.add(fileLoc("/home/u/disk.iso"), 2);
    files.add(fileLoc("/home/u/big.pdf"), 1);
    files.setTimeLimit(15);
    files.setDefaultState(1);
    files.setAskUser(false);

    HeavyFiles back = fromBytes(toBytes(files));
    ASSERT_EQ(back.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.at(i).location, files.at(i).location);
        EXPECT_EQ(back.at(i).state, files.at(i).state);
        EXPECT_EQ(back.at(i).loadedState, files.at(i).state);
    }
    EXPECT_EQ(back.timeLimit(), 15);
    EXPECT_EQ(back.defaultState(), 1);
    EXPECT_FALSE(back.askUser());

    // The same through a variant, as settings files and queued signals carry it.
    const QVariant v = QVariant::fromValue(files);
    EXPECT_STREQ(v.typeName(), "HeavyFiles");
    EXPECT_EQ(toBytes(v.value<HeavyFiles>()), toBytes(files));
}

TEST(HeavyFiles, PayloadFixturesDecode)
{
    struct Case
    {
        const char *file;
        qint32 command;
    } cases[] = {{"heavy-changed-keep.bin", -1}, {"heavy-changed-clear.bin", 19}};
    for (const Case &c : cases) {
        const QByteArray bytes = testutil::readFile(testutil::fixture(QString("index/") + c.file));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        qint32 command = 0;
        const HeavyFiles files = fromBytes(bytes, &command);
        EXPECT_EQ(command, c.command) << c.file;
        ASSERT_EQ(files.count(), 2) << c.file;
        EXPECT_EQ(files.at(0).location, fileLoc("/home/u/Docs/big.pdf"));
        EXPECT_EQ(files.at(0).state, 1);
        EXPECT_EQ(files.at(1).location, fileLoc("/home/u/Docs/never-listed.bin"));
        EXPECT_EQ(files.at(1).state, 2);
        EXPECT_EQ(files.at(1).loadedState, 2);
        EXPECT_EQ(files.timeLimit(), 9);
        EXPECT_EQ(files.defaultState(), 1);
        EXPECT_FALSE(files.askUser());
        // Written again, the list gives the same bytes, less the command.
        EXPECT_EQ(toBytes(files), bytes.left(bytes.size() - 4)) << c.file;
    }
}

TEST(HeavyFiles, DamagedByteFormsFailSoftly)
{
    HeavyFiles two;
    two.add(fileLoc("/a/1.bin"), 1);
    two.add(fileLoc("/a/2.bin"), 2);
    two.setTimeLimit(7);
    const QByteArray whole = toBytes(two);
    // Header of 5 bytes, two items of equal size, three 16-bit settings.
    const int firstItemEnd = 5 + (whole.size() - 11) / 2;

    // Every cut gives the whole items before it and 0 for missing settings.
    for (int cut = 1; cut < whole.size(); ++cut) {
        const HeavyFiles part = fromBytes(whole.left(cut));
        const int expected = cut >= whole.size() - 6 ? 2 : (cut >= firstItemEnd ? 1 : 0);
        EXPECT_EQ(part.count(), expected) << "cut at " << cut;
        for (int i = 0; i < part.count(); ++i)
            EXPECT_NE(part.at(i).state, 0) << "cut at " << cut;
        if (cut < whole.size() - 4) {
            EXPECT_EQ(part.defaultState(), 0) << "cut at " << cut;
        }
    }

    // An empty stream changes nothing; a negative or huge count reads no phantom items.
    HeavyFiles untouched = fromBytes(QByteArray());
    EXPECT_EQ(untouched.timeLimit(), 2);
    for (qint32 count : {-1, 0x7fffffff}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint8(0) << count << qint16(3) << qint16(1) << qint16(0);
        const HeavyFiles files = fromBytes(bytes);
        EXPECT_EQ(files.count(), 0) << count;
    }
}

TEST(HeavyFiles, SettingsKeysFollowTheFormVersion)
{
    QTemporaryDir dir;
    // Version 0 reads the old key; version 1 holding only the old key reads nothing.
    HeavyFiles v0;
    v0.loadForIndex(copyFixture(dir, "legacy-v0.dat"));
    ASSERT_EQ(v0.count(), 2);
    EXPECT_EQ(v0.stateOf(fileLoc("/home/u/Docs/big.pdf")), 2);
    EXPECT_EQ(v0.stateOf(fileLoc("/home/u/Docs/disk.iso")), 1);
    EXPECT_EQ(v0.timeLimit(), 7);
    EXPECT_EQ(v0.defaultState(), 1);
    EXPECT_FALSE(v0.askUser());

    HeavyFiles v1;
    v1.loadForIndex(copyFixture(dir, "legacy-v1.dat"));
    EXPECT_EQ(v1.count(), 0);
    EXPECT_EQ(v1.timeLimit(), 2);

    // Saving writes the current key, which wins from then on, whatever the version.
    const QString path = dir.filePath("legacy-v0.dat");
    HeavyFiles saved;
    saved.add(fileLoc("/x"), 1);
    saved.saveForIndex(path);
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_TRUE(raw.contains("HEAVY_FILES/list1"));
    EXPECT_EQ(raw.value("INDEX_VERSION/version").toInt(), 0);
    HeavyFiles again;
    again.loadForIndex(path);
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(again.stateOf(fileLoc("/x")), 1);

    // A value of the wrong type reads as the defaults.
    raw.setValue("HEAVY_FILES/list1", "text");
    raw.sync();
    HeavyFiles wrong;
    wrong.add(fileLoc("/y"), 2);
    wrong.setTimeLimit(30);
    wrong.loadForIndex(path);
    EXPECT_EQ(wrong.count(), 0);
    EXPECT_EQ(wrong.timeLimit(), 2);
}

TEST(HeavyFiles, ChangedPayloadUpdatesOnlyListedFiles)
{
    struct Case
    {
        const char *name;
        QByteArray payload;
        int bigPdf; // state of the listed "big.pdf" afterwards; -1 when gone
        int timeLimit;
    } cases[] = {
        {"keep", testutil::readFile(testutil::fixture("index/heavy-changed-keep.bin")), 1, 9},
        {"clear", testutil::readFile(testutil::fixture("index/heavy-changed-clear.bin")), -1, 9},
        // Nothing sent: the settings and states come from the index's file.
        {"empty", QByteArray(), 2, 7},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, "legacy-v0.dat");
        const cmnt::IndexId id = cmnt::IndexId::create();
        OneIndexLookup lookup(id, path);

        HeavyFiles mine;
        mine.loadForIndex(path);
        // An edit the file does not know yet; the empty payload puts the stored state back.
        mine.add(fileLoc("/home/u/Docs/late.mkv"), 1);
        ASSERT_EQ(mine.stateOf(fileLoc("/home/u/Docs/big.pdf")), 2);

        // Unknown index: ignored, nothing saved.
        mine.changed(cmnt::IndexId::create(), c.payload);
        EXPECT_EQ(mine.count(), 3) << c.name;

        mine.changed(id, c.payload);
        const int big = mine.stateOf(fileLoc("/home/u/Docs/big.pdf"));
        EXPECT_EQ(big, c.bigPdf < 0 ? 0 : c.bigPdf) << c.name;
        // The payload's unknown location is never added.
        EXPECT_EQ(mine.stateOf(fileLoc("/home/u/Docs/never-listed.bin")), 0) << c.name;
        EXPECT_EQ(mine.count(), c.bigPdf < 0 ? 0 : 3) << c.name;
        EXPECT_EQ(mine.timeLimit(), c.timeLimit) << c.name;
        if (c.bigPdf >= 0) {
            EXPECT_EQ(mine.stateOf(fileLoc("/home/u/Docs/late.mkv")), 1) << c.name;
            // Loaded states stay, so the dialog still sees what the user changed.
            for (int i = 0; i < mine.count(); ++i) {
                if (mine.at(i).location == fileLoc("/home/u/Docs/big.pdf")) {
                    EXPECT_EQ(mine.at(i).loadedState, 2) << c.name;
                }
            }
        }

        // The result is what the file holds now.
        HeavyFiles stored;
        stored.loadForIndex(path);
        EXPECT_EQ(toBytes(stored), toBytes(mine)) << c.name;
    }
}

TEST(HeavyFiles, SaveForIndexIdNeedsAnIndexOfThePool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dat");
    const cmnt::IndexId id = cmnt::IndexId::create();
    HeavyFiles files;
    files.add(fileLoc("/z"), 2);
    EXPECT_FALSE(files.saveForIndexId(id));
    OneIndexLookup lookup(id, path);
    EXPECT_FALSE(files.saveForIndexId(cmnt::IndexId::create()));
    EXPECT_TRUE(files.saveForIndexId(id));
    HeavyFiles back;
    back.loadForIndex(path);
    EXPECT_EQ(back.stateOf(fileLoc("/z")), 2);
}

// One list used at once by the pipe thread, the control thread and the walk; run under
// ThreadSanitizer to see the guard hold.
TEST(HeavyFiles, ConcurrentUseIsGuarded)
{
    HeavyFiles files;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&files, t] {
            for (int i = 0; i < 200; ++i) {
                const vfs::VFSLoc loc = fileLoc(QString("/t%1/f%2").arg(t).arg(i));
                files.add(loc, 1 + i % 2);
                files.stateOf(loc);
                HeavyFiles copy = files;
                copy.countInStates({2});
                if (i % 50 == 0)
                    toBytes(files);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(files.count(), 800);
    EXPECT_EQ(files.countInStates({2}), 400);
}
