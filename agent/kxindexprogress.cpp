/*
 * Turns the indexing states and progress records into the texts, buttons and movie of one window.
 * State changes reach indexStateChanged, which swaps the movie and runs applyState; that starts
 * and stops the one-second timer behind updateLabelTime and sets the times the duration is
 * computed from. progressInfo and nextIndexSelected bring the counters, the location and the index
 * path. The pause and stop buttons emit requests rather than touching the state, so a click shows
 * its effect once the state itself changes. After stopVisualization has set m_stopped, the slots
 * that refresh the window return at once.
 */
#include "agent/kxindexprogress.h"

#include "agent/traypresenter.h"
#include "core/settingsfiles.h"
#include "indexing/idleobserver.h"
#include "indexing/indexingstate.h"
#include "indexing/logjournal.h"
#include "vfs/vfsregistry.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

namespace {

// The opener is one for the whole process, so this lock guards it: setFileOpener replaces it and
// btnShowLog_onClicked copies it.
std::mutex g_openerMutex;
KXIndexProgress::FileOpener g_opener;

bool isOneOf(IndexState s, std::initializer_list<IndexState> states)
{
    for (IndexState x : states)
        if (s == x)
            return true;
    return false;
}

QLabel *label(QWidget *parent, const char *name, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Paths, filter names and the states' own texts come from outside: never rich text.
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Takes a value already divided by 1048576. QString::number ignores the locale, so 1.5 gives
// "1.500 MB" with a point in any language.
QString mebibytes(double value)
{
    return QString::number(value, 'f', 3) + QStringLiteral(" MB");
}

} // namespace

// The order of the steps matters: the location box gets its height before restorePlacement
// measures the window to centre it, and restorePlacement loads m_background before retranslateUi
// labels the mode button from it.
KXIndexProgress::KXIndexProgress(QWidget *parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_movie(new QMovie(this))
{
    setObjectName(QStringLiteral("KXIndexProgressClass"));
    // Without this Qt may end the event loop when this is the last window to be closed, while the
    // agent must go on in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);

    lbIcon = label(this, "lbIcon");
    lbIndexingState = label(this, "lbIndexingState", true);
    lbStartTime = label(this, "lbStartTime");
    lbStartTimeText = label(this, "lbStartTimeText");
    lbDuration = label(this, "lbDuration");
    lbDurationText = label(this, "lbDurationText");
    lbIndexName = label(this, "lbIndexName");
    lbIndexNameText = label(this, "lbIndexNameText");
    lbFilterName = label(this, "lbFilterName");
    lbFilterNameText = label(this, "lbFilterNameText");
    lbProcess = label(this, "lbProcess");
    txtLocation = new QPlainTextEdit(this);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    lbObjectsProcess = label(this, "lbObjectsProcess");
    lbFileProcessedText = label(this, "lbFileProcessedText");
    lbSkipObjects = label(this, "lbSkipObjects");
    lbFileFailedText = label(this, "lbFileFailedText");
    lbProcessObjectsSize = label(this, "lbProcessObjectsSize");
    lbProcessedFilesSizeText = label(this, "lbProcessedFilesSizeText");
    lbIndexSize = label(this, "lbIndexSize");
    lbIndexSizeText = label(this, "lbIndexSizeText");
    btnPause = new QPushButton(this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    btnStop = new QPushButton(this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnBackground = new QPushButton(this);
    btnBackground->setObjectName(QStringLiteral("btnBackground"));
    btnShowLog = new QPushButton(this);
    btnShowLog->setObjectName(QStringLiteral("btnShowLog"));

    auto *main = new QVBoxLayout(this);
    // The window takes the size of its contents: a higher location box or wider buttons resize it,
    // the user cannot.
    main->setSizeConstraint(QLayout::SetFixedSize);
    auto *top = new QHBoxLayout;
    top->addWidget(lbIcon);
    top->addWidget(lbIndexingState);
    top->addStretch();
    main->addLayout(top);

    auto *times = new QGridLayout;
    times->addWidget(lbStartTime, 0, 0);
    times->addWidget(lbStartTimeText, 0, 1);
    times->addWidget(lbDuration, 1, 0);
    times->addWidget(lbDurationText, 1, 1);
    times->setColumnStretch(1, 1);
    main->addLayout(times);

    auto *indexRow = new QHBoxLayout;
    indexRow->setContentsMargins(0, 6, 0, 0);
    indexRow->addWidget(lbIndexName);
    indexRow->addWidget(lbIndexNameText, 1);
    main->addLayout(indexRow);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 6);
    filterRow->addWidget(lbFilterName);
    filterRow->addWidget(lbFilterNameText, 1);
    main->addLayout(filterRow);

    main->addWidget(lbProcess);
    main->addWidget(txtLocation);

    auto *counters = new QGridLayout;
    counters->addWidget(lbObjectsProcess, 0, 0);
    counters->addWidget(lbFileProcessedText, 0, 1);
    counters->addWidget(lbSkipObjects, 1, 0);
    counters->addWidget(lbFileFailedText, 1, 1);
    counters->addWidget(lbProcessObjectsSize, 2, 0);
    counters->addWidget(lbProcessedFilesSizeText, 2, 1);
    counters->addWidget(lbIndexSize, 3, 0);
    counters->addWidget(lbIndexSizeText, 3, 1);
    counters->setColumnStretch(1, 1);
    main->addLayout(counters);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPause);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnBackground);
    buttons->addWidget(btnShowLog);
    main->addLayout(buttons);

    connect(btnStop, &QPushButton::clicked, this, &KXIndexProgress::btnStop_onClicked);
    connect(btnPause, &QPushButton::clicked, this, &KXIndexProgress::btnPause_onClicked);
    connect(btnBackground, &QPushButton::clicked, this, &KXIndexProgress::btnBackground_onClicked);
    connect(btnShowLog, &QPushButton::clicked, this, &KXIndexProgress::btnShowLog_onClicked);
    // Only wired up here; applyState starts and stops the timer.
    connect(&m_timer, &QTimer::timeout, this, &KXIndexProgress::updateLabelTime);

    m_movie->setFileName(QStringLiteral(":/Resources/actual.png"));
    lbIcon->setMovie(m_movie);
    m_movie->start();

    // The location box: borderless, wrapping anywhere, at most seven lines, looking like
    // the window behind it.
    txtLocation->setFrameShape(QFrame::NoFrame);
    txtLocation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLocation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLocation->setReadOnly(true);
    txtLocation->setTextInteractionFlags(Qt::NoTextInteraction);
    txtLocation->setWordWrapMode(QTextOption::WrapAnywhere);
    QPalette pal = txtLocation->palette();
    // Each colour group needs the change, or the box would stand out again when the window loses
    // the focus or is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, pal.color(g, QPalette::Window));
    txtLocation->setPalette(pal);
    txtLocation->viewport()->setCursor(Qt::ArrowCursor);
    txtLocation->setMinimumWidth(440);
    fitLocationBox();

    restorePlacement();
    connect(foregroundIndexingState(), &IndexingStateT::changed, this, &KXIndexProgress::indexStateChanged);
    retranslateUi();
}

KXIndexProgress::~KXIndexProgress()
{
    savePlacement();
}

void KXIndexProgress::setClock(const Clock &clock)
{
    m_clock = clock;
}

void KXIndexProgress::setFileOpener(const FileOpener &opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = opener;
}

// The start, the pauses and the duration all take their time from here, so a replaced clock moves
// them together.
QDateTime KXIndexProgress::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Splits the seconds into whole days and a rest below one day: 90061 gives 1 day and 3661 s, which
// is 01:01:01. The rest must stay under 86400 because QTime starts again at midnight. A negative
// value, possible after the clock was set back, counts as zero.
QString KXIndexProgress::durationText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400;
    const QString time = QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("hh:mm:ss"));
    if (days == 0)
        return time;
    return QString::number(days) + tr(" day(s) and") + time;
}

// The saved mode is handed on right away, so it holds before the first click on the mode button.
// Saved coordinates win; without them the window is centred in the free area of the primary
// screen: an area 1920 wide starting at 0 and a window 480 wide give x = 720.
void KXIndexProgress::restorePlacement()
{
    SettingsPtr settings = userSettings();
    m_background = settings->value(QStringLiteral("SIZE_POS/ag_indexprogress_background"), false).toBool();
    idleSetSuppressed(m_background);
    // The size must be settled first, since width() and height() enter the centring below.
    adjustSize();
    // Used when no primary screen is reported, so that the centring still has an area to work
    // with.
    QRect area(0, 0, 800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const int x =
        settings->value(QStringLiteral("SIZE_POS/ag_X"), area.x() + (area.width() - width()) / 2).toInt();
    const int y =
        settings->value(QStringLiteral("SIZE_POS/ag_Y"), area.y() + (area.height() - height()) / 2).toInt();
    move(x, y);
}

// Runs from the destructor, so the position and the mode are stored when the window goes, not on
// each move or click.
void KXIndexProgress::savePlacement()
{
    SettingsPtr settings = userSettings();
    settings->setValue(QStringLiteral("SIZE_POS/ag_X"), pos().x());
    settings->setValue(QStringLiteral("SIZE_POS/ag_Y"), pos().y());
    settings->setValue(QStringLiteral("SIZE_POS/ag_indexprogress_background"), m_background);
    settings->sync();
}

// Sets the fixed texts and leaves those that depend on the state to applyState. It passes isChange
// as false, so a language switch during a run keeps the start time, the pause sum and the timer as
// they are.
void KXIndexProgress::retranslateUi()
{
    if (m_stopped)
        return;
    const bool shown = isVisible();
    if (shown)
        hide();
    lbIndexName->setText(tr("Index:"));
    lbFilterName->setText(tr("Filter:"));
    lbObjectsProcess->setText(tr("Objects processed:"));
    lbSkipObjects->setText(tr("Skipped objects:"));
    lbProcessObjectsSize->setText(tr("Processed objects size:"));
    lbIndexSize->setText(tr("Index size:"));
    btnShowLog->setText(tr("Show Log"));
    // The filter line may hold translated text, so both lines are emptied here and filled again by
    // showIndexInfo, called from fitButtons or resizeEvent.
    lbIndexNameText->clear();
    lbFilterNameText->clear();
    fitButtons();
    setWindowTitle(tr("Indexing progress"));
    applyState(foregroundIndexingState()->state(), false);
    if (shown)
        show();
}

// Measures the texts the buttons switch between and gives the whole row the widest one, so it does
// not jump when a label changes. A widest text of 100 pixels makes the minimum 125.
void KXIndexProgress::fitButtons()
{
    const QFontMetrics fm(btnShowLog->font());
    int widest = 0;
    for (const QString &text : {tr("Continue"), tr("Pause"), tr("Stop"), tr("Update"), tr("Foreground mode"),
                                tr("Background mode")})
        widest = qMax(widest, fm.horizontalAdvance(text));
    const int width = widest + 25;
    for (QPushButton *b : {btnPause, btnStop, btnBackground, btnShowLog})
        b->setMinimumWidth(width);
    // An unchanged width brings no resize, and so no resizeEvent to refill the lines retranslateUi
    // emptied; they are filled here instead.
    if (width == m_buttonWidth)
        showIndexInfo();
    m_buttonWidth = width;
}

void KXIndexProgress::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The room for the path and the filter follows the window's width, so both are cut anew. In
    // state None they are left as they are.
    if (!m_stopped && foregroundIndexingState()->state() != IndexState::None)
        showIndexInfo();
}

// Fits the index path and the filter into one line each. The room is the inner width less the
// caption and the spacing: 440 - 50 - 6 leaves 384 pixels. A text that fits has its tooltip
// cleared, or the tip of an earlier, longer one would remain.
void KXIndexProgress::showIndexInfo()
{
    if (m_stopped)
        return;
    const QMargins margins = layout()->contentsMargins();
    // A negative spacing is no usable distance, so 6 pixels take its place.
    const int spacing = layout()->spacing() < 0 ? 6 : layout()->spacing();
    const int inner = qMax(txtLocation->minimumWidth(), width() - margins.left() - margins.right());

    // The index's settings file, shown from its end when it is too long.
    {
        const QString text = m_settingsPath;
        const QFontMetrics fm(lbIndexNameText->font());
        const int room = inner - fm.horizontalAdvance(lbIndexName->text()) - spacing;
        if (fm.horizontalAdvance(text) > room) {
            QString shown = QStringLiteral("...") + text;
            // Drops the character after the leading dots until the rest fits, so the end of the
            // path is what remains. The loop stops at the bare dots even if those are still too
            // wide.
            while (shown.size() > 3 && fm.horizontalAdvance(shown) > room)
                shown.remove(3, 1);
            lbIndexNameText->setText(shown);
            // The tip is rich text so that the path keeps its spaces; the escaping keeps a name
            // such as "a<b" from being read as markup.
            lbIndexNameText->setToolTip(QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped());
        } else {
            lbIndexNameText->setText(text);
            lbIndexNameText->setToolTip(QString());
        }
    }

    // The filter the walk uses.
    const FileFilterMask filter = VFSPluginRegistry::instance()->defaultFilter();
    const QStringList include = filter.includeList();
    const QStringList exclude = filter.excludeList();
    QString text;
    bool fixedText = true;
    // The first include mask decides alone whether the fixed "all files" text is shown; the masks
    // are listed only when it is not a catch-all.
    if (include.isEmpty()) {
        text = tr("Filter is not specified");
    } else if (include.first() == QLatin1String("*.*") || include.first() == QLatin1String("*")) {
        text = tr("All available files");
    } else {
        fixedText = false;
        text = filter.displayName() + QStringLiteral(" (") + include.join(QLatin1Char(','));
        if (!exclude.isEmpty())
            text += QStringLiteral(" exclude:") + exclude.join(QLatin1Char(','));
        text += QLatin1Char(')');
    }
    const QFontMetrics fm(lbFilterNameText->font());
    const int room = inner - fm.horizontalAdvance(lbFilterName->text()) - spacing;
    if (fm.horizontalAdvance(text) > room) {
        QString shown = text + QStringLiteral("...");
        // Here the start is kept: the character before the closing dots goes, so "abcdef..."
        // becomes "abcde...".
        while (shown.size() > 3 && fm.horizontalAdvance(shown) > room)
            shown.remove(shown.size() - 4, 1);
        lbFilterNameText->setText(shown);
        QString tip;
        // The fixed texts have no masks behind them, so only a listed filter gets a tip.
        if (!fixedText) {
            tip = QStringLiteral("<HTML>") + include.join(QLatin1Char(' ')).toHtmlEscaped();
            if (!exclude.isEmpty())
                tip += QStringLiteral("<br>exclude:<br>") + exclude.join(QLatin1Char(' ')).toHtmlEscaped();
        }
        lbFilterNameText->setToolTip(tip);
    } else {
        lbFilterNameText->setText(text);
        lbFilterNameText->setToolTip(QString());
    }
}

// isChange tells a real transition from a mere redraw, such as a language switch. Only a
// transition starts or stops the timer and sets the start and pause times; a redraw that did so
// would restart the duration in the middle of a run.
void KXIndexProgress::applyState(IndexState s, bool isChange)
{
    if (m_stopped)
        return;
    // Both control buttons are locked, and the early return leaves the remaining texts, the start
    // time among them, as the state before set them.
    if (s == IndexState::WaitingCompletion) {
        lbIndexingState->setText(tr("Waiting completion") + QStringLiteral("..."));
        btnPause->setEnabled(false);
        btnStop->setEnabled(false);
        btnShowLog->setEnabled(true);
        return;
    }
    const bool active = isRunState(s);
    btnPause->setEnabled(active);
    btnPause->setText(s == IndexState::Paused ? tr("Continue") : tr("Pause"));
    btnShowLog->setEnabled(true);
    btnStop->setEnabled(true);
    btnStop->setText(active ? tr("Stop") : tr("Update"));
    btnBackground->setText(m_background ? tr("Foreground mode") : tr("Background mode"));

    const bool finished = isOneOf(s, {IndexState::Stopped, IndexState::Packing, IndexState::Aborted,
                                      IndexState::Completed, IndexState::Failed});
    // After a run the box still holds its last location and the caption says so; with an empty box
    // there is no caption.
    if (finished && !txtLocation->toPlainText().isEmpty())
        lbProcess->setText(tr("Last indexed object:"));
    else if (isOneOf(s, {IndexState::Active, IndexState::Indexing, IndexState::Resumed, IndexState::Paused}))
        lbProcess->setText(tr("Now indexing") + QLatin1Char(':'));
    else
        lbProcess->clear();

    switch (s) {
    case IndexState::None:
        lbIndexingState->clear();
        m_pausedSeconds = 0;
        break;
    case IndexState::Active:
        lbIndexingState->setText(tr("Now indexing"));
        break;
    case IndexState::Indexing:
        // A new run: m_start is set before the common part below prints it. The pause time of the
        // run before is dropped, or it would be taken off this run's duration.
        if (isChange) {
            showIndexInfo();
            m_start = now();
            m_pausedSeconds = 0;
            m_timer.start(1000);
            txtLocation->clear();
            fitLocationBox();
        }
        lbIndexingState->setText(tr("Now indexing"));
        break;
    case IndexState::Stopped:
    case IndexState::Aborted:
    case IndexState::Completed:
    case IndexState::Failed: {
        if (isChange) {
            m_timer.stop();
            showIndexInfo();
        }
        // A stopped run tells why in its own words.
        const QString text = foregroundIndexingState()->text();
        if (!text.isEmpty())
            lbIndexingState->setText(text);
        else if (s == IndexState::Completed)
            lbIndexingState->setText(tr("Indexing completed"));
        else if (s == IndexState::Failed)
            lbIndexingState->setText(tr("Indexing failed"));
        else if (s == IndexState::Aborted)
            lbIndexingState->setText(tr("Indexing aborted"));
        else
            lbIndexingState->setText(tr("Indexing stopped"));
        break;
    }
    case IndexState::Resumed:
        // Adds the pause just ended to the sum updateLabelTime subtracts: paused from 10:00:00 to
        // 10:05:00 adds 300. Clearing m_pauseStart keeps a second Resumed from counting it again.
        if (isChange) {
            if (m_pauseStart.isValid())
                m_pausedSeconds += m_pauseStart.secsTo(now());
            m_pauseStart = QDateTime();
            m_timer.start(1000);
        }
        lbIndexingState->setText(tr("Now indexing"));
        break;
    // The timer goes on during a pause, but updateLabelTime leaves the duration alone in this
    // state, so the time stands still and only the index size is refreshed.
    case IndexState::Paused:
        if (isChange)
            m_pauseStart = now();
        lbIndexingState->setText(tr("Now paused"));
        break;
    case IndexState::Packing:
        lbIndexingState->setText(tr("Packing indexing"));
        break;
    default:
        break;
    }

    // Before the first run m_start is invalid and the label stays empty; after a run it keeps that
    // run's start.
    if (m_start.isValid())
        lbStartTimeText->setText(m_start.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("   ") +
                                 m_start.toString(QStringLiteral("dd.MM.yyyy")));
    lbDuration->setText(tr("Duration:"));
    if (active)
        lbStartTime->setText(tr("Begin at:"));
    else if (m_start.isValid())
        lbStartTime->setText(tr("Recent indexing date:"));
    else
        lbStartTime->clear();
    // Refreshes now instead of at the next tick. For Completed the duration stays at its last
    // tick, since updateLabelTime does not count in that state, and only the index size changes.
    if (isOneOf(s, {IndexState::Active, IndexState::Indexing, IndexState::Resumed, IndexState::Completed}))
        updateLabelTime();
}

// The duration is the time since m_start less the pauses: 600 s with 120 s paused shows 00:08:00.
// The size is the sum of the files directly in the index's directory, hidden and system ones
// included, subdirectories left out. The directory is read anew on each call, so on each tick too.
void KXIndexProgress::updateLabelTime()
{
    if (m_stopped)
        return;
    const IndexState s = foregroundIndexingState()->state();
    if (m_start.isValid() &&
        isOneOf(s, {IndexState::Active, IndexState::Indexing, IndexState::Resumed, IndexState::Packing}))
        lbDurationText->setText(durationText(m_start.secsTo(now()) - m_pausedSeconds));

    double total = 0;
    if (!m_settingsPath.isEmpty()) {
        const QFileInfoList entries = QDir(indexDirFromDataFile(m_settingsPath))
                                          .entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries)
            total += double(entry.size()) / 1048576.0;
    }
    lbIndexSizeText->setText(mebibytes(total));
}

// The two tasks report separately, so a record overwrites only its own task's figures and the
// labels show the sum: 30 foreground and 12 background objects give 42. The figures are taken as
// totals, not as increments.
void KXIndexProgress::progressInfo(bool current, const ProgressNodeInfoCPtr &progress, bool background)
{
    if (m_stopped || !progress)
        return;
    QString location;
    {
        QMutexLocker lock(&m_counters);
        const double size = double(progress->processedSize) / 1048576.0;
        if (background) {
            m_bgSizeMiB = size;
            m_bgObjects = progress->processedObjects;
            m_bgSkipped = progress->skippedObjects;
        } else {
            m_sizeMiB = size;
            m_objects = progress->processedObjects;
            m_skipped = progress->skippedObjects;
        }
        lbProcessedFilesSizeText->setText(mebibytes(m_sizeMiB + m_bgSizeMiB));
        lbFileProcessedText->setText(QString::number(m_objects + m_bgObjects));
        lbFileFailedText->setText(QString::number(m_skipped + m_bgSkipped));
    }
    const vfs::VFSLoc &loc = current ? progress->currentObject : progress->lastIndexedObject;
    location = loc.toDisplayText();
    // A record without a location (the tick after a run) keeps the last one shown.
    if (!location.isEmpty() && txtLocation->toPlainText() != location) {
        // Set only on a real change, since a new text means new wrapping and perhaps a new window
        // height.
        txtLocation->setPlainText(location);
        fitLocationBox();
    }
}

void KXIndexProgress::fitLocationBox()
{
    // As high as its wrapped lines, one to seven.
    const int lines = qBound(1, int(txtLocation->document()->size().height()), 7);
    txtLocation->setFixedHeight(lines * txtLocation->fontMetrics().lineSpacing() +
                                int(2 * txtLocation->document()->documentMargin()) + 2);
}

// The figures of both tasks start again from zero. The path is stored before the two calls at the
// end, because showIndexInfo prints it and updateLabelTime measures its directory.
void KXIndexProgress::nextIndexSelected(const IndexDataBaseCPtr &index)
{
    if (m_stopped || !index)
        return;
    {
        QMutexLocker lock(&m_counters);
        m_sizeMiB = m_bgSizeMiB = 0;
        m_objects = m_bgObjects = m_skipped = m_bgSkipped = 0;
    }
    m_pausedSeconds = 0;
    m_settingsPath = index->settingsPath();
    showIndexInfo();
    updateLabelTime();
}

void KXIndexProgress::indexStateChanged(IndexState state)
{
    if (m_stopped)
        return;
    setAnimation(state);
    applyState(state, true);
}

// The argument goes unused: the movie is chosen by the foreground state here too.
void KXIndexProgress::backgroundIndexStateChanged(IndexState)
{
    if (m_stopped)
        return;
    setAnimation(foregroundIndexingState()->state());
}

void KXIndexProgress::setAnimation(IndexState state)
{
    m_movie->stop();
    m_movie->setFileName(trayAnimationFile(state));
    m_movie->start();
}

void KXIndexProgress::btnPause_onClicked(bool)
{
    if (foregroundIndexingState()->state() == IndexState::Paused) {
        emit resumeIndexing();
    } else {
        emit pauseIndexing();
        LogJournal::instance()->flush();
    }
}

// A run is asked to stop, a resting state to update; in a state of neither group the click does
// nothing.
void KXIndexProgress::btnStop_onClicked(bool)
{
    const IndexState s = foregroundIndexingState()->state();
    if (isRunState(s))
        emit stopIndexing(cmnt::IndexIdList());
    else if (isOneOf(s, {IndexState::None, IndexState::Idle, IndexState::Stopped, IndexState::Aborted,
                         IndexState::Completed, IndexState::Failed}))
        emit updateIndexing(cmnt::IndexIdList());
}

// Sets the label itself, because no indexing state changes here and applyState does not run.
void KXIndexProgress::btnBackground_onClicked()
{
    m_background = !m_background;
    idleSetSuppressed(m_background);
    btnBackground->setText(m_background ? tr("Foreground mode") : tr("Background mode"));
}

void KXIndexProgress::btnShowLog_onClicked()
{
    const QString path = dataDirPath() + QStringLiteral("/Indexing journal.log");
    // Without a journal file the click does nothing.
    if (!QFileInfo(path).isFile())
        return;
    // The opener is copied under the lock and called after it, so one that calls setFileOpener
    // does not lock itself out.
    FileOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        opener = g_opener;
    }
    // The desktop's own program for the file; never a command line put together here.
    if (opener)
        opener(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void KXIndexProgress::showDialog()
{
    if (m_stopped)
        return;
    show();
    activateWindow();
}

// Nothing in the class clears the flag again, so refreshes still waiting in the event queue find
// it set and leave the widgets alone.
void KXIndexProgress::stopVisualization()
{
    m_stopped = true;
}

// Ignoring the event keeps Qt from closing the window. While hidden it goes on taking states and
// progress, so it is up to date when showDialog brings it back.
void KXIndexProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
