/*
 * Shows the question about a slow file and the message pop-ups. For the question, the caller sets
 * the limit, countdown and location, then ask fills in the texts, starts the timer and blocks
 * until a button, a close or the last tick ends the dialog; answer and applyToAll are read
 * afterwards. Pop-ups count themselves from construction to destruction, and that count picks the
 * place of the next one in the stack.
 */
#include "agent/agentdialogs.h"

#include "core/settingsfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Read when prepare starts the timer, so a countdown already running keeps its interval.
std::atomic<int> g_tickMs{1000};
// Raised in setUp and lowered in the destructor; both constructors go through setUp, which keeps
// the two in balance.
std::atomic<int> g_livePopups{0};

// text elided at its start: "..." and as much of its end as fits into room.
QString elideStart(const QString &text, const QFontMetrics &fm, int room, bool *elided)
{
    *elided = false;
    if (fm.horizontalAdvance(text) <= room)
        return text;
    *elided = true;
    QString shown = QStringLiteral("...") + text;
    // Drops the character right after the dots until the rest fits. With a fixed-width font and
    // room for 10 characters, "/home/a/file.txt" becomes "...ile.txt". The size test ends the loop
    // at the bare dots when room is tiny or negative.
    while (shown.size() > 3 && fm.horizontalAdvance(shown) > room)
        shown.remove(3, 1);
    return shown;
}

} // namespace

// ---------------------------------------------------------------- MouseFilterClick

MouseFilterClick::MouseFilterClick(QObject *parent) : QObject(parent) {}

// The filter is installed on the label but toggles its own parent, the check box. It returns false
// so that the label still receives the press.
bool MouseFilterClick::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLabel *>(watched)) {
        if (auto *box = qobject_cast<QCheckBox *>(parent()))
            box->setChecked(!box->isChecked());
    }
    return false;
}

// ---------------------------------------------------------------- LargeFileIndexingQuery

LargeFileIndexingQuery::LargeFileIndexingQuery(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("countdown"));
    setObjectName(QStringLiteral("LargeFileIndexingQuery"));
    setWindowTitle(tr("Warning"));
    resize(521, 409);

    auto *outer = new QVBoxLayout(this);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame_2"));
    outer->addWidget(m_frame);
    auto *layout = new QVBoxLayout(m_frame);

    m_heading = new QLabel(tr("<B>Attention.</B><br>Indexing of the file"), m_frame);
    m_heading->setObjectName(QStringLiteral("label"));
    m_mainText = new QLabel(m_frame);
    m_mainText->setObjectName(QStringLiteral("MainText"));
    // Plain text, so that a path containing something like a tag is shown literally.
    m_mainText->setTextFormat(Qt::PlainText);
    m_mainText->setFrameShape(QFrame::NoFrame);
    m_explanation = new QLabel(
        tr("may take a long time.<br>You can go on indexing it, skip this file for now, or never index it. "
           "This choice can be made for all files with similar indexing times. To index such files again, "
           "use the \u00abIndexing parameters\u00bb dialog of the \u00abIndex\u00bb menu."),
        m_frame);
    m_explanation->setObjectName(QStringLiteral("label_5"));
    m_explanation->setWordWrap(true);
    m_countdownLabel = new QLabel(m_frame);
    m_countdownLabel->setObjectName(QStringLiteral("BeforeCountdowner"));
    m_countdownLabel->setFixedWidth(400);
    m_countdownLabel->setWordWrap(true);
    m_choose = new QLabel(tr("Please choose:"), m_frame);
    m_choose->setObjectName(QStringLiteral("label_0"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_skip = new QPushButton(tr("&Skip indexing"), m_frame);
    m_skip->setObjectName(QStringLiteral("SkipIndexing"));
    m_skip->setMinimumHeight(25);
    m_accept = new QPushButton(tr("&Index the file"), m_frame);
    m_accept->setObjectName(QStringLiteral("AcceptIndexing"));
    m_accept->setMinimumHeight(25);
    buttons->addStretch();
    buttons->addWidget(m_skip, 1);
    buttons->addWidget(m_accept, 1);
    buttons->addStretch();

    auto *applyFrame = new QFrame(m_frame);
    applyFrame->setObjectName(QStringLiteral("frame_3"));
    applyFrame->setMaximumHeight(35);
    auto *applyRow = new QHBoxLayout(applyFrame);
    applyRow->setContentsMargins(0, 0, 0, 0);
    m_applyToAll = new QCheckBox(applyFrame);
    m_applyToAll->setObjectName(QStringLiteral("chkApplyToAll"));
    m_applyToAll->setFixedWidth(16);
    // The caption is a separate label because a check box does not wrap its own text; the event
    // filter installed below makes this label clickable.
    m_applyToAllText = new QLabel(applyFrame);
    m_applyToAllText->setObjectName(QStringLiteral("lbApplyToAll"));
    m_applyToAllText->setFixedWidth(400);
    m_applyToAllText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_applyToAllText->setWordWrap(true);
    applyRow->addWidget(m_applyToAll);
    applyRow->addWidget(m_applyToAllText);
    applyRow->addStretch();

    layout->addWidget(m_heading);
    layout->addWidget(m_mainText);
    layout->addWidget(m_explanation);
    layout->addWidget(m_countdownLabel);
    layout->addWidget(m_choose);
    layout->addLayout(buttons);
    layout->addWidget(applyFrame);

    connect(m_timer, &QTimer::timeout, this, &LargeFileIndexingQuery::inc);
    m_applyToAll->setChecked(false);
    // Owned by the check box, so the filter is deleted together with the object it toggles.
    m_applyToAllText->installEventFilter(new MouseFilterClick(m_applyToAll));
    connect(m_accept, &QPushButton::clicked, this, &LargeFileIndexingQuery::onAcceptButton);
    connect(m_skip, &QPushButton::clicked, this, &LargeFileIndexingQuery::onSkipButton);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Non-modal suits prepare followed by show, as runAgent uses it; ask switches to modal itself.
    setModal(false);
    // Has to come after both buttons have been created, since it changes them.
    setDefaultAnswer(false);
}

void LargeFileIndexingQuery::setTickInterval(int ms)
{
    // A timer with interval 0 would fire on every pass of the event loop, so values below 1 fall
    // back to one second.
    g_tickMs = ms > 0 ? ms : 1000;
}

// Decides only what the Enter key does; a countdown that runs out does not press the default
// button. Auto-default is switched along with it, otherwise the other button would become the
// default on gaining focus.
void LargeFileIndexingQuery::setDefaultAnswer(bool indexFile)
{
    m_accept->setDefault(indexFile);
    m_accept->setAutoDefault(indexFile);
    m_skip->setDefault(!indexFile);
    m_skip->setAutoDefault(!indexFile);
}

bool LargeFileIndexingQuery::applyToAll() const
{
    return m_applyToAll->isChecked();
}

// Returns the label's source text, so the number comes with its <B> tags.
QString LargeFileIndexingQuery::countdownText() const
{
    return m_countdownLabel->text();
}

// The path as elided for display; empty until the first show event fills the label.
QString LargeFileIndexingQuery::locationShown() const
{
    return m_mainText->text();
}

void LargeFileIndexingQuery::showCountdown()
{
    m_countdownLabel->setText(
        tr("Indexing of the file will be stopped or continued automatically in <B>%1</B> seconds.")
            .arg(m_countdown));
}

// The limit and countdown must be set before this call, because the texts are built here; the
// location may follow until the dialog is shown.
void LargeFileIndexingQuery::prepare()
{
    m_applyToAllText->setText(
        tr("Apply to all files whose indexing takes more than %1 minutes.").arg(m_timeLimit));
    m_timer->start(g_tickMs);
    showCountdown();
}

int LargeFileIndexingQuery::ask()
{
    prepare();
    setModal(true);
    const int result = exec();
    // Escape or the window's close button ends exec without passing through a handler that stops
    // the timer.
    m_timer->stop();
    return result;
}

void LargeFileIndexingQuery::inc()
{
    // Tested before the decrement, so 0 stays visible for one tick: a countdown of 2 shows 2, 1, 0
    // and closes on the third tick. m_answer is left as it was. The field itself is used up, so
    // asking again needs a new setCountdown.
    if (m_countdown <= 0) {
        m_timer->stop();
        done(0);
        return;
    }
    --m_countdown;
    showCountdown();
}

void LargeFileIndexingQuery::onAcceptButton()
{
    m_timer->stop();
    // Both buttons finish with 1, so the stored answer is what tells them apart; it is set before
    // done lets ask return.
    m_answer = IndexFile;
    done(1);
}

void LargeFileIndexingQuery::onSkipButton()
{
    m_timer->stop();
    m_answer = SkipFile;
    done(1);
}

void LargeFileIndexingQuery::showEvent(QShowEvent *event)
{
    const QMargins margins = layout()->contentsMargins();
    // Width left for the path: the dialog's width less the outer margins, the line widths of frame
    // and label, and the inner margin, whose left side is counted twice for both sides.
    const int room = width() - margins.left() - margins.right() - 2 * m_frame->lineWidth() -
                     2 * m_mainText->lineWidth() - 2 * m_frame->layout()->contentsMargins().left();
    bool elided = false;
    m_mainText->setText(elideStart(m_location, m_mainText->fontMetrics(), room, &elided));
    // A tool tip is rich text whenever it looks like it: the path goes in escaped.
    m_mainText->setToolTip(elided ? QStringLiteral("<p style='white-space:pre'>") + m_location.toHtmlEscaped()
                                  : QString());
    // Freezes the size, so the path elided for this width keeps fitting.
    setFixedSize(size());
    QDialog::showEvent(event);
}

// ---------------------------------------------------------------- QUserMessage

QUserMessage::QUserMessage(const QString &text, const QString &title, const QPixmap &pixmap, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::WindowStaysOnTopHint)
{
    // Must come first: it creates the child widgets, fixes the size that placement uses and adds
    // this pop-up to the live count.
    setUp();
    m_iconView->setPixmap(pixmap);
    setWindowTitle(title);
    m_messageView->setText(text);

    SettingsPtr settings = userSettings();
    double opacity = settings->value(QStringLiteral("USER_MESSAGES_DEFAULT/transparency"), 0.0).toDouble();
    const uint position = settings->value(QStringLiteral("USER_MESSAGES_DEFAULT/position"), 0).toUInt();
    // The stored value is used directly as opacity. A missing key gives 0.0 and so a fully opaque
    // window, as do negative values, values above 1 and NaN, which the negated comparison catches.
    if (!(opacity > 0.0) || opacity > 1.0)
        opacity = 1.0;
    setWindowOpacity(opacity);

    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The count already includes this pop-up, so the first one gets n = 1.
        const QPoint at = placement(liveCount(), size(), screen->availableGeometry(), position);
        if (!at.isNull())
            move(at);
    }
    // The message view's own style sheet, set in setUp, takes precedence, so its text stays black.
    setStyleSheet(QStringLiteral("background-color: white; color: blue;"));
}

// An empty tool window that is not positioned here, yet it counts as live and so shifts the place
// of later pop-ups.
QUserMessage::QUserMessage(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setUp();
}

void QUserMessage::setUp()
{
    ++g_livePopups;
    setObjectName(QStringLiteral("QUserMessageClass"));
    // Closing deletes the object, so an instance has to be created with new and not be used after
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("QUserMessage"));
    setFixedSize(370, 70);
    m_iconView = new QLabel(QStringLiteral("TextLabel"), this);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->setGeometry(10, 10, 41, 41);
    m_iconView->setFrameShape(QFrame::NoFrame);
    m_messageView = new QTextEdit(this);
    m_messageView->setObjectName(QStringLiteral("messageView"));
    m_messageView->setGeometry(60, 10, 301, 51);
    m_messageView->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    m_messageView->setFrameShape(QFrame::NoFrame);
    m_messageView->setFrameShadow(QFrame::Sunken);
    m_messageView->setLineWidth(2);
    m_messageView->setReadOnly(true);
}

QUserMessage::~QUserMessage()
{
    --g_livePopups;
}

int QUserMessage::liveCount()
{
    return g_livePopups;
}

QString QUserMessage::text() const
{
    return m_messageView->toPlainText();
}

QPoint QUserMessage::placement(int n, const QSize &size, const QRect &area, unsigned position)
{
    if (position > 1)
        return QPoint();
    const int step = size.height() + 27;
    // As many as fit between the corner and the far edge; then the stack starts again.
    const int room = position == 0 ? area.height() - 37 : area.height() - 100 - size.height();
    // At least 1, because the next line takes a remainder by it.
    const int fit = qMax(1, room / step);
    // For a 370 x 70 pop-up in a 1920 x 1040 area at the origin, position 0 gives step 97, room
    // 1003 and fit 10. n = 1 lands at (1519, 905), n = 10 at y = 32, and n = 11 has k = 1 again.
    const int k = ((qMax(1, n) - 1) % fit) + 1;
    const int x = qMax(area.left(), area.right() - size.width() - 30);
    const int y = position == 0 ? area.bottom() - k * step - 37 : area.top() + k * step + 100;
    // The inner qMax keeps the upper bound from falling below the lower one when the area is
    // shorter than the pop-up, which then sits at the top edge.
    return QPoint(x, qBound(area.top(), y, qMax(area.top(), area.bottom() - size.height())));
}

QPixmap informationIconPixmap()
{
    // The picture comes from the current style, so a QApplication must exist before this is
    // called.
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
}
