#pragma once
// Shared set-up of the Lotus Notes tests: the fixture data folder, a journal in a
// temporary folder, and a recorder of the messages sent to the user.

#include "core/errorjournal.h"
#include "core/msgsender.h"
#include "mail/lotus/nxdxl.h"
#include "mail/lotus/nxobjects.h"
#include "tests/common/testutil.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace lotus {
namespace test {

inline QString fixtureDataDir()
{
    return testutil::fixture(QStringLiteral("dxl/data"));
}

// Collects the message boxes asked for while it lives.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        QObject::connect(
            MsgSender::instance(), &MsgSender::onSend, &context_,
            [this](const WinMsgCPtr &m) {
                texts << m->text;
                kinds << m->kind;
            },
            Qt::DirectConnection);
    }
    QStringList texts;
    QList<int> kinds;

private:
    QObject context_;
};

// A journal file of its own, installed for the back end while it lives.
class JournalCapture
{
public:
    JournalCapture() : journal_(std::make_unique<ErrorJournal>(dir_.path() + QStringLiteral("/errors.log")))
    {
        nx::dxl::setJournal(journal_.get());
    }
    ~JournalCapture() { nx::dxl::setJournal(nullptr); }
    QString text() const
    {
        QFile f(dir_.path() + QStringLiteral("/errors.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<ErrorJournal> journal_;
};

// Makes every new session read the fixture folder (or a given one) while it lives.
class FixtureSessions
{
public:
    explicit FixtureSessions(const QString &dir = fixtureDataDir())
    {
        nx::setSessionFactory([dir] { return nx::dxl::openSession(dir); });
        nx::Faults::instance().clear();
    }
    ~FixtureSessions()
    {
        nx::setSessionFactory(nullptr);
        nx::Faults::instance().clear();
    }
};

} // namespace test
} // namespace lotus
