// The caution strip: the slide in 6 steps, stopping, resizing, the cross.
#include "gui/homepanel/qcautionwidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Each test gets a fresh caution widget of 400 by 200 with a label as its content. startBlinking()
// puts the strip just above the top edge and starts the slide, and inc() makes one step of it,
// moving strip and content down together. Most cases call inc() by hand with no event loop between
// the calls, so the widget's own timer cannot add steps; two cases let the timer run.
class CautionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget_ = std::make_unique<QCautionWidget>();
        content_ = new QLabel("content");
        widget_->setContent(content_);
        widget_->resize(400, 200);
        widget_->show();
    }

    std::unique_ptr<QCautionWidget> widget_;
    QLabel *content_ = nullptr;
};

TEST_F(CautionTest, TheStripSlidesInInSixSteps)
{
    EXPECT_EQ(content_->geometry(), QRect(0, 0, 400, 200));
    widget_->startBlinking();
    ASSERT_TRUE(widget_->isStripShown());
    EXPECT_EQ(widget_->strip()->parentWidget(), widget_.get());
    EXPECT_EQ(widget_->strip()->geometry(), QRect(0, -30, 400, 30));

    // Strip and content stay edge to edge: at offset 15 the strip of height 30 stands at y -15 and
    // the content begins at 15.
    const int offsets[] = {5, 10, 15, 20, 25, 30};
    for (int expected : offsets) {
        EXPECT_TRUE(widget_->isSliding());
        widget_->inc();
        EXPECT_EQ(widget_->offset(), expected);
        EXPECT_EQ(widget_->strip()->y(), expected - 30);
        EXPECT_EQ(content_->geometry().top(), expected);
    }
    // Fully in: the timer has stopped.
    EXPECT_FALSE(widget_->isSliding());
    // The content gives up the strip's height instead of being pushed out below: 200 - 30 = 170.
    EXPECT_EQ(content_->geometry(), QRect(0, 30, 400, 170));
}

TEST_F(CautionTest, TheTimerDrivesTheSlide)
{
    widget_->startBlinking();
    QTest::qWait(120);
    EXPECT_GT(widget_->offset(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !widget_->isSliding(); }, 3000));
    EXPECT_EQ(widget_->offset(), 30);
}

TEST_F(CautionTest, StoppingMidSlideLeavesTheContentAtTheTop)
{
    widget_->startBlinking();
    widget_->inc();
    widget_->inc();
    widget_->stopBlinking();
    EXPECT_FALSE(widget_->isStripShown());
    EXPECT_EQ(widget_->strip()->parentWidget(), nullptr);
    EXPECT_EQ(content_->geometry(), QRect(0, 0, 400, 200));
    // The rest of the slide must not push the content down again.
    QTest::qWait(400);
    EXPECT_EQ(content_->geometry(), QRect(0, 0, 400, 200));
    // And it can slide in again from the start.
    widget_->startBlinking();
    EXPECT_EQ(widget_->offset(), 0);
    EXPECT_TRUE(widget_->isSliding());
}

TEST_F(CautionTest, StartWhileShownAndStopWhileHiddenDoNothing)
{
    widget_->stopBlinking();
    EXPECT_EQ(content_->geometry(), QRect(0, 0, 400, 200));
    widget_->startBlinking();
    for (int i = 0; i < 3; ++i)
        widget_->inc();
    // A second start must not begin the slide again: after three steps of 5 the offset stays 15
    // instead of going back to 0.
    widget_->startBlinking();
    EXPECT_EQ(widget_->offset(), 15);
}

TEST_F(CautionTest, ResizingKeepsTheStripAcrossTheWidth)
{
    widget_->startBlinking();
    for (int i = 0; i < 6; ++i)
        widget_->inc();
    widget_->resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(widget_->strip()->geometry(), QRect(0, 0, 600, 30));
    EXPECT_EQ(content_->geometry(), QRect(0, 30, 600, 270));
}

TEST_F(CautionTest, TheCrossAndADoubleClickCloseTheStrip)
{
    widget_->startBlinking();
    for (int i = 0; i < 6; ++i)
        widget_->inc();
    EXPECT_EQ(widget_->cross()->size(), QSize(14, 14));
    // Only the left button may close the strip, so the right click comes first, while there is
    // still a strip to lose.
    QTest::mouseClick(widget_->cross(), Qt::RightButton);
    EXPECT_TRUE(widget_->isStripShown());
    QTest::mouseClick(widget_->cross(), Qt::LeftButton);
    EXPECT_FALSE(widget_->isStripShown());

    widget_->startBlinking();
    // The double click goes to the caution widget itself, at a point far below the strip, so
    // closing this way needs no hit on the strip.
    QTest::mouseDClick(widget_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_FALSE(widget_->isStripShown());
}

TEST_F(CautionTest, HoveringFillsTheCross)
{
    widget_->startBlinking();
    for (int i = 0; i < 6; ++i)
        widget_->inc();
    QCrossWidget *cross = widget_->cross();
    const QColor fill(230, 230, 190);
    QEvent enter(QEvent::Enter);
    // The events are sent straight to the cross, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(cross, &enter);
    EXPECT_TRUE(cross->isHovered());
    EXPECT_EQ(cross->grab().toImage().pixelColor(6, 3), fill);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cross, &leave);
    EXPECT_FALSE(cross->isHovered());
    EXPECT_NE(cross->grab().toImage().pixelColor(6, 3), fill);
}

TEST_F(CautionTest, TheStripShowsItsText)
{
    EXPECT_EQ(widget_->text(), "Be carefull: using advanced search settings may cause reduce results!");
    EXPECT_EQ(widget_->label()->text(), widget_->text());
}

} // namespace
