// The Notes object layer's values, errors and test hook, the reader's failure rule,
// the session-flag guard, and the session with its cross-process lock.

#include "core/namedhandle.h"
#include "mail/lotus/lnitem.h"
#include "mail/lotus/lotusbase.h"
#include "mail/lotus/lotuserror.h"
#include "mail/lotus/lotussession.h"

#include "fakes.h"
#include "lotustestutil.h"

#include <QDateTime>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lotus;
using namespace lotus::test;

namespace {

// Tests the object layer under the items and the session that feeds it: null calls, conversions
// and date texts, how one failed call silences a base, and how a session is made. Failures are
// armed by call name just before the call they should hit, and a recorder collects the messages a
// user would see. The session tests turn on one named mutex: a new session waits for it and lets
// it go again, even if initialisation fails. The session factory and the lock wait are
// process-wide, so the tests that change them put them back.
TEST(LotusLayer, NullReferencesAndVariantArrays)
{
    nx::NRef<nx::Document> none;
    // Written as try and catch because the error code is checked too; EXPECT_THROW would show just
    // the type.
    try {
        none->getPrimaryId();
        FAIL() << "a call through null went on";
    } catch (const nx::ComError &e) {
        EXPECT_EQ(e.code(), nx::kPointer);
    }

    // Anything but an array of variants is an array of length 0.
    EXPECT_EQ(nx::NVariant().arrayLength(), 0);
    EXPECT_EQ(nx::NVariant::fromText(QStringLiteral("x")).arrayLength(), 0);
    EXPECT_EQ(nx::NVariant::fromArray({nx::NVariant::fromInt(3)}).arrayLength(), 1);

    // An element that is no view gives null; one that holds no object fails.
    const nx::NVariant notAView = nx::NVariant::fromObject(nx::NRef<nx::Object>(new FakeSession));
    EXPECT_TRUE(nx::viewFromVariant(notAView).isNull());
    EXPECT_THROW(nx::viewFromVariant(nx::NVariant::fromInt(1)), nx::ComError);

    // Conversions: a text that is no number fails like the system's conversion.
    EXPECT_EQ(nx::NVariant::fromText(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_THROW(nx::NVariant::fromText(QStringLiteral("abc")).toInt(), nx::ComError);
    // The result is the layer's own boolean type, so it is compared with that type's constant and
    // not with a C++ bool.
    EXPECT_EQ(nx::NVariant::fromBool(true).toBool(), nx::kVTrue);
}

TEST(LotusLayer, DateTextsAreWhatTheMailDateParserReads)
{
    // 8 Aug 2014 13:18:33 local, midnight, and a time on day 0.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2014, 8, 8));
    // The time makes 47913 of the day's 86400 seconds, so t is about 41859.5545. A value without a
    // fraction leaves out the time, and a value on day 0 leaves out the date.
    const double t = day + (13 * 3600 + 18 * 60 + 33) / 86400.0;
    EXPECT_EQ(nx::NVariant::fromDate(t).toText(), "08/08/2014 13:18:33");
    EXPECT_EQ(nx::NVariant::fromDate(day).toText(), "08/08/2014");
    EXPECT_EQ(nx::NVariant::fromDate(0.5).toText(), "12:00:00");

    struct Case
    {
        const char *dxl;
        bool ok;
        QDateTime expected;
    };
    // The digits after the comma are hundredths of a second, followed by the zone. 13:18:33 at
    // four hours behind UTC is 17:18:33 UTC, and 13:18:33.50 at 5:30 ahead is 07:48:33.500 UTC. A
    // text without a zone is local time. Dashes, a month 13 and an empty text are refused.
    const Case cases[] = {
        {"20140808T131833,00-04", true, QDateTime(QDate(2014, 8, 8), QTime(17, 18, 33), Qt::UTC)},
        {"20140808T131833,50+0530", true, QDateTime(QDate(2014, 8, 8), QTime(7, 48, 33, 500), Qt::UTC)},
        {"20150102T030405,00Z", true, QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {"20140910", true, QDateTime(QDate(2014, 9, 10), QTime(0, 0), Qt::LocalTime)},
        {"2014-08-08", false, {}},
        {"20141308T000000", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        double days = 0;
        EXPECT_EQ(nx::dxl::parseDxlDateTime(QString::fromLatin1(c.dxl), days), c.ok) << c.dxl;
        // The day count is looked at for accepted texts alone, since a refused one gives no usable
        // value. The way back to milliseconds has to hit the exact number although the day count
        // is a double.
        if (c.ok) {
            EXPECT_EQ(nx::dxl::msFromOleDate(days), c.expected.toMSecsSinceEpoch()) << c.dxl;
        }
    }
}

TEST(LotusLayer, InjectedFailureShowsOneMessageAndLaterCallsStayAway)
{
    FixtureSessions sessions;
    MessageRecorder messages;
    LotusNotesBase base;
    nx::NRef<nx::Database> db =
        base.session().session()->openDatabase(QString(), QStringLiteral("mail\\alee.nsf"), nx::kVTrue);
    ASSERT_TRUE(db);
    LNItem first(&base, db->getDocumentByPrimaryId(QStringLiteral("8FD8E55C12D1A9764F03FE20DF200001")));
    // The second item shares nothing with the first but the base. It shows below that the failed
    // state belongs to the base and not to the item that met the error.
    LNItem second(&base, db->getDocumentByPrimaryId(QStringLiteral("8FD8E55C12D1A9764F03FE20DF200005")));
    ASSERT_EQ(first.kind(), QByteArray("MailItem"));

    nx::Faults::instance().failNext("getDocumentByPrimaryId", nx::kFail,
                                    QStringLiteral("Database <mail> & co. is locked"));
    EXPECT_FALSE(first.value(QStringLiteral("Subject")).isValid());
    EXPECT_TRUE(base.failed());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.kinds.value(0), -1);
    // The description is escaped before it becomes rich text.
    EXPECT_TRUE(messages.texts.at(0).contains(QStringLiteral("Database &lt;mail&gt; &amp; co. is locked")))
        << messages.texts.at(0).toStdString();
    EXPECT_TRUE(
        messages.texts.at(0).startsWith(QStringLiteral("An error happened in LotusNotes plugin. <br>")));

    // From now on nothing reaches the back end and nothing more is shown.
    nx::Faults::instance().clear();
    // The fault hook has just been cleared, so no injected error is left. The empty results below
    // come from the base's failed flag, which readers look at before they make a call.
    EXPECT_FALSE(first.value(QStringLiteral("From")).isValid());
    EXPECT_FALSE(second.value(QStringLiteral("Subject")).isValid());
    EXPECT_TRUE(second.document().isNull());
    EXPECT_TRUE(second.attachments().empty());
    EXPECT_EQ(nx::Faults::instance().calls(), 0);
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST(LotusLayer, SessionFlagGuardRestoresExactlyOnce)
{
    for (int mode = 0; mode < 3; ++mode) { // explicit restore, scope exit, both
        auto *fake = new FakeSession;
        nx::NRef<nx::Session> session(fake);
        // Set directly and not through the session's setter, so the list of writes checked below
        // holds what the guard wrote and nothing else.
        fake->flag = nx::kVTrue;
        {
            SessionFlagGuard guard(session, nx::kVFalse);
            EXPECT_EQ(fake->flag, nx::kVFalse);
            if (mode != 1)
                guard.restore();
            if (mode == 2)
                guard.restore();
        }
        // Two writes in all three modes: false on entry and true once. A second restore(), or the
        // destructor after a restore(), must write nothing, or it could overwrite a flag that
        // someone else has set since.
        EXPECT_EQ(fake->flagWrites, (QList<nx::VBool>{nx::kVFalse, nx::kVTrue})) << "mode " << mode;
        EXPECT_EQ(fake->flag, nx::kVTrue);
    }
}

TEST(LotusLayer, ExceptionsFromFailedCalls)
{
    const except::LotusNotesExcept e =
        exceptFromComError(nx::ComError(nx::kFail, QStringLiteral("Notes"), QStringLiteral("No password")),
                           QStringLiteral("lotus::LotusSession::LotusSession"));
    EXPECT_EQ(e.message(), "Notes\nNo password");
    EXPECT_EQ(e.code(), nx::kFail);
    EXPECT_EQ(e.function(), "lotus::LotusSession::LotusSession");
    // The text is made of the type, the function, the message and the code. The code is printed as
    // a signed number: 0x80004005 appears as -2147467259.
    EXPECT_STREQ(e.what(), "struct except::LotusNotesExcept\nlotus::LotusSession::LotusSession\nNotes\nNo "
                           "password\n-2147467259\n");
    // Without error information the message is a single line feed, and the box shows
    // an empty "System info" part.
    EXPECT_EQ(exceptFromComError(nx::ComError(nx::kFail), QString()).message(), "\n");
    EXPECT_EQ(errorMessageText(QString()),
              "An error happened in LotusNotes plugin. <br>System info:<br>  <br><br>Possibly restarting of "
              "application will help to decide a problem.");
}

TEST(LotusSession, UserNames)
{
    struct Case
    {
        const char *stored;
        const char *common;
    };
    // The name begins after the third character and ends before the first slash. "Ann Lee/Acme"
    // loses "Ann" and keeps the blank before "Lee", and a text shorter than three characters gives
    // an empty name.
    const Case cases[] = {
        {"CN=Ann Lee/O=Acme", "Ann Lee"},
        {"CN=Ann Lee/OU=Sales/O=Acme/C=US", "Ann Lee"},
        {"CN=Bob", "Bob"},
        {"CN", ""},
        {"", ""},
        {"Ann Lee/Acme", " Lee"}, // the first 3 characters are dropped whatever they are
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.stored);
        // The name is captured by value, so the factory does not depend on the loop's variable
        // when the session calls it.
        nx::setSessionFactory([name] {
            auto *s = new FakeSession;
            s->userName = name;
            return nx::NRef<nx::Session>(s);
        });
        LotusSession session;
        EXPECT_EQ(session.userName(), QString::fromUtf8(c.common)) << c.stored;
    }
    nx::setSessionFactory(nullptr);

    // The fixture folder's user, through notes.ini.
    FixtureSessions sessions;
    LotusSession session;
    EXPECT_EQ(session.userName(), "Ann Lee");

    // A failing read shows the message every time: the session has no failed flag.
    MessageRecorder messages;
    // Armed for two calls, one for each read below.
    nx::Faults::instance().failNext("getUserName", nx::kFail, QStringLiteral("gone"), 2);
    EXPECT_EQ(session.userName(), QString());
    EXPECT_EQ(session.userName(), QString());
    EXPECT_EQ(messages.texts.size(), 2);
}

TEST(LotusSession, FailuresOfCreationAndInitialisation)
{
    FixtureSessions sessions;
    // No apartment: no session, and the base refuses to start.
    nx::Faults::instance().failNext("coInitialize", nx::kFail, QString());
    {
        LotusSession session;
        // This failure does not leave the constructor as an exception. The object is made but
        // empty, so a caller has to ask isNull() first; session() throws.
        EXPECT_TRUE(session.isNull());
        EXPECT_THROW(session.session(), nx::ComError);
    }
    // Here it is the base that refuses: it finds its session empty and throws its own exception,
    // with a fixed message in place of the error's text.
    nx::Faults::instance().failNext("createSession", nx::kClassNotRegistered, QString());
    try {
        LotusNotesBase base;
        FAIL() << "a base without a session started";
    } catch (const except::LotusNotesExcept &e) {
        EXPECT_EQ(e.message(), "Error of session LotusNotes");
    }
    // A failed initialisation leaves the constructor as the reader's exception.
    nx::Faults::instance().failNext("initialise", qint32(0x80040FFF), QStringLiteral("Wrong password"));
    try {
        LotusSession session;
        FAIL() << "initialisation failure was swallowed";
    } catch (const except::LotusNotesExcept &e) {
        EXPECT_EQ(e.message(), "Notes\nWrong password");
        EXPECT_EQ(e.code(), qint32(0x80040FFF));
        EXPECT_EQ(e.function(), "lotus::LotusSession::LotusSession");
    }
    // The lock was let go on that way out: a new session is made at once.
    QElapsedTimer timer;
    timer.start();
    // If the failed constructor had kept the lock, this one would have to wait for it. The five
    // seconds leave room for a slow machine.
    LotusSession again;
    EXPECT_FALSE(again.isNull());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(LotusSession, LockWaitHasATimeLimit)
{
    FixtureSessions sessions;
    JournalCapture journal;
    NamedHandle holder;
    // The name has to be the one the session uses, or nothing would be waited for. Holder and
    // session run on the same thread here, so the lock does not let its owner's thread in a second
    // time.
    ASSERT_TRUE(holder.createMutex(nullptr, false, "Local\\mutname_LotusInputPassword"));
    ASSERT_TRUE(holder.waitMutex(1000));
    const int before = LotusSession::lockWaitMs();
    LotusSession::setLockWaitMs(300);
    QElapsedTimer timer;
    timer.start();
    {
        LotusSession session;
        // Running out of time is no failure: the session is made without the lock, and the journal
        // gets an entry.
        EXPECT_FALSE(session.isNull());
    }
    // Somewhat less than the 300 ms that were set, to allow for coarse timers.
    EXPECT_GE(timer.elapsed(), 250);
    LotusSession::setLockWaitMs(before);
    EXPECT_TRUE(journal.text().contains(QStringLiteral("session lock"))) << journal.text().toStdString();
    holder.releaseMutex();
}

TEST(LotusSession, TwoProcessesTakeTheLockInTurn)
{
    QTemporaryDir dir;
    // The helper program is expected beside the test program. It writes the start and end of its
    // initialisation to the file it is given.
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/lotus_lockprobe");
    const QString a = dir.path() + QStringLiteral("/a.txt");
    const QString b = dir.path() + QStringLiteral("/b.txt");
    QProcess first, second;
    first.start(probe, {a});
    // Started without waiting for the first, so that both want the lock at about the same time.
    second.start(probe, {b});
    ASSERT_TRUE(first.waitForFinished(20000));
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);

    // Reads the two times from a helper's file. A missing file or line leaves -1 in its place.
    const auto span = [](const QString &path) {
        QFile f(path);
        qint64 start = -1, end = -1;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (line.startsWith("start "))
                    start = line.mid(6).toLongLong();
                else if (line.startsWith("end "))
                    end = line.mid(4).toLongLong();
            }
        return qMakePair(start, end);
    };
    const auto sa = span(a);
    const auto sb = span(b);
    // All four times are checked before the order, because a missing end of -1 would satisfy the
    // comparison below and hide a helper that wrote nothing.
    ASSERT_GT(sa.first, 0);
    ASSERT_GT(sb.first, 0);
    ASSERT_GT(sa.second, 0);
    ASSERT_GT(sb.second, 0);
    // One initialisation ends before the other starts.
    EXPECT_TRUE(sa.second <= sb.first || sb.second <= sa.first)
        << sa.first << "-" << sa.second << " and " << sb.first << "-" << sb.second;
}

} // namespace
