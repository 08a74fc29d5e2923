// The time-limit question (countdown, default answer, apply to all, saved answers), the
// pop-ups of worker messages (placement inside the screen, deleted when closed) and the
// label that toggles its check box.
#include "agent/agentdialogs.h"
#include "agent/qkxapplication.h"
#include "core/filefiltermask.h"
#include "core/msgsender.h"
#include "core/settingsfiles.h"
#include "indexing/applauncher.h"
#include "indexing/indexpool.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The cast is unchecked, so the application object of the test program must really be a
// QKXApplication.
QKXApplication *theApp()
{
    return static_cast<QKXApplication *>(QCoreApplication::instance());
}

// Passes over hidden widgets, so that a question already closed but not yet deleted is not taken
// for an open one. Gives nullptr when none is visible.
LargeFileIndexingQuery *openQuery()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *q = qobject_cast<LargeFileIndexingQuery *>(w))
            if (q->isVisible())
                return q;
    return nullptr;
}

// Runs act on the question as soon as it is open; records every countdown text seen.
struct QueryDriver
{
    // Polls from a timer because the request does not return until the question is answered: the
    // timer fires in the event loop that runs meanwhile. With an empty act the driver only records
    // and the countdown runs out.
    explicit QueryDriver(std::function<void(LargeFileIndexingQuery *)> act) : act(std::move(act))
    {
        // Two milliseconds is far below the fixture's step of 40, so the opening text is caught
        // before the first step changes it.
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            LargeFileIndexingQuery *q = openQuery();
            if (!q)
                return;
            const QString text = q->countdownText();
            if (texts.isEmpty() || texts.last() != text)
                texts.append(text);
            // Qt calls slots in the order they were connected, so the text read here is already
            // the new one. With q as context the connection ends with the dialog. The flag is not
            // reset: one driver hooks the steps of its first question only.
            if (!watching) {
                watching = true;
                // Every step of the countdown, right after the dialog's own handler.
                QObject::connect(q->findChild<QTimer *>("countdown"), &QTimer::timeout, q, [this, q] {
                    if (texts.last() != q->countdownText())
                        texts.append(q->countdownText());
                });
            }
            // Written with this-> because the constructor's parameter of the same name, already
            // moved from, hides the member.
            if (!acted && this->act) {
                // Set before the call, so that a timer tick arriving while act runs cannot start
                // it again.
                acted = true;
                // The location and its tool tip are copied before act runs, since act may close
                // the question.
                shown = q->locationShown();
                tip = q->findChild<QLabel *>("MainText")->toolTip();
                this->act(q);
            }
        });
        timer.start();
    }
    std::function<void(LargeFileIndexingQuery *)> act;
    bool acted = false;
    bool watching = false;
    QStringList texts;
    QString shown;
    QString tip;
    QTimer timer;
};

class TimeLimitQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.reset(new QTemporaryDir(QDir::homePath() + "/question-XXXXXX"));
        index = IndexPool::instance()->createIndex(home->path() + "/q.dat", "q", QString());
        // A failure here ends SetUp before the pointer is used, and the test body is then not run.
        ASSERT_TRUE(index);
        settingsPath = index->settingsPath();
        id = index->id();
        file.setPath(QStringLiteral("file"), home->path() + "/big/video.bin");
        // The launcher belongs to the fixture, so this connection goes with it and requests are
        // not doubled in the next test.
        QObject::connect(&launcher, &AppLauncher::requestIndexingTimeout, theApp(),
                         &QKXApplication::requestIndexingTimeout);
        // The interval is static and would outlast the test, so TearDown sets it to 1000. At 40 ms
        // the full countdown takes about 1.2 s instead of 31.
        LargeFileIndexingQuery::setTickInterval(40);
    }
    void TearDown() override
    {
        LargeFileIndexingQuery::setTickInterval(1000);
        index = IndexDataCPtr();
    }
    // The control thread's question; the answer's skip flag, or -1 for none.
    int askAsTheControlThread()
    {
        // Made before the request and local to this call, so it counts the answers to this one
        // question.
        QSignalSpy answer(theApp(), &QKXApplication::responseIndexingTimeout);
        // The slot runs inside emit, so the answer is in the spy when emit returns. The request
        // gets a copy of file, which a test may change between questions.
        emit launcher.requestIndexingTimeout(id, vfs::VFSLocCPtr(new vfs::VFSLoc(file)));
        if (answer.count() != 1)
            return -1;
        EXPECT_EQ(answer.at(0).at(0).value<cmnt::IndexId>(), id);
        return answer.at(0).at(1).toBool() ? 1 : 0;
    }
    // Reads the settings file afresh, so the checks see what was written to disk and not what the
    // open index holds in memory.
    HeavyFiles saved() const
    {
        HeavyFiles files;
        files.loadForIndex(settingsPath);
        return files;
    }

    std::unique_ptr<QTemporaryDir> home;
    IndexDataCPtr index;
    QString settingsPath;
    cmnt::IndexId id;
    vfs::VFSLoc file;
    AppLauncher launcher; // never started: only its signal is used
};

} // namespace

// No button is pressed here: the default state set beforehand decides the answer when the time
// runs out.
TEST_F(TimeLimitQuestion, TheCountdownAnswersWithTheRememberedAnswer)
{
    index->heavyFiles().setDefaultState(HeavyFiles::Skip);
    QueryDriver driver(nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(askAsTheControlThread(), 1);
    // 30, 29, ..., 0, and the next step closes it.
    ASSERT_EQ(driver.texts.size(), 31) << driver.texts.join('|').toStdString();
    // The size check above keeps at(i) in range: i = 0 expects 30 and i = 30 expects 0.
    for (int i = 0; i <= 30; ++i)
        EXPECT_EQ(
            driver.texts.at(i),
            QStringLiteral("Indexing of the file will be stopped or continued automatically in <B>%1</B> "
                           "seconds.")
                .arg(30 - i));
    EXPECT_GE(clock.elapsed(), 31 * 40);
    EXPECT_EQ(saved().stateOf(file), int(HeavyFiles::Skip));
    // An answer by timeout settles this file only, so the user is still asked about others.
    EXPECT_TRUE(saved().askUser());

    // An index-anyway answer is remembered the same way.
    index->heavyFiles().setDefaultState(HeavyFiles::IndexAnyway);
    EXPECT_EQ(askAsTheControlThread(), 0);
    EXPECT_EQ(saved().stateOf(file), int(HeavyFiles::IndexAnyway));
}

TEST_F(TimeLimitQuestion, SkipWithApplyToAllIsRememberedInTheIndexSettings)
{
    // The opposite of the button pressed below, so a default state of Skip can only come from
    // applying the answer to all.
    index->heavyFiles().setDefaultState(HeavyFiles::IndexAnyway);
    index->heavyFiles().setTimeLimit(7);
    QString applyText;
    QueryDriver driver([&](LargeFileIndexingQuery *q) {
        auto *label = q->findChild<QLabel *>("lbApplyToAll");
        applyText = label->text();
        // A click on the sentence toggles the box beside it.
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_TRUE(q->applyToAll());
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_FALSE(q->applyToAll());
        // The third click leaves the box checked for the Skip that follows.
        QTest::mouseClick(label, Qt::LeftButton);
        q->findChild<QPushButton *>("SkipIndexing")->click();
    });
    EXPECT_EQ(askAsTheControlThread(), 1);
    EXPECT_EQ(applyText, "Apply to all files whose indexing takes more than 7 minutes.");
    const HeavyFiles files = saved();
    EXPECT_EQ(files.stateOf(file), int(HeavyFiles::Skip));
    EXPECT_EQ(files.defaultState(), int(HeavyFiles::Skip));
    EXPECT_FALSE(files.askUser());
}

TEST_F(TimeLimitQuestion, EnterTakesTheRememberedAnswerAndALongLocationShowsItsEnd)
{
    index->heavyFiles().setDefaultState(HeavyFiles::IndexAnyway);
    file.setPath(QStringLiteral("file"),
                 home->path() + "/" + QString(60, 'd') + "/" + QString(60, 'e') + "/tail.bin");
    QueryDriver driver([](LargeFileIndexingQuery *q) {
        EXPECT_TRUE(q->findChild<QPushButton *>("AcceptIndexing")->isDefault());
        EXPECT_FALSE(q->findChild<QPushButton *>("SkipIndexing")->isDefault());
        // The key goes to the dialog and not to a button, so the default button is the one that
        // answers.
        QTest::keyClick(q, Qt::Key_Return);
    });
    EXPECT_EQ(askAsTheControlThread(), 0);
    EXPECT_TRUE(driver.shown.startsWith("...")) << driver.shown.toStdString();
    EXPECT_TRUE(driver.shown.endsWith("tail.bin"));
    // The tool tip is rich text; turned back into plain text it must give the whole location, not
    // the shortened one.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(driver.tip).toPlainText(), file.toString(2));
    EXPECT_EQ(saved().stateOf(file), int(HeavyFiles::IndexAnyway));
}

TEST_F(TimeLimitQuestion, TheToolTipShowsALocationWithMarkupAsItIs)
{
    index->heavyFiles().setDefaultState(HeavyFiles::IndexAnyway);
    for (const char *name : {"R&D <draft>", "say \"cheese\" & <b>smile</b>", "<img src=\"/etc/hostname\">"}) {
        // A slash would split the name into two folders, so it becomes an underscore. The 120
        // letters force the cut that brings up the tool tip.
        file.setPath(QStringLiteral("file"), home->path() + "/" + QString(120, 'd') + "/" +
                                                 QString::fromUtf8(name).replace('/', '_') + "/tail.bin");
        // A driver acts only once, so each name needs its own.
        QueryDriver driver([](LargeFileIndexingQuery *q) { QTest::keyClick(q, Qt::Key_Return); });
        EXPECT_EQ(askAsTheControlThread(), 0) << name;
        ASSERT_FALSE(driver.tip.isEmpty()) << "the location is long enough to be cut";
        // An unescaped name would lose its tag in this conversion, and the two texts would differ.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(driver.tip).toPlainText(), file.toString(2)) << name;
    }
}

TEST_F(TimeLimitQuestion, AQuestionNotFromTheControlThreadOrForAnIndexGoneIsSkipped)
{
    QSignalSpy answer(theApp(), &QKXApplication::responseIndexingTimeout);
    // This call goes past the launcher's signal with a valid index; the next one uses the signal,
    // but with a new id that belongs to no index.
    theApp()->requestIndexingTimeout(id, vfs::VFSLocCPtr(new vfs::VFSLoc(file)));
    emit launcher.requestIndexingTimeout(cmnt::IndexId::create(), vfs::VFSLocCPtr(new vfs::VFSLoc(file)));
    ASSERT_EQ(answer.count(), 2);
    EXPECT_TRUE(answer.at(0).at(1).toBool());
    EXPECT_TRUE(answer.at(1).at(1).toBool());
    EXPECT_EQ(openQuery(), nullptr);
    // The skip given to such requests is not remembered for the file.
    EXPECT_EQ(saved().stateOf(file), 0);
}

TEST(UserMessages, PopUpsStackInsideTheScreenAndAreDeletedWhenClosed)
{
    // The right and bottom of a QRect are the last pixels inside it, hence 1599 and 999 below.
    const QRect area(0, 0, 1600, 1000);
    const QSize size(370, 70);
    // Three in a row: each 27 pixels plus its height above the one before.
    const QPoint first = QUserMessage::placement(1, size, area, 0);
    // This is x 1199 and y 865, where 97 is the height of 70 plus the gap of 27. The next two land
    // at y 768 and 671.
    EXPECT_EQ(first, QPoint(1599 - 370 - 30, 999 - 97 - 37));
    EXPECT_EQ(QUserMessage::placement(2, size, area, 0), first - QPoint(0, 97));
    EXPECT_EQ(QUserMessage::placement(3, size, area, 0), first - QPoint(0, 194));
    EXPECT_EQ(QUserMessage::placement(1, size, area, 1), QPoint(1599 - 370 - 30, 97 + 100));
    EXPECT_TRUE(QUserMessage::placement(1, size, area, 2).isNull());
    // A single column of 199 pop-ups would need over 19000 pixels on a screen 1000 high, so places
    // have to be used again.
    for (unsigned position : {0u, 1u})
        for (int n = 1; n < 200; ++n) {
            const QRect at(QUserMessage::placement(n, size, area, position), size);
            EXPECT_TRUE(area.contains(at)) << position << " " << n;
        }

    // Through the relay, as worker threads send them.
    ASSERT_EQ(QUserMessage::liveCount(), 0);
    QObject::connect(MsgSender::instance(), &MsgSender::onSend, theApp(), &QKXApplication::winMsgSender2);
    for (int i = 0; i < 30; ++i) {
        WinMsg *m = new WinMsg;
        m->kind = -1;
        m->text = QStringLiteral("Message %1").arg(i);
        emit MsgSender::instance()->onSend(WinMsgCPtr(m));
    }
    QCoreApplication::processEvents();
    QList<QUserMessage *> popups;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QUserMessage *>(w))
            popups.append(p);
    ASSERT_EQ(popups.size(), 30);
    EXPECT_EQ(QUserMessage::liveCount(), 30);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QUserMessage *p : popups) {
        EXPECT_TRUE(screen.contains(p->frameGeometry())) << p->text().toStdString();
        EXPECT_EQ(p->windowTitle(), "Trovarex Agent");
    }
    for (QUserMessage *p : popups)
        p->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
    // delivered by hand. The pointers in popups dangle afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QUserMessage::liveCount(), 0);

    // The user's transparency; 0 or none is opaque.
    userSettings()->setValue("USER_MESSAGES_DEFAULT/transparency", 0.8);
    {
        QUserMessage see("text", "Trovarex Agent", informationIconPixmap());
        EXPECT_NEAR(see.windowOpacity(), 0.8, 0.01);
    }
    userSettings()->setValue("USER_MESSAGES_DEFAULT/transparency", 0);
    {
        QUserMessage solid("text", "Trovarex Agent", informationIconPixmap());
        EXPECT_DOUBLE_EQ(solid.windowOpacity(), 1.0);
    }
    // Removes the whole group, so that later tests do not inherit the transparency.
    userSettings()->remove("USER_MESSAGES_DEFAULT");
}
