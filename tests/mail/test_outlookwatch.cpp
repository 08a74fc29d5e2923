// Outlook store watching over in-memory stores: notifications sent from a thread of the
// test, as the message-store layer's own threads send them, mark folders changed and add,
// remove and rename stores, also while a walk reads the same lists.

#include "core/errorjournal.h"
#include "mail/outlook/outlookmodel.h"
#include "tests/mail/outlookfixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

using namespace outlookfix;

namespace {

class OutlookWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s0 = store(0, QStringLiteral("Personal Folders"));
        inbox = folder(0, 0x8082, QStringLiteral("Inbox"));
        sent = folder(0, 0x80A2, QStringLiteral("Sent"));
        deep = folder(0, 0x80C2, QStringLiteral("Deep"));
        inbox->folders.push_back(deep);
        s0->root->folders = {inbox, sent};
        inbox->messages.push_back(message(0, 0x200, QStringLiteral("IPM.Note")));
        session->addStore(s0, false);
    }

    void open()
    {
        list = std::make_unique<MAPIStoreList>(&functions, session.get());
        root = std::make_unique<OutlookMAPIFolder>(list.get());
    }

    // Runs f on a thread of its own and waits for it.
    static void fromAnotherThread(const std::function<void()> &f)
    {
        std::thread t(f);
        t.join();
    }

    // "store/folder/.../item" paths of everything the root shows now.
    QStringList walk()
    {
        QStringList out;
        walkFolder(root.get(), QString(), out, 0);
        return out;
    }
    static void walkFolder(MailFolderInterface *f, const QString &prefix, QStringList &out, int depth)
    {
        if (depth > 8)
            return;
        for (MailFolderInterface *sub = f->nextSubFolder(true); sub; sub = f->nextSubFolder(false)) {
            const QString path = prefix + QString::fromUtf8(sub->displayName());
            out << path;
            walkFolder(sub, path + QLatin1Char('/'), out, depth + 1);
            sub->release();
        }
        for (MailItemInterface *item = f->nextItem(true); item; item = f->nextItem(false)) {
            const char *name = nullptr;
            const char *value = nullptr;
            item->nextProperty(true, &name, &value);
            out << prefix + QStringLiteral("#") + QString::fromUtf8(item->identifier()).mid(40, 4);
            item->release();
        }
    }

    MAPIFunctions functions = localFunctions();
    outlookfix::Session session;
    std::shared_ptr<StoreData> s0;
    std::shared_ptr<FolderData> inbox, sent, deep;
    std::unique_ptr<MAPIStoreList> list;
    std::unique_ptr<OutlookMAPIFolder> root;
};

} // namespace

TEST_F(OutlookWatch, ObjectNotificationsMarkTheirFolders)
{
    open();
    const QStringList before = walk();
    EXPECT_EQ(before, (QStringList{"Personal Folders", "Personal Folders/Inbox", "Personal Folders/Inbox/Deep",
                                   "Personal Folders/Inbox/#0002", "Personal Folders/Sent"}));

    // A new message in the inbox: not seen until its folder is marked.
    session->changeStore(s0, [&](StoreData &) { inbox->messages.push_back(message(0, 0x201, "IPM.Note")); });
    EXPECT_EQ(walk(), before);
    fromAnotherThread([&] { session->notifyObject(s0, fnevObjectCreated, inbox->entryId); });
    EXPECT_TRUE(walk().contains("Personal Folders/Inbox/#0102"));

    // A modification alone marks nothing.
    session->changeStore(s0, [&](StoreData &) { sent->messages.push_back(message(0, 0x202, "IPM.Note")); });
    fromAnotherThread([&] { session->notifyObject(s0, fnevObjectModified, sent->entryId); });
    EXPECT_FALSE(walk().contains("Personal Folders/Sent/#0202"));

    // A move marks both the new and the old parent.
    session->changeStore(s0, [&](StoreData &) {
        deep->messages.push_back(inbox->messages.front());
        inbox->messages.erase(inbox->messages.begin());
    });
    fromAnotherThread([&] { session->notifyObject(s0, fnevObjectMoved, deep->entryId, sent->entryId); });
    QStringList now = walk();
    EXPECT_TRUE(now.contains("Personal Folders/Sent/#0202")) << now.join(", ").toStdString();
    EXPECT_TRUE(now.contains("Personal Folders/Inbox/Deep/#0002"));
    EXPECT_TRUE(now.contains("Personal Folders/Inbox/#0002")) << "the inbox was not marked";

    // The store's root folder itself is not searched: its parent mark finds nothing.
    session->changeStore(s0, [&](StoreData &) { s0->root->folders.push_back(folder(0, 0x80E2, "Later")); });
    fromAnotherThread([&] { session->notifyObject(s0, fnevObjectCreated, s0->root->entryId); });
    EXPECT_FALSE(walk().contains("Personal Folders/Later"));
    fromAnotherThread([&] { session->notifyObject(s0, fnevObjectDeleted, inbox->entryId); });
    now = walk();
    EXPECT_FALSE(now.contains("Personal Folders/Inbox/#0002")) << "deleted and read again";
}

TEST_F(OutlookWatch, StoresAddedRenamedAndRemoved)
{
    open();
    auto s1 = store(1, QStringLiteral("Archive"));
    s1->root->folders.push_back(folder(1, 0x8082, QStringLiteral("2019")));
    fromAnotherThread([&] { session->addStore(s1); });
    EXPECT_EQ(walk().filter(QStringLiteral("Archive")), (QStringList{"Archive", "Archive/2019"}));

    // Renamed: the new display name, the same identifier.
    root->nextSubFolder(true)->release();
    MailFolderInterface *archive = root->nextSubFolder(false);
    ASSERT_TRUE(archive);
    const QByteArray id = archive->identifier();
    fromAnotherThread([&] { session->renameStore(s1->instanceKey, QStringLiteral("Old mail")); });
    EXPECT_STREQ(archive->displayName(), "Old mail");
    EXPECT_EQ(QByteArray(archive->identifier()), id);

    // Removed: gone from the root at once; a folder object still held keeps working.
    MailFolderInterface *year = archive->nextSubFolder(true);
    ASSERT_TRUE(year);
    fromAnotherThread([&] { session->removeStore(s1->instanceKey); });
    EXPECT_TRUE(walk().filter(QStringLiteral("Old mail")).isEmpty());
    EXPECT_EQ(list->storeCount(), 1u);
    EXPECT_EQ(year->nextItem(true), nullptr);
    EXPECT_STREQ(year->displayName(), "2019");
    year->release();
    archive->release();
    EXPECT_EQ(session->liveSinks(), 2) << "the stores table and the first store";
}

TEST_F(OutlookWatch, AStoreAddedAgainReplacesItsOldEntry)
{
    open();
    ASSERT_EQ(list->storeCount(), 1u);
    fromAnotherThread([&] { session->addStore(s0); }); // the same row once more
    EXPECT_EQ(list->storeCount(), 1u);
    EXPECT_EQ(walk().filter(QRegularExpression(QStringLiteral("^Personal Folders$"))).size(), 1);
    std::lock_guard<std::recursive_mutex> lock(s0->mutex);
    EXPECT_EQ(s0->sinks.size(), 1u) << "the old entry's sink was given back first";
}

TEST_F(OutlookWatch, StoresLoadWhileTableNotificationsAreDelivered)
{
    // Store lists are built (and a store that comes twice in the table replaced) while
    // another thread adds, renames and removes stores. Each delivery holds the layer's
    // delivery lock and waits for the list's lock, so building a list must never call the
    // layer under that lock. The work runs on a thread of its own so that a deadlock
    // fails the test instead of hanging it.
    auto s1 = store(1, QStringLiteral("Archive"));
    std::atomic<bool> stop{false};
    std::thread notifier([&] {
        for (int i = 0; !stop.load(); ++i) {
            session->addStore(s0); // the same row once more
            session->addStore(s1);
            session->renameStore(s0->instanceKey, QStringLiteral("Personal %1").arg(i));
            session->removeStore(s1->instanceKey);
            session->removeStore(s0->instanceKey);
        }
    });
    std::promise<int> done;
    std::future<int> result = done.get_future();
    std::thread builder([&] {
        int built = 0;
        for (; built < 200; ++built) {
            MAPIStoreList stores(&functions, session.get());
            OutlookMAPIFolder top(&stores);
            for (MailFolderInterface *f = top.nextSubFolder(true); f; f = top.nextSubFolder(false))
                f->release();
        }
        done.set_value(built);
    });
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "building the store list and delivering notifications wait for each other";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    builder.join();
    stop = true;
    notifier.join();
    EXPECT_EQ(result.get(), 200);
    EXPECT_EQ(session->liveSinks(), 0) << "every list gave back its sinks";
    open();
    EXPECT_EQ(list->storeCount(), 1u);
}

TEST_F(OutlookWatch, StoresChangeWhileAWalkReadsThem)
{
    open();
    std::atomic<bool> stop{false};
    std::atomic<bool> walking{false};
    std::atomic<int> walks{0};
    std::thread walker([&] {
        walking = true;
        do {
            walk();
            ++walks;
        } while (!stop.load());
    });
    std::thread notifier([&] {
        // The changes begin once the walker runs (a loaded machine may start it late).
        for (int w = 0; w < 10000 && !walking.load(); ++w)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 40; ++i) {
            auto extra = store(2 + i % 3, QStringLiteral("Extra %1").arg(i));
            extra->root->folders.push_back(folder(2 + i % 3, 0x8082, QStringLiteral("Inbox")));
            extra->root->folders.back()->messages.push_back(message(2 + i % 3, 0x300 + ULONG(i), "IPM.Note"));
            session->addStore(extra);
            session->notifyObject(s0, fnevObjectCreated, inbox->entryId);
            session->renameStore(extra->instanceKey, QStringLiteral("Renamed %1").arg(i));
            session->notifyObject(s0, fnevObjectMoved, deep->entryId, sent->entryId);
            session->removeStore(extra->instanceKey);
        }
    });
    notifier.join();
    stop = true;
    walker.join();
    EXPECT_GT(walks.load(), 0);
    EXPECT_EQ(list->storeCount(), 1u);
    EXPECT_EQ(walk().first(), QStringLiteral("Personal Folders"));
}

TEST_F(OutlookWatch, BusyStoresAreRetriedWithAPause)
{
    {
        std::lock_guard<std::recursive_mutex> lock(s0->mutex);
        s0->busyOpens = 3;
    }
    QElapsedTimer timer;
    timer.start();
    open();
    EXPECT_EQ(list->storeCount(), 1u);
    EXPECT_GE(timer.elapsed(), 10 + 20 + 40) << "the pauses grow";
}

TEST_F(OutlookWatch, AStoreThatNeverOpensIsSkippedAfterItsTime)
{
    // The first store always fails; the second, listed after it, still opens.
    {
        std::lock_guard<std::recursive_mutex> lock(s0->mutex);
        s0->openFails = true;
    }
    auto s1 = store(1, QStringLiteral("Archive"));
    session->addStore(s1, false);
    QElapsedTimer timer;
    timer.start();
    open();
    EXPECT_GE(timer.elapsed(), MAPIStoreList::OpenTimeoutMs - 300);
    EXPECT_LT(timer.elapsed(), 2 * MAPIStoreList::OpenTimeoutMs) << "bounded, with room for a busy machine";
    EXPECT_EQ(walk(), QStringList{"Archive"});
}

TEST_F(OutlookWatch, LogoffIsBounded)
{
    {
        std::lock_guard<std::recursive_mutex> lock(s0->mutex);
        s0->logoffNeverCompletes = true;
    }
    open();
    root.reset();
    list.reset();
    std::lock_guard<std::recursive_mutex> lock(s0->mutex);
    EXPECT_EQ(s0->logoffCalls, MAPIStoreList::MaxLogoffCalls);
    EXPECT_TRUE(s0->sinks.empty());
}

TEST_F(OutlookWatch, FailuresLeaveFoldersEmpty)
{
    QTemporaryDir tmp;
    ErrorJournal journal(tmp.path() + "/errors.log");
    setOutlookErrorJournal(&journal);
    inbox->hierarchyThrows = true;
    sent->contentsFails = true;
    sent->messages.push_back(message(0, 0x400, "IPM.Note"));
    open();
    EXPECT_EQ(walk(), (QStringList{"Personal Folders", "Personal Folders/Inbox", "Personal Folders/Inbox/#0002",
                                   "Personal Folders/Sent"}));
    setOutlookErrorJournal(nullptr);
    QFile log(journal.fileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("MAPIFolderDataList::Load  Throw unhandled exception in COM-method "
                                       "IMAPIFolder::GetHierarchyTable"));

    // Without a stores table the root lists nothing.
    root.reset();
    list.reset();
    session->storesTableFails = true;
    open();
    EXPECT_TRUE(root->isValid());
    EXPECT_TRUE(walk().isEmpty());
}
