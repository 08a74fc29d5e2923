// The indexing-state objects: what they announce, what they send to the search program
// (received here by the search program's own receiver), and what they drop.
#include "core/namedhandle.h"
#include "indexing/indexingstate.h"
#include "ipc/endpoints.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const cmnt::IndexId kOne(QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
const cmnt::IndexId kTwo(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}")));

// The search program's end: its receiver and its started mutex, recording messages
// 13 and 14 as "fg <id> <state> <text>" and "bg <state> <text>".
class SearchSide : public QObject
{
public:
    SearchSide() : m_receiver(snd::ReceiverZorvel::instanceRef())
    {
        m_started.createMutex(nullptr, false, snd::kZorvelStartedMutex);
        connect(m_receiver, &snd::ReceiverZorvel::indexingState, this,
                [this](cmnt::IndexId id, IndexState st, QString text) {
                    lines << QStringLiteral("fg %1 %2 %3")
                                 .arg(id.isNull() ? "-" : id.toString())
                                 .arg(int(st))
                                 .arg(text);
                });
        connect(m_receiver, &snd::ReceiverZorvel::indexingBackgroundState, this,
                [this](IndexState st, QString text) {
                    lines << QStringLiteral("bg %1 %2").arg(int(st)).arg(text);
                });
    }
    ~SearchSide() override
    {
        m_started.close();
        snd::ReceiverZorvel::releaseRef();
    }

    // Every send is acknowledged before setState returns; the signals still travel
    // through two threads to here.
    QStringList settle(int count)
    {
        QDeadlineTimer deadline(30000);
        while (lines.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        return lines;
    }

    QStringList lines;

private:
    snd::ReceiverZorvel *m_receiver;
    NamedHandle m_started;
};

} // namespace

TEST(IndexingState, ChangesAreAnnouncedAndSentRepeatsAndFrozenAreDropped)
{
    SearchSide search;
    IndexingStateT state;
    QSignalSpy changed(&state, &IndexingStateT::changed);
    QSignalSpy changed2(&state, &IndexingStateT::changed2);

    state.setState(IndexState::Indexing, cmnt::IndexId(), "walking");
    // The same state with another text and index changes nothing.
    state.setState(IndexState::Indexing, kOne, "other text");
    EXPECT_EQ(state.text(), QLatin1String("walking"));
    state.frozen = true;
    state.setState(IndexState::Completed);
    state.setState(IndexState::Paused);
    EXPECT_EQ(state.state(), IndexState::Indexing);
    state.frozen = false;
    // A full disk on start: 0 first, so 8 is announced even after an earlier 8.
    state.setState(IndexState::Aborted);
    state.setState(IndexState::None);
    state.setState(IndexState::Aborted, cmnt::IndexId(),
                   "Indexing aborted. There is no free space on a disk");
    // The same per-index state twice in a row reaches the search program once.
    state.setState(IndexState::IndexChanged, kOne);
    state.setState(IndexState::IndexChanged, kTwo);

    ASSERT_EQ(changed.size(), 5);
    const QList<QPair<int, int>> expectedPairs = {{0, 3}, {3, 8}, {8, 0}, {0, 8}, {8, 13}};
    for (int i = 0; i < changed2.size(); ++i) {
        EXPECT_EQ(int(changed2.at(i).at(0).value<IndexState>()), expectedPairs.at(i).first) << i;
        EXPECT_EQ(int(changed2.at(i).at(1).value<IndexState>()), expectedPairs.at(i).second) << i;
        EXPECT_EQ(changed.at(i).at(0).value<IndexState>(), changed2.at(i).at(1).value<IndexState>());
    }

    const QStringList expected = {
        "fg - 3 walking",
        "fg - 8 ",
        "fg - 0 ",
        "fg - 8 Indexing aborted. There is no free space on a disk",
        "fg {00112233-4455-6677-8899-aabbccddeeff} 13 ",
    };
    EXPECT_EQ(search.settle(expected.size()), expected);
}

// A walk's end thaws the object and maps its status; the background object sends
// message 14 and never a text.
TEST(IndexingState, WalkEndsMapToStatesAndTheBackgroundDropsItsText)
{
    SearchSide search;
    IndexingStateT *fg = foregroundIndexingState();
    IndexingStateT *bg = backgroundIndexingState();
    EXPECT_FALSE(fg->isBackground());
    EXPECT_TRUE(bg->isBackground());
    EXPECT_EQ(fg, foregroundIndexingState());

    bg->setState(IndexState::Indexing);
    bg->setState(IndexState::WaitingCompletion);
    bg->frozen = true;
    bg->setState(IndexState::Paused); // the task's own report while it winds down
    bg->setFinished(WalkFinishStatus::Aborted, "Stopped by the user");
    EXPECT_EQ(bg->text(), QString());

    fg->frozen = true;
    fg->setFinished(WalkFinishStatus::Completed, "done");
    fg->setFinished(WalkFinishStatus(5), "broken");
    fg->setFinished(WalkFinishStatus::Stopped, QString());

    const QStringList expected = {"bg 3 ", "bg 15 ", "bg 8 ", "fg - 9 done", "fg - 10 broken", "fg - 4 "};
    EXPECT_EQ(search.settle(expected.size()), expected);
}
