/*
 * Checks that registering a type under its qualified name also makes it known without the
 * outermost namespace, both names giving one metatype id. String-based connections need this,
 * because a queued call looks up its argument types by name. The last test sends a holder to a
 * slot in another thread to show the two spellings work together.
 */
#include "core/cptr.h"
#include "core/metatypes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace mtest {
struct Probe
{
    int value = 0;
};
using ProbeCPtr = CPtr<Probe>;
} // namespace mtest

Q_DECLARE_METATYPE(mtest::ProbeCPtr)
using ProbeCPtr = mtest::ProbeCPtr;

TEST(MetaTypes, SecondNameIsTheSameType)
{
    const int id = trx::registerType<mtest::ProbeCPtr>("mtest::ProbeCPtr");
    EXPECT_EQ(QMetaType::type("mtest::ProbeCPtr"), id);
    EXPECT_EQ(QMetaType::type("ProbeCPtr"), id);
    // Registering again changes nothing.
    EXPECT_EQ(trx::registerType<mtest::ProbeCPtr>("mtest::ProbeCPtr"), id);
    EXPECT_EQ(trx::secondTypeName("a::b::C"), "b::C");
    EXPECT_TRUE(trx::secondTypeName("Plain").isEmpty());
}

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void qualified(mtest::ProbeCPtr p);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    int got = 0;
public slots:
    void take(ProbeCPtr p) { got = p->value; }
};

} // namespace

// A queued connection between a signal written with the qualified name and a slot
// written with the short one carries the holder across threads.
TEST(MetaTypes, QueuedSignalWithEitherName)
{
    trx::registerType<mtest::ProbeCPtr>("mtest::ProbeCPtr");
    QThread worker;
    Receiver receiver;
    receiver.moveToThread(&worker);
    Emitter emitter;
    ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(qualified(mtest::ProbeCPtr)), &receiver,
                                 SLOT(take(ProbeCPtr)), Qt::QueuedConnection));
    worker.start();
    auto *probe = new mtest::Probe;
    probe->value = 17;
    emit emitter.qualified(mtest::ProbeCPtr(probe));
    // Waits at most 500 x 10 ms, about 5 seconds, so a lost call fails the check below instead of
    // hanging.
    for (int i = 0; i < 500 && receiver.got == 0; ++i)
        QThread::msleep(10);
    worker.quit();
    // The thread must have ended before worker and receiver are destroyed.
    worker.wait();
    EXPECT_EQ(receiver.got, 17);
}

#include "test_metatypes.moc"
