// Outlook data files walked through the plug-in and the data-file library built with the
// project: every sample file into an index, and a file replaced while a provider watches.

#include "indexing/lucenemodule.h"
#include "mail/outlook/mapiprovider.h"
#include "mail/outlook/outlookmodel.h"
#include "mail/registermail.h"
#include "tests/common/pstfixtures.h"
#include "tests/indexing/support/walkindex.h"
#include "tests/mail/outlookfixture.h"
#include "tests/mail/storewalk.h"
#include "vfs/vfsregistry.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace outlookfix;

namespace {

// Drives the built MAPI library through the Outlook plug-in and checks what comes out: indexed
// text, re-read stores, and counts of reads, rounds and sessions. Each test writes the store list
// into the settings before it creates providers. Three of them also load the same library with
// QLibrary to call its counters; a path loaded twice in a process is one module, so these counters
// see the provider's own work. File and setting changes are picked up by rounds in the library,
// not by calls from here, so the tests poll with a deadline and then compare.
const QString ModulePath = QStringLiteral(TRX_BINARY_DIR "/bin/libtrovarexmapi.so");

class OutlookFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PST_FIXTURES();
        // Must be in place before a test creates a provider, so that the plug-in loads the same
        // module whose counters the tests resolve.
        setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), ModulePath);
    }
    void TearDown() override
    {
        // Settings outlive the fixture object, so both are overwritten with an invalid QVariant;
        // otherwise the next test would begin with this one's stores.
        setUserSetting(QStringLiteral("OUTLOOK/mapi_library"), QVariant());
        setUserSetting(QStringLiteral("OUTLOOK/stores"), QVariant());
    }
    static QString sample(const char *name) { return pstFixturesDir() + QLatin1Char('/') + QLatin1String(name); }
};

// Subjects of every item below a folder, read through the mail model.
void collectSubjects(MailFolderInterface *folder, QStringList &out, int depth = 0)
{
    // The starting folder has depth 0, so folders down to depth 10 are read and a call with depth
    // 11 returns. This also ends the recursion if a folder tree leads back into itself.
    if (depth > 10)
        return;
    // True starts the enumeration over and false continues it. The recursion runs on the
    // sub-folder while this folder keeps its place, and the sub-folder is released only after its
    // whole subtree is read. The starting folder is not released here; it stays with the caller.
    for (MailFolderInterface *sub = folder->nextSubFolder(true); sub; sub = folder->nextSubFolder(false)) {
        collectSubjects(sub, out, depth + 1);
        sub->release();
    }
    for (MailItemInterface *item = folder->nextItem(true); item; item = folder->nextItem(false)) {
        const char *name = nullptr;
        const char *value = nullptr;
        // The pointers are refilled by each call, so the value is turned into a QString before the
        // next property is asked for. Nothing in the result points into the item once it is
        // released.
        for (bool more = item->nextProperty(true, &name, &value); more; more = item->nextProperty(false, &name, &value))
            if (qstrcmp(name, "Subject") == 0)
                out << QString::fromUtf8(value);
        item->release();
    }
}

} // namespace

TEST_F(OutlookFiles, EverySampleFileIsWalkedIntoAnIndex)
{
    setUserSetting(QStringLiteral("OUTLOOK/stores"),
               QStringList{sample("pstsdk_sample2_ansi.pst"), sample("aspose_Outlook_part2_unicode.pst"),
                           sample("aspose_MapiNoteToPST_out.pst")});
    QLibrary module(ModulePath);
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    auto liveBuffers = reinterpret_cast<MAPILIVEBUFFERS>(module.resolve("MAPILiveBuffers"));
    ASSERT_TRUE(liveBuffers);

    QTemporaryDir tmp;
    registerMailPlugins();
    // Drops a registry instance that may be left from before the registration, so that the walk
    // does not run on an older set of plug-ins.
    VFSPluginRegistry::destroyInstance();
    {
        walktest::FolderIndexer indexer(tmp.path() + "/pst.index");
        // Folders whose tables libpff cannot read fail alone: the walk completes.
        ASSERT_GE(indexer.indexLocations({vfs::VFSLoc(QStringLiteral("outlook"), QString())}), 0);
        // Asked while the indexer is still alive: the walk itself must have returned its buffers,
        // without help from the teardown below.
        EXPECT_EQ(liveBuffers(), 0) << "the library's buffers all came back";

        // The ANSI file: its 8-bit texts, its mail's subject without the prefix marker.
        const QStringList puppy = indexer.search(QStringLiteral("puppy"));
        ASSERT_EQ(puppy.size(), 1) << puppy.join('\n').toStdString();
        EXPECT_EQ(indexer.storedField(puppy[0], "Subject"), "Here is a sample message");
        EXPECT_EQ(indexer.storedField(puppy[0], "mimetype"), "outlook/message");
        EXPECT_TRUE(indexer.storedField(puppy[0], "From").startsWith("Terry Mahaffey"));

        // The Unicode file: mail with its attachments' words, the appointment, the contact.
        const QStringList multiple = indexer.search(QStringLiteral("multiple"));
        ASSERT_FALSE(multiple.isEmpty());
        bool mailFound = false;
        // A word may hit several documents, and the order of the hits is not relied on: one with
        // the right subject is enough.
        for (const QString &loc : multiple)
            mailFound = mailFound || indexer.storedField(loc, "Subject") == "Multiple attachments";
        EXPECT_TRUE(mailFound) << multiple.join('\n').toStdString();
        bool attachmentFound = false;
        for (const QString &loc : indexer.search(QStringLiteral("hello")))
            attachmentFound = attachmentFound || indexer.storedField(loc, "Name") == "text file.txt";
        EXPECT_TRUE(attachmentFound) << "the text attachment's words";
        const QStringList weekly = indexer.search(QStringLiteral("weekly"));
        ASSERT_FALSE(weekly.isEmpty());
        EXPECT_EQ(indexer.storedField(weekly[0], "Subject"), "Weekly meeting");
        const QStringList aspose = indexer.search(QStringLiteral("aspose"));
        ASSERT_FALSE(aspose.isEmpty()) << "the contact's company";
        bool contact = false;
        // The three fields are tested together on one document, so values scattered over different
        // hits do not count as the contact.
        for (const QString &loc : aspose)
            contact = contact || (indexer.storedField(loc, "outlook:Company") == "Aspose" &&
                                  indexer.storedField(loc, "outlook:Title") == "Developer" &&
                                  indexer.storedField(loc, "outlook:Business telephone") == "1110001234");
        EXPECT_TRUE(contact) << aspose.join('\n').toStdString();

        // The sticky notes.
        int notes = 0;
        // Hits with another subject add nothing, so the sum counts just the notes of this name,
        // which share one subject and must still be three separate documents.
        for (const QString &loc : indexer.search(QStringLiteral("blue")))
            notes += indexer.storedField(loc, "Subject") == "Blue color note" ? 1 : 0;
        EXPECT_EQ(notes, 3);
    }
    // The registry goes before its factories are replaced by null, and the indexer above has
    // already left its scope. The last buffer count therefore also covers what was held until
    // teardown.
    VFSPluginRegistry::destroyInstance();
    for (const char *id : {"outlookExpress", "WindowsMail", "Thunderbird", "outlook"})
        registerPluginFactory(id, nullptr);
    EXPECT_EQ(liveBuffers(), 0);
}

TEST_F(OutlookFiles, AReplacedFileIsReadAgain)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/mail.pst";
    // A private copy, because the file at this path is replaced below and the shared sample must
    // stay as it is.
    ASSERT_TRUE(QFile::copy(sample("pstsdk_sample2_ansi.pst"), path));
    setUserSetting(QStringLiteral("OUTLOOK/stores"), QStringList{path});

    // A registry of its own with one factory, so the provider found for the scheme can be cast to
    // MAPIProvider without a check.
    VFSPluginRegistry registry({createOutlookPlugin});
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    auto *provider = static_cast<MAPIProvider *>(set->providerForScheme("outlook"));
    ASSERT_NE(provider, nullptr);
    QStringList subjects;
    collectSubjects(provider->rootFolder(), subjects);
    EXPECT_EQ(subjects, QStringList{"Here is a sample message"});

    // Another file takes the same path, as a copy moved into place does.
    ASSERT_TRUE(QFile::copy(sample("aspose_MapiNoteToPST_out.pst"), tmp.path() + "/new.pst"));
    // The plain rename replaces an existing target, which QFile::rename refuses to do. Both names
    // lie in one directory, so the path switches from the old file to the new one in a single
    // step.
    ASSERT_EQ(::rename(QFile::encodeName(tmp.path() + "/new.pst").constData(), QFile::encodeName(path).constData()),
              0);
    QElapsedTimer timer;
    timer.start();
    // The loop ends at the first sight of one note or after 15 seconds. The exact comparison that
    // follows then proves that all three notes are there and the old message is gone.
    do {
        QThread::msleep(100);
        subjects.clear();
        collectSubjects(provider->rootFolder(), subjects);
    } while (!subjects.contains(QStringLiteral("Blue color note")) && timer.elapsed() < 15000);
    EXPECT_EQ(subjects, (QStringList{"Blue color note", "Blue color note", "Blue color note"}));

    // A store taken out of the setting goes from the root.
    setUserSetting(QStringLiteral("OUTLOOK/stores"), QStringList());
    timer.restart();
    do {
        QThread::msleep(100);
        subjects.clear();
        collectSubjects(provider->rootFolder(), subjects);
    } while (!subjects.isEmpty() && timer.elapsed() < 15000);
    EXPECT_TRUE(subjects.isEmpty());
}

// A file that is no data file is read once per change, not on every round while it
// stays broken.
TEST_F(OutlookFiles, ABrokenFileIsReadAgainOnlyWhenItChanges)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/broken.pst";
    // Replaced whole, so that a round never sees it half-written.
    auto write = [&](const QByteArray &bytes) {
        QSaveFile f(path);
        // A failed assertion leaves just this lambda: the failure is recorded, but the test body
        // goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.commit());
    };
    // The later version has another size as well as other bytes (4096 against 8192), so the change
    // shows even if both writes fall within one tick of the file time.
    write(QByteArray(4096, 'x'));
    setUserSetting(QStringLiteral("OUTLOOK/stores"), QStringList{path});
    QLibrary module(ModulePath);
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    auto watchRounds = reinterpret_cast<long (*)()>(module.resolve("MAPIWatchRounds"));
    auto storeReads = reinterpret_cast<long (*)()>(module.resolve("MAPIStoreReads"));
    ASSERT_TRUE(watchRounds && storeReads);

    VFSPluginRegistry registry({createOutlookPlugin});
    VFSProviders *set = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
    ASSERT_NE(set->providerForScheme("outlook"), nullptr);
    auto waitRounds = [&](long count) {
        // A round may be under way when the count is taken, so callers ask for at least two to
        // have a whole one after the call. On a timeout the final comparison gives false instead
        // of hanging.
        const long start = watchRounds();
        QElapsedTimer wait;
        wait.start();
        while (watchRounds() < start + count && wait.elapsed() < 20000)
            QThread::msleep(50);
        return watchRounds() >= start + count;
    };
    // Lets the reads caused by opening settle before the baseline is taken.
    ASSERT_TRUE(waitRounds(2));
    const long afterOpen = storeReads();
    write(QByteArray(8192, 'y'));
    // Four rounds leave time for repeated reads to show: a difference of 0 would mean a missed
    // change, and one near 4 a read on every round.
    ASSERT_TRUE(waitRounds(4));
    EXPECT_EQ(storeReads() - afterOpen, 1) << "the changed file is read once";
}

TEST_F(OutlookFiles, ProviderSetsShareOneSessionAndWalkAtOnce)
{
    setUserSetting(QStringLiteral("OUTLOOK/stores"),
                   QStringList{sample("pstsdk_sample2_ansi.pst"), sample("aspose_MapiNoteToPST_out.pst")});
    QLibrary module(ModulePath);
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    auto liveSessions = reinterpret_cast<long (*)()>(module.resolve("MAPILiveSessions"));
    auto watchRounds = reinterpret_cast<long (*)()>(module.resolve("MAPIWatchRounds"));
    ASSERT_TRUE(liveSessions && watchRounds);
    const QStringList expected{"Here is a sample message", "Blue color note", "Blue color note", "Blue color note"};
    {
        VFSPluginRegistry registry({createOutlookPlugin});
        VFSProviders *first = registry.createProviders(VFS_TASK_FOREGROUND, nullptr);
        VFSProviders *second = registry.createProviders(VFS_TASK_BACKGROUND, nullptr);
        auto *a = static_cast<MAPIProvider *>(first->providerForScheme("outlook"));
        auto *b = static_cast<MAPIProvider *>(second->providerForScheme("outlook"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(liveSessions(), 1) << "the files are read and watched once per process";

        // Both sets read the same files at once: one libpff handle per file, under a lock.
        QStringList seenA, seenB;
        // Each thread has its own provider and its own list, so the test shares nothing between
        // them; what they contend for lies below the providers. Clearing at the start of each pass
        // leaves the last walk for comparison.
        std::thread ta([&] {
            for (int i = 0; i < 5; ++i) {
                seenA.clear();
                collectSubjects(a->rootFolder(), seenA);
            }
        });
        std::thread tb([&] {
            for (int i = 0; i < 5; ++i) {
                seenB.clear();
                collectSubjects(b->rootFolder(), seenB);
            }
        });
        ta.join();
        tb.join();
        // Sorted on both sides, so the order in which stores are listed does not matter.
        seenA.sort();
        seenB.sort();
        QStringList want = expected;
        want.sort();
        EXPECT_EQ(seenA, want);
        EXPECT_EQ(seenB, want);

        // The files and the setting are looked at about once a second, not more often.
        QElapsedTimer timer;
        // Started before the first count and read after the last, so the measured time covers the
        // counted rounds. Two rounds just over a second apart give 1100 / 1000 + 1 = 2, which
        // passes; three in that time would fail.
        timer.start();
        const long before = watchRounds();
        QElapsedTimer wait;
        wait.start();
        while (watchRounds() < before + 2 && wait.elapsed() < 15000)
            QThread::msleep(50);
        const long rounds = watchRounds() - before;
        EXPECT_GE(rounds, 2);
        EXPECT_LE(rounds, timer.elapsed() / 1000 + 1) << "rounds in " << timer.elapsed() << " ms";
    }
    // The registry and both sets ended with the scope above.
    EXPECT_EQ(liveSessions(), 0) << "the last provider let the session go";
}
