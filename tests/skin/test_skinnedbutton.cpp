// Skinned buttons, edits and labels: the press and release table, icons, cursors,
// caption places and text styles.

#include "skin/skinnedbutton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a zone from a 4x4 picture of one colour, with source and size covering the whole picture.
// It is created with new and handed to addZone; the tests do not delete it.
TSkinZone *flatZone(const QString &name, const QColor &c)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(c);
    auto *z = new TSkinZone;
    z->name = name;
    z->picture = QPixmap::fromImage(img);
    z->source = QRect(0, 0, 4, 4);
    z->size = QRect(0, 0, 4, 4);
    z->mode = TSkinZone::Stretch;
    return z;
}

// Sends the event straight to the widget, so hover tests do not depend on where the real pointer
// is. sendEvent returns after the handler has run and does not take the event over, so it can live
// on the stack.
void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A 60x24 button with one element for each look: state 0 is normal, 1 pressed, 2 checked and 3
// disabled.
struct ButtonFixture : ::testing::Test
{
    ButtonFixture()
    {
        // Each element gets a zone object of its own, since flatZone makes a new one per call.
        for (auto *e : {&normal, &pressed, &checked, &disabled})
            e->addZone(flatZone("center", Qt::gray));
        button.setPressedSkin(&pressed);
        button.setCheckedSkin(&checked);
        button.setDisabledSkin(&disabled);
        button.resize(60, 24);
    }
    // Declared before the button, so the elements are built first and destroyed last; the button
    // holds pointers to them.
    TWidgetSkin normal, pressed, checked, disabled;
    QSkinnedButton button{"b", "Find", 0, nullptr, nullptr, &normal};
};

} // namespace

TEST_F(ButtonFixture, PressAndReleaseTable)
{
    // One row per way to press. A left press takes state 0 to 1 and the release takes 1 back to 0,
    // while 2 and 3 hold their number. Where the release happens does not matter: "drag off" lets
    // go outside the 60x24 area and still counts as a click. State 3 and the right button give no
    // click.
    struct Case
    {
        const char *what;
        int start;
        Qt::MouseButton mouse;
        QPoint releaseAt;
        int afterPress;
        int afterRelease;
        int clicks;
        // The signal's first argument, true only for the button that was checked.
        bool clickArg;
    } cases[] = {
        {"unchecked", 0, Qt::LeftButton, QPoint(30, 12), 1, 0, 1, false},
        {"pressed state", 1, Qt::LeftButton, QPoint(30, 12), 1, 0, 1, false},
        {"checked", 2, Qt::LeftButton, QPoint(30, 12), 2, 2, 1, true},
        {"disabled state", 3, Qt::LeftButton, QPoint(30, 12), 3, 3, 0, false},
        {"drag off", 0, Qt::LeftButton, QPoint(-40, 90), 1, 0, 1, false},
        {"right button", 0, Qt::RightButton, QPoint(30, 12), 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Rows end in different states, so each one sets its own start; the spy is also new per
        // row and counts from 0.
        button.setState(c.start);
        QSignalSpy spy(&button, &QSkinnedButton::click);
        QTest::mousePress(&button, c.mouse, Qt::NoModifier, QPoint(30, 12));
        EXPECT_EQ(button.state(), c.afterPress) << c.what;
        QTest::mouseRelease(&button, c.mouse, Qt::NoModifier, c.releaseAt);
        EXPECT_EQ(button.state(), c.afterRelease) << c.what;
        ASSERT_EQ(spy.count(), c.clicks) << c.what;
        // Without a click the spy holds no entry to read.
        if (c.clicks) {
            EXPECT_EQ(spy[0][0].toBool(), c.clickArg) << c.what;
            EXPECT_EQ(spy[0][1].value<QObject *>(), &button) << c.what;
        }
        EXPECT_FALSE(button.isPressed()) << c.what;
    }
    // The element follows the state; state 3 keeps its look through press and release.
    button.setState(3);
    EXPECT_EQ(button.currentSkin(), &disabled);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.currentSkin(), &disabled);
}

TEST_F(ButtonFixture, CheckedAndEnabledStates)
{
    button.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.state(), 2);
    button.setEnabledState(false);
    EXPECT_FALSE(button.isEnabledState());
    EXPECT_EQ(button.state(), 3);
    button.setEnabledState(true);
    // Checked and disabled share one state number, so disabling overwrites the check and enabling
    // leads to 0, not back to 2.
    EXPECT_EQ(button.state(), 0);
    EXPECT_FALSE(button.isChecked());

    // A receiver may check the button during the click: it then stays checked.
    QObject::connect(&button, &QSkinnedButton::click, &button,
                     [this](bool, QObject *) { button.setChecked(true); });
    // The press gives 1, the release sends the signal and the receiver sets 2. A release that put
    // the state back to 0 after the signal without looking would wipe out the receiver's change.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.state(), 2);
}

TEST_F(ButtonFixture, CaptionClickIsReportedAsLabelClick)
{
    button.setState(2);
    QSignalSpy spy(&button, &QSkinnedButton::click_label);
    // A press alone is enough and the right button counts too, unlike a click on the button
    // itself. The flag is true because the state is 2.
    QTest::mousePress(button.captionLabel(), Qt::RightButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_EQ(spy[0][1].value<QObject *>(), &button);
}

// "#ff0000,128,9,iu": a half-transparent red, 9-point, italic, underlined caption of
// weight 50; without flags the earlier weight, italic and underline stay.
TEST(TextStyle, ColourAlphaSizeAndFlags)
{
    TWidgetSkin e;
    e.setParameter("text_normal", {"#ff0000", "128", "9", "iu"});
    QSkinnedButton button("b", "Caption", 0, nullptr, nullptr, &e);
    QLabel *caption = button.captionLabel();
    // The colour has to be set for all three groups, or the caption would change colour when its
    // window loses focus or the widget is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(caption->palette().color(group, QPalette::WindowText), QColor(255, 0, 0, 128));
    EXPECT_EQ(caption->font().pointSize(), 9);
    EXPECT_TRUE(caption->font().italic());
    EXPECT_TRUE(caption->font().underline());
    EXPECT_EQ(caption->font().weight(), 50);

    QLabel label("x");
    QFont bold = label.font();
    bold.setWeight(QFont::Bold);
    bold.setItalic(true);
    label.setFont(bold);
    TWidgetSkin plain;
    plain.setParameter("text_searchbar", {"#0000ff", "255", "11"});
    // Two fields are too few: the line is ignored as a whole, so the label keeps the blue of the
    // style applied before it.
    plain.setParameter("short", {"#00ff00", "255"});
    // With five fields the colour and size still apply, but the "b" is not read as flags.
    plain.setParameter("long", {"#00ff00", "255", "12", "b", "extra"});
    applySkinTextStyle(&plain, "text_searchbar", &label);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(label.font().pointSize(), 11);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_TRUE(label.font().italic());
    applySkinTextStyle(&plain, "short", &label);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    applySkinTextStyle(&plain, "long", &label);
    EXPECT_EQ(label.font().pointSize(), 12);
    EXPECT_TRUE(label.font().italic()); // flags apply only with exactly four fields
    // No element is a permitted argument; the call only has to return.
    applySkinTextStyle(nullptr, "long", &label);
}

TEST(SkinnedButtonLook, MouseOverStylesIconsAndCursors)
{
    // The three pictures differ in width, 8, 9 and 10, so the width alone tells which one is
    // shown.
    QPixmap normalIcon(8, 8), overIcon(9, 9), overrideIcon(10, 10);
    normalIcon.fill(Qt::red);
    overIcon.fill(Qt::green);
    overrideIcon.fill(Qt::blue);
    TWidgetSkin e;
    e.addImage("n", &normalIcon);
    e.addImage("o", &overIcon);
    e.setParameter("icon", {"n"});
    e.setParameter("icon_mouseover", {"o"});
    e.setParameter("text_normal", {"#101010", "255", "9"});
    e.setParameter("text_mouseover", {"#202020", "255", "9"});
    e.setParameter("text_nonzero", {"#303030", "255", "9"});
    e.setParameter("cursor_normal", {"Hand"});
    e.setParameter("cursor_mouseover", {"hand"});
    QSkinnedButton button("b", "Caption", 0, nullptr, nullptr, &e);
    QSignalSpy entered(&button, &QSkinnedButton::evtEnter);
    QSignalSpy left(&button, &QSkinnedButton::evtLeave);

    ASSERT_TRUE(button.shownIcon());
    EXPECT_EQ(button.shownIcon()->width(), 8);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor); // "Hand" is not "hand"
    EXPECT_EQ(button.captionLabel()->palette().color(QPalette::WindowText), QColor("#101010"));
    enter(&button);
    EXPECT_TRUE(button.isMouseOver());
    EXPECT_EQ(button.shownIcon()->width(), 9);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.captionLabel()->palette().color(QPalette::WindowText), QColor("#202020"));
    button.setNonZero(true);
    // The pointer is still over the button, so this shows that the non-zero style goes before the
    // mouse-over style.
    button.updateState();
    EXPECT_EQ(button.captionLabel()->palette().color(QPalette::WindowText), QColor("#303030"));
    leave(&button);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(button.shownIcon()->width(), 8);

    // An empty override keeps the element's icon; a real one wins.
    const QPixmap empty;
    button.setIcons(&empty, nullptr, nullptr);
    EXPECT_EQ(button.shownIcon()->width(), 8);
    button.setIcons(&overrideIcon, nullptr, nullptr);
    EXPECT_EQ(button.shownIcon()->width(), 10);
    // Over the button without a mouse-over override: the element's mouse-over icon.
    enter(&button);
    EXPECT_EQ(button.shownIcon()->width(), 9);
    leave(&button);

    // Disabled in the toolkit's sense: the disabled picture, or no icon at all.
    button.setEnabled(false);
    EXPECT_EQ(button.shownIcon(), nullptr);
    EXPECT_TRUE(button.iconLabel()->isHidden());
    // The third picture is the one for the disabled button. It is 8 wide and is shown although the
    // normal override of width 10 is set as well.
    button.setIcons(&overrideIcon, nullptr, &normalIcon);
    EXPECT_EQ(button.shownIcon()->width(), 8);
    button.setEnabled(true);

    // "icon" with two fields clears the element's icon.
    TWidgetSkin two;
    two.addImage("n", &normalIcon);
    two.setParameter("icon", {"n", "n"});
    QSkinnedButton other("c", "", 0, nullptr, nullptr, &two);
    // The same picture name works above as a single field, so it is the field count that leaves
    // this button without an icon. Its empty text hides the caption too.
    EXPECT_EQ(other.shownIcon(), nullptr);
    EXPECT_TRUE(other.captionLabel()->isHidden());
}

// Caption mode 4: "textover_adjust" 0,-3 lifts the caption 3 pixels only while the
// pointer is over the button.
TEST(SkinnedButtonLook, FloatingCaptionOffsets)
{
    QPixmap icon(40, 30);
    icon.fill(Qt::red);
    TWidgetSkin e;
    e.addImage("i", &icon);
    e.setParameter("icon", {"i"});
    e.setParameter("textover_adjust", {"0", "-3"});
    QSkinnedButton button("b", "Files", 4, nullptr, nullptr, &e);
    button.resize(80, 40);
    button.show();
    // The caption is centred by its own minimum width, so the expected place is computed from the
    // label and holds for any font.
    const int expectedX = (80 - button.captionLabel()->minimumSizeHint().width()) / 2;
    EXPECT_EQ(button.captionOffsetOver(), QPoint(0, -3));
    EXPECT_EQ(button.captionOffsetAway(), QPoint(0, 0));
    EXPECT_EQ(button.captionLabel()->pos(), QPoint(expectedX, 0));
    enter(&button);
    EXPECT_EQ(button.captionLabel()->pos(), QPoint(expectedX, -3));
    leave(&button);
    EXPECT_EQ(button.captionLabel()->pos(), QPoint(expectedX, 0));
    // A new text is placed with the offset used away from the pointer.
    enter(&button);
    button.setText("E-mails");
    EXPECT_EQ(button.captionLabel()->pos().y(), 0);
    // The new text has another width, so the horizontal place is worked out again and not kept
    // from "Files".
    EXPECT_EQ(button.captionLabel()->pos().x(), (80 - button.captionLabel()->minimumSizeHint().width()) / 2);
}

TEST(SkinnedButtonLook, EmbossedCaptionFollowsChecked)
{
    TWidgetSkin e;
    // The last argument selects the embossed caption class; the cast below gives null for any
    // other label.
    QSkinnedButton button("b", "Files on PC", 4, nullptr, nullptr, &e, Qt::WindowFlags(), true);
    auto *caption = qobject_cast<QLabelBookmarks *>(button.captionLabel());
    ASSERT_TRUE(caption);
    EXPECT_FALSE(caption->checkedColouring());
    button.setChecked(true);
    EXPECT_TRUE(caption->checkedColouring());
    button.setChecked(false);
    EXPECT_FALSE(caption->checkedColouring());

    // Dark text lies on top until the button is checked.
    caption->resize(caption->sizeHint());
    // Counts pixels that match a colour exactly. Smoothed glyph edges have mixed colours and are
    // not counted, so the totals depend on the font and are only compared with each other.
    auto topColourCount = [caption](const QColor &c) {
        const QImage img = caption->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += QColor(img.pixel(x, y)) == c;
        return n;
    };
    // Taken before the button is checked, because checking recolours the same caption.
    const int darkUnchecked = topColourCount(QColor("#00326e"));
    button.setChecked(true);
    EXPECT_GT(darkUnchecked, topColourCount(QColor("#00326e")));
}

TEST(SkinnedTextEdit, TextReadOnlyAndColourRules)
{
    TWidgetSkin e;
    e.setParameter("text_normal", {"#123456", "255", "9"});
    QSkinnedTextEdit edit(nullptr);
    edit.edit()->setMaxLength(100);
    edit.setText("http://example.org/a/long/address");
    // QLineEdit leaves the cursor at the end after setText; here it must be at 0, so that a long
    // address shows its beginning.
    EXPECT_EQ(edit.edit()->cursorPosition(), 0);
    EXPECT_EQ(edit.text(), "http://example.org/a/long/address");
    edit.setReadOnly(true);
    EXPECT_TRUE(edit.edit()->isReadOnly());
    edit.setNormalSkin(&e);
    // One element serves both looks, so going to state 1 keeps the same text colour.
    edit.setPressedSkin(&e);
    edit.setState(1);
    EXPECT_EQ(edit.edit()->styleSheet(),
              "border: none;padding: 0;background-color: transparent; color:#123456; "
              "color:#123456;");
}
