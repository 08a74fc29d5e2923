/*
 * Checks the table that links mount roots to medium serials, both its lookups and the signals sent
 * when it changes. A Recorder connected before the first call turns each signal into text, so one
 * comparison covers order and content. The last test looks only at the shared instance.
 */
#include "core/rdstorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every signal as "+root=serial" or "-root=serial".
struct Recorder
{
    std::vector<std::string> events;
    explicit Recorder(RdStorage &r)
    {
        QObject::connect(&r, &RdStorage::driveAdded, [this](const QString &root, quint32 serial) {
            events.push_back("+" + root.toStdString() + "=" + std::to_string(serial));
        });
        QObject::connect(&r, &RdStorage::driveRemoved, [this](const QString &root, quint32 serial) {
            events.push_back("-" + root.toStdString() + "=" + std::to_string(serial));
        });
    }
};

TEST(RdStorage, AddReplaceRemoveAndLookUp)
{
    RdStorage r;
    Recorder rec(r);
    r.addDrive("/media/a", 7);
    r.addDrive("/media/a", 7); // same medium again: no news
    r.addDrive("/", 0);
    r.addDrive("/media/a", 9); // another medium at the same place
    r.addDrive("/media/b", 9);
    EXPECT_EQ(r.serialOfLetter("/media/a"), 9u);
    EXPECT_EQ(r.serialOfLetter("/media/A"), 0u); // roots compare exactly
    EXPECT_EQ(r.serialOfLetter("/nowhere"), 0u);
    EXPECT_EQ(r.letterOfSerial(9), "/media/a"); // the first one registered
    EXPECT_TRUE(r.letterOfSerial(7).isNull());
    EXPECT_EQ(r.letterOfSerial(0), "/");

    r.removeDrive("/nowhere");
    r.removeDrive(QString());
    r.removeDrive("/media/a");
    EXPECT_EQ(r.letterOfSerial(9), "/media/b");
    // Replacing serial 7 by 9 at "/media/a" gives only a plus event, with no minus for 7. The
    // repeated add and the removals of unknown or null roots leave no trace.
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"+/media/a=7", "+/=0", "+/media/a=9", "+/media/b=9", "-/media/a=9"}));
}

TEST(RdStorage, ReceiversOfRemovalStillSeeTheDrive)
{
    RdStorage r;
    r.addDrive("/media/a", 5);
    quint32 seen = 0;
    // The receiver looks the root up while the signal is being delivered, so 5 proves that the
    // entry is erased only after driveRemoved has been emitted.
    QObject::connect(&r, &RdStorage::driveRemoved,
                     [&](const QString &root, quint32) { seen = r.serialOfLetter(root); });
    r.removeDrive("/media/a");
    EXPECT_EQ(seen, 5u);
    EXPECT_EQ(r.serialOfLetter("/media/a"), 0u);
}

TEST(RdStorage, InstanceIsOneObject)
{
    EXPECT_EQ(&RdStorage::instance(), &RdStorage::instance());
}

} // namespace
