/*
 * Drives the home panel's status bar: a rich-text label and a small indicator, both fed by search,
 * indexing and web-page events. Event methods set state flags, then call updateIndicator() for the
 * picture and showText() or showCode() for the words. m_textCode, with m_value1 and m_value2,
 * remembers the message so that refresh() can rebuild it after a mode change or while the bar was
 * hidden. A search holds the bar from searchStarted() until suspendShowIndexProgress(), even past
 * its own end; meanwhile indexing events mostly just update flags.
 */
#include "gui/homepanel/statusbarmanager.h"

#include "core/vfsloc.h"

#include "gui/common/qkxlabel.h"

#include "skin/skinnedbutton.h"
#include "skin/skinnedwidget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>

namespace {

// An entity, because a plain leading space collapses in the label's rich text.
const char kNbsp[] = "&#160;";

QString number2(const QVariant &v)
{
    return QString::number(v.toDouble(), 'f', 2);
}

} // namespace

// homePanel is the parent of this object and of the panel, so Qt deletes both with it. Each of the
// other arguments may be null; its step is then skipped.
StatusBarManager::StatusBarManager(QWidget *homePanel, QBoxLayout *hostLayout, TWidgetSkin *styleSource,
                                   TWidgetSkin *element)
    : QObject(homePanel)
{
    m_panel = new QSkinnedPanel(homePanel, homePanel);
    m_panel->setObjectName(QStringLiteral("statusbar"));
    m_panel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_layout = new QHBoxLayout(m_panel);
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_layout->setSpacing(0);
    if (hostLayout)
        hostLayout->addWidget(m_panel);

    m_indicator = new QKXLabel;
    // Hidden explicitly before it joins the layout, so that showing the panel does not bring up an
    // empty indicator.
    m_indicator->hide();
    m_layout->addWidget(m_indicator);

    m_textLabel = new QLabel(m_panel);
    m_textLabel->setObjectName(QStringLiteral("text_statusbar"));
    m_textLabel->setFixedHeight(16);
    // Takes all the width there is; a long text is cut at the window's edge rather
    // than making the window wider.
    m_textLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_textLabel->setTextFormat(Qt::RichText);
    setTextStyle(styleSource, QStringLiteral("text_statusbar"));
    m_layout->addWidget(m_textLabel);

    setSkin(element);
    refresh();
    // Set directly, past the checks in showText(), so the opening hint is there whatever the mode.
    m_textLabel->setText(codeText(0));

    connect(m_indicator, &QKXLabel::doubleClick, this, &StatusBarManager::showIndexInfo);
    m_actualIcon.load(QStringLiteral(":/Resources/index_is_actual.png"));
}

// Rebuilds a message from its code, so the parts that vary must already be in m_value1 and
// m_value2. Both are shared: codes 6, 8 and 9 take search results from them, codes 10, 14 and 15 a
// location from m_value1.
QString StatusBarManager::codeText(int code) const
{
    switch (code) {
    case 0:
        return QObject::tr(
            "<b>Now performing:</b> You're about start searching files on Your PC and LAN. Enter keyword\n "
            "and press \"Find\" to start searching.");
    case 1:
        return QStringLiteral(" ") + QObject::tr("Now searching") + QStringLiteral("...");
    case 3:
        return kNbsp + QObject::tr("<b>Search</b> paused");
    case 4:
        return kNbsp + QObject::tr("<b>Search</b> continue") + QStringLiteral("...");
    case 5:
        return kNbsp + QObject::tr("<b>Search</b> aborted.");
    case 6:
        return kNbsp + QObject::tr("<b>Search</b> done. Search time: %1, display time: %2")
                           .arg(number2(m_value1), number2(m_value2));
    case 7:
        return kNbsp + QObject::tr("<b>Search</b> done.");
    case 8:
        // The reason is the user's query told back: shown as it stands, never as mark-up.
        if (!m_value2.toString().isEmpty())
            return kNbsp + QObject::tr("Search failed:") + QLatin1Char(' ') + m_value2.toString().toHtmlEscaped();
        return kNbsp + QObject::tr("Search failed.");
    case 9:
        // The two-argument arg() fills both places in one pass, so a "%1" inside the failure text
        // is left as it is.
        return kNbsp + QObject::tr("<b>Search</b> failed with %1 at %2.")
                           .arg(QString::number(m_value1.toInt()), m_value2.toString().toHtmlEscaped());
    case 10:
    case 14:
    case 15:
        return QStringLiteral(" ") + QObject::tr("Now indexing") + QStringLiteral(": ") +
               m_value1.toString().toHtmlEscaped();
    case 11:
        return QStringLiteral(" ") + QObject::tr("Now indexing");
    case 12:
        return QObject::tr("Indexing aborted");
    case 13:
        return QObject::tr("Indexing stopped");
    case 16:
        return QObject::tr("Packing indexing");
    case 17:
        return QStringLiteral(" ") + QObject::tr("Indexing completed");
    case 18:
        return QObject::tr("Index is deleted");
    case 19:
        return QObject::tr("Waiting completion") + QStringLiteral("...");
    default:
        return QString();
    }
}

QString StatusBarManager::text() const
{
    return m_textLabel->text();
}

// The words cat and dog give " with cat,dog"; an empty list gives "...". Escaping keeps a "<" in a
// word from being read as mark-up.
QString StatusBarManager::joinedWords(const QStringList &words) const
{
    return words.isEmpty() ? QStringLiteral("...")
                           : QStringLiteral(" with ") + words.join(QLatin1Char(',')).toHtmlEscaped();
}

// Text is dropped, not queued, when the bar is hidden or in another mode. A message that must
// survive needs m_textCode set as well.
void StatusBarManager::showText(const QString &text)
{
    if ((m_mode == 1 || m_mode == 2) && m_isShown)
        m_textLabel->setText(text);
}

// The code is stored even when the text was dropped, so a hidden bar catches up at its next
// refresh(). Set the values the code reads before calling.
void StatusBarManager::showCode(int code)
{
    showText(codeText(code));
    m_textCode = code;
}

// Only what codeText() can rebuild comes back: after a search for cat, code 1 returns as "Now
// searching..." without the word.
void StatusBarManager::refresh()
{
    if (!m_isShown)
        return;
    if (m_mode == 1 || m_mode == 2) {
        // Code 2 keeps whatever the bar shows.
        if (m_textCode != 2)
            m_textLabel->setText(codeText(m_textCode));
    } else if (m_mode == 3) {
        m_textLabel->setText(m_webAddress.toHtmlEscaped());
    }
}

// Works out the wanted indicator from the flags, then moves there from m_indicatorState. A search
// outranks indexing, which outranks the actual-index picture; an ended search shows nothing even
// while indexing runs. Call it after changing the flags.
void StatusBarManager::updateIndicator()
{
    int target = NoIndicator;
    if (m_isShown) {
        if (m_isSearching)
            target = m_isSearchEnded ? NoIndicator : m_isSearchPaused ? SearchPaused : SearchRunning;
        else if (m_isIndexing)
            target = m_isIndexingPaused ? IndexingPaused : IndexingRunning;
        else
            target = m_isIndexActual ? IndexActual : NoIndicator;
    }
    // Repeated events, such as each new location, must not restart a running movie.
    if (target == m_indicatorState)
        return;
    // Pausing and resuming a search keep the loaded movie and its frame instead of going through
    // the stop and reload below.
    if (target == SearchPaused && m_indicatorState == SearchRunning) {
        m_movie.setPaused(true);
        m_indicatorState = SearchPaused;
        return;
    }
    if (target == SearchRunning && m_indicatorState == SearchPaused) {
        m_movie.setPaused(false);
        m_indicatorState = SearchRunning;
        return;
    }
    if (m_indicatorState != NoIndicator) {
        if (m_indicatorState != IndexActual)
            m_movie.stop();
        m_indicator->clear();
    }
    m_indicatorState = target;
    if (target == NoIndicator) {
        m_indicator->hide();
        return;
    }
    m_indicator->hide();
    if (target == IndexActual) {
        m_indicator->setPixmap(m_actualIcon);
        m_indicator->show();
        return;
    }
    if (target == SearchRunning)
        m_movie.setFileName(QStringLiteral(":/Resources/search_indicator.mng"));
    else if (target == IndexingRunning)
        m_movie.setFileName(QStringLiteral(":/Resources/indexator_working.mng"));
    else if (target == IndexingPaused)
        m_movie.setFileName(QStringLiteral(":/Resources/indexator_pause.mng"));
    // If the movie cannot be read the indicator stays hidden, and as the state is already
    // recorded, later calls with the same target do not try again.
    if (m_movie.isValid()) {
        m_indicator->setMovie(&m_movie);
        m_indicator->show();
        m_movie.start();
    }
}

// ---- search

void StatusBarManager::searchStarted(const QStringList &words)
{
    // A second start is ignored while a search runs, but a new search may replace a result that is
    // still on display.
    if (m_isSearching && !m_hasPendingResult)
        return;
    m_hasPendingResult = false;
    m_isSearchEnded = false;
    m_isSearching = true;
    updateIndicator();
    showText(QStringLiteral(" ") + QObject::tr("Now searching") + joinedWords(words));
    // Set by hand, since showCode(1) would overwrite the words just shown.
    m_textCode = 1;
}

void StatusBarManager::searchPaused()
{
    if (!m_isSearching)
        return;
    m_isSearchPaused = true;
    updateIndicator();
    showCode(3);
}

void StatusBarManager::searchResumed(const QStringList &words)
{
    if (!m_isSearching || !m_isSearchPaused)
        return;
    m_isSearchPaused = false;
    updateIndicator();
    showText(QStringLiteral(" ") + kNbsp + QObject::tr("<b>Search</b> continue") + joinedWords(words));
    m_textCode = 4;
}

void StatusBarManager::directSearchLocation(const QString &folder)
{
    if (!m_isSearching)
        return;
    m_location = folder;
    updateIndicator();
    // m_textCode is left alone, so refresh() returns to the message of the last code.
    showText(QStringLiteral(" ") + QObject::tr("Now searching") + QStringLiteral(": ") + folder.toHtmlEscaped());
}

// On success the values are the search and display times: 1.5 and 0.25 appear as 1.50 and 0.25. On
// failure value2 is the reason. m_isSearching stays set, which keeps indexing messages from
// replacing the result.
void StatusBarManager::searchDone(bool failed, const QVariant &value1, const QVariant &value2)
{
    if (!m_isSearching)
        return;
    m_isSearchEnded = true;
    updateIndicator();
    m_value1 = value1;
    m_value2 = value2;
    showCode(failed ? 8 : 6);
    m_hasPendingResult = true;
}

void StatusBarManager::searchFinished(bool failed, int errorCode, const QString &failureText)
{
    if (!m_isSearching)
        return;
    m_isSearchEnded = true;
    updateIndicator();
    if (failed) {
        m_value1 = errorCode;
        m_value2 = failureText;
        showCode(9);
    } else {
        showCode(7);
    }
    m_hasPendingResult = true;
}

void StatusBarManager::searchAborted()
{
    if (!m_isSearching)
        return;
    m_isSearchEnded = true;
    m_isSearchPaused = false;
    updateIndicator();
    showCode(5);
    m_hasPendingResult = true;
}

// Gives the bar back to indexing once a search has ended; without a pending result it does
// nothing, so a running search keeps the bar. If no indexing is going on, the result text stays.
void StatusBarManager::suspendShowIndexProgress()
{
    if (!m_hasPendingResult)
        return;
    if (m_isIndexing) {
        if (m_isWaitingCompletion) {
            showCode(19);
        } else {
            m_value1 = m_location;
            showCode(10);
        }
    }
    // Must precede updateIndicator(), which would otherwise still see an ended search and show no
    // indexing movie.
    m_isSearching = false;
    updateIndicator();
    m_hasPendingResult = false;
}

// ---- indexing

void StatusBarManager::showIndexingLocation(int code)
{
    // Lets refresh() rebuild the same line through codeText().
    m_value1 = m_location;
    showText(QStringLiteral(" ") + QObject::tr("Now indexing") + QStringLiteral(": ") + m_location.toHtmlEscaped());
    m_textCode = code;
}

// Returns true only if indexing was on and no search holds the bar, which tells the caller to show
// its closing text. Callers set m_isIndexActual first, because the indicator is updated here.
bool StatusBarManager::leaveIndexing()
{
    if (!m_isIndexing)
        return false;
    m_location.clear();
    m_isIndexing = false;
    if (m_isSearching)
        return false;
    updateIndicator();
    return true;
}

void StatusBarManager::indexingStarted()
{
    m_isWaitingCompletion = false;
    m_isIndexActual = false;
    if (m_isIndexing)
        return;
    m_isIndexing = true;
    if (m_isSearching)
        return;
    updateIndicator();
    showCode(11);
}

void StatusBarManager::currentLocation(const QString &location)
{
    if (!m_isIndexing)
        return;
    // Recorded during a search too, so that suspendShowIndexProgress() has a location to show.
    m_location = vfs::VFSLoc::displayText(location);
    if (m_isSearching)
        return;
    updateIndicator();
    showIndexingLocation(10);
}

void StatusBarManager::indexingPaused()
{
    showPauseChange(true, 14);
}

void StatusBarManager::indexingResumed()
{
    showPauseChange(false, 15);
}

void StatusBarManager::showPauseChange(bool paused, int locationCode)
{
    m_isWaitingCompletion = false;
    m_isIndexActual = false;
    if (!m_isIndexing)
        return;
    m_isIndexingPaused = paused;
    if (m_isSearching)
        return;
    updateIndicator();
    // Packing outranks the location, so pausing or resuming in that phase shows the packing
    // message.
    if (m_isPacking) {
        showCode(16);
    } else {
        showIndexingLocation(locationCode);
    }
}

void StatusBarManager::indexingPacking()
{
    m_isWaitingCompletion = false;
    m_isIndexActual = false;
    if (!m_isIndexing)
        return;
    m_isIndexingPaused = false;
    m_isPacking = true;
    if (m_isSearching)
        return;
    updateIndicator();
    showCode(16);
}

void StatusBarManager::waitingCompletion()
{
    // Kept during a search as well; suspendShowIndexProgress() then shows code 19 instead of a
    // location.
    m_isWaitingCompletion = true;
    if (m_isSearching)
        return;
    showCode(19);
}

void StatusBarManager::indexingCompleted()
{
    m_isWaitingCompletion = false;
    m_isIndexActual = true;
    m_isIndexingPaused = false;
    m_isPacking = false;
    if (leaveIndexing())
        showCode(17);
}

void StatusBarManager::indexingStopped()
{
    m_isWaitingCompletion = m_isIndexActual = m_isIndexingPaused = m_isPacking = false;
    if (leaveIndexing())
        showCode(13);
}

void StatusBarManager::indexingAborted(const QString &reason)
{
    m_isWaitingCompletion = m_isIndexActual = m_isIndexingPaused = m_isPacking = false;
    const QString diskFull = QObject::tr("Indexing aborted. There is no free space on a disk");
    // Any non-empty reason selects the disk-full text; the reason itself is not displayed.
    if (!reason.isEmpty())
        showText(diskFull);
    if (leaveIndexing()) {
        showText(reason.isEmpty() ? codeText(12) : diskFull);
        m_textCode = 12;
    }
}

void StatusBarManager::indexDeleted()
{
    m_isWaitingCompletion = false;
    m_isIndexActual = false;
    if (m_isSearching)
        return;
    updateIndicator();
    showCode(18);
}

// A reported state counts only while the bar still has its opening code 0; after that the indexing
// events are the source.
void StatusBarManager::responseState(int state)
{
    if (m_textCode != 0)
        return;
    if (state == 6) {
        m_isIndexing = true;
        m_isIndexingPaused = true;
        if (!m_isSearching) {
            updateIndicator();
            // Only the code changes here; the label keeps its text until a refresh() or the next
            // message.
            m_textCode = 14;
        }
    } else if (state == 9) {
        m_isIndexActual = true;
        m_isIndexingPaused = false;
        if (!m_isSearching) {
            updateIndicator();
            showCode(17);
        }
    } else if (state == 2) {
        indexingStarted();
    }
}

// ---- display

void StatusBarManager::setMode(int mode)
{
    m_mode = mode;
    refresh();
}

void StatusBarManager::setWebPageAddress(const QString &address)
{
    // Stored in the other modes too, so that refresh() can show it on a switch to mode 3.
    m_webAddress = address;
    if (m_mode == 3 && m_isShown)
        m_textLabel->setText(address.toHtmlEscaped());
}

void StatusBarManager::setSkin(TWidgetSkin *element)
{
    if (element)
        m_panel->setNormalSkin(element);
}

void StatusBarManager::setTextStyle(TWidgetSkin *styleSource, const QString &styleName)
{
    if (styleSource)
        applySkinTextStyle(styleSource, styleName, m_textLabel);
}

void StatusBarManager::setShown(bool shown)
{
    // Must come first, as refresh() and updateIndicator() both read it. Hiding makes the target
    // NoIndicator, which stops a movie that would otherwise run unseen.
    m_isShown = shown;
    if (shown)
        refresh();
    updateIndicator();
    m_panel->setVisible(shown);
}
