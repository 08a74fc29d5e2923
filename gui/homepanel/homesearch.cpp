// The home panel's search: the search, stop and new-search buttons, the assembly of one
// search from the search bar, the checked locations and the advanced-search options, and
// how the panel follows the engine's search signals.

#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"

#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qcautionwidget.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/results/advancedsearchpage.h"
#include "gui/results/querybuilderpage.h"
#include "gui/results/searchdialogs.h"
#include "gui/results/searchrun.h"

#include "core/settingsfiles.h"
#include "indexing/indexpool.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "search/searchtask.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

// 100 ns units per second of the engine's time stamps.
constexpr double kStampsPerSecond = 10000000.0;

} // namespace

// ---- reaching the file result page --------------------------------------------------

QList<vfs::VFSLoc> QKXHomeMainWindowSkinnedPart::checkedLocationsOf(int page) const
{
    // Pages without results, such as the web page, have no result page here and give an empty list
    // rather than an error.
    auto *result = resultPage(page);
    return result ? result->checkedLocations() : QList<vfs::VFSLoc>();
}

// Goes to page 0 whichever page is current, so the options on the file page also govern a search
// started from the mail page. The small helpers below rest on this: with no page, the getters read
// as unchecked and the setters do nothing.
AdvancedSearchPage *QKXHomeMainWindowSkinnedPart::advancedPage() const
{
    auto *page = resultPage(0);
    return page ? page->advancedSearchPage() : nullptr;
}

bool QKXHomeMainWindowSkinnedPart::isDirectSearchChecked() const
{
    AdvancedSearchPage *page = advancedPage();
    return page && page->isDirectSearch();
}

bool QKXHomeMainWindowSkinnedPart::isSearchInResultsChecked() const
{
    AdvancedSearchPage *page = advancedPage();
    return page && page->isSearchInResults();
}

void QKXHomeMainWindowSkinnedPart::setDirectSearchEnabled(bool on)
{
    if (AdvancedSearchPage *page = advancedPage())
        page->setDirectSearchEnabled(on);
}

void QKXHomeMainWindowSkinnedPart::setSearchInResultsEnabled(bool on)
{
    if (AdvancedSearchPage *page = advancedPage())
        page->setSearchInResultsEnabled(on);
}

void QKXHomeMainWindowSkinnedPart::setDirectSearchChecked(bool on)
{
    if (AdvancedSearchPage *page = advancedPage())
        page->setDirectSearch(on);
}

void QKXHomeMainWindowSkinnedPart::setSearchInResultsChecked(bool on)
{
    if (AdvancedSearchPage *page = advancedPage())
        page->setSearchInResults(on);
}

void QKXHomeMainWindowSkinnedPart::setPreviousQueryLabel(const QString &text)
{
    if (AdvancedSearchPage *page = advancedPage())
        page->setPreviousQuery(text);
}

// Returns false and marks the options invalid when the file page or its advanced page is missing;
// ranges then keeps the values it came with, so callers must test the result before they use it.
bool QKXHomeMainWindowSkinnedPart::fillSearchOptions(searchrun::SearchRanges *ranges)
{
    auto *page = resultPage(0);
    if (!page || !page->advancedSearchPage()) {
        m_searchOptions.valid = false;
        return false;
    }
    // The page writes straight into m_searchOptions, whose address both result pages were given,
    // so the new values stand there before runSearch() has checked the ranges.
    page->fillSearchOptions(m_searchOptions);
    ranges->dateFilter = m_searchOptions.dateFilter;
    ranges->dateFrom = m_searchOptions.dateFrom;
    ranges->dateTo = m_searchOptions.dateTo;
    ranges->sizeFilter = m_searchOptions.sizeFilter;
    ranges->sizeFrom = m_searchOptions.sizeFrom;
    ranges->sizeTo = m_searchOptions.sizeTo;
    ranges->useFileMask = m_searchOptions.useFileMask;
    ranges->fileMask = m_searchOptions.fileMask;
    return true;
}

// ---- the engine's tasks -------------------------------------------------------------

SearchTask *QKXHomeMainWindowSkinnedPart::indexTask() const
{
    // Both the engine and its components may be null, so callers get a null task instead of a
    // crash.
    return m_engine && m_engine->components() ? m_engine->components()->searchTask() : nullptr;
}

DirectSearchTask *QKXHomeMainWindowSkinnedPart::directTask() const
{
    return m_engine && m_engine->components() ? m_engine->components()->directSearchTask() : nullptr;
}

// A missing task reads as Idle. Any other state therefore proves that indexTask() is not null, and
// pauseOrContinue() relies on that when it calls the task without a check.
int QKXHomeMainWindowSkinnedPart::indexTaskState() const
{
    SearchTask *task = indexTask();
    return task ? task->state() : SearchTask::Idle;
}

bool QKXHomeMainWindowSkinnedPart::directTaskRunning() const
{
    DirectSearchTask *task = directTask();
    return task && task->isRunning();
}

bool QKXHomeMainWindowSkinnedPart::directTaskPaused() const
{
    DirectSearchTask *task = directTask();
    return task && task->isPaused();
}

// ---- the buttons --------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::m_buttonSearch_clicked(bool, QObject *)
{
    // Taken before the result pages are cleared, so the tick can be put back afterwards and be
    // passed on to pauseOrContinue().
    const bool directChecked = isDirectSearchChecked();
    // With a web channel open the button reloads that channel with the new text and starts no
    // engine search.
    if (checkReloadWebPage(m_comboSearch->currentText())) {
        clearResultPages();
        setDirectSearchChecked(directChecked);
        return;
    }

    // A paused direct search counts as busy, so the click continues it instead of starting a
    // second one.
    const bool directBusy = directTaskRunning() || directTaskPaused();
    if (indexTaskState() != SearchTask::Idle || directBusy) {
        pauseOrContinue(directChecked);
        return;
    }

    const QList<vfs::VFSLoc> checked = checkedLocationsOf(0);
    if (checked.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Warning!"), tr("Define a search area"), QMessageBox::Close, this,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box.exec();
        return;
    }

    // One checked location with indexing state 0 is enough to ask; the other locations may be
    // indexed.
    bool notIndexed = false;
    for (const vfs::VFSLoc &loc : checked) {
        if (IndexPool::instance()->indexingState(loc) == 0) {
            notIndexed = true;
            break;
        }
    }
    // Cancel leaves everything as it was, and DirectSearch ticks the option, which runSearch()
    // reads again by itself. Any other answer goes on with the search as set.
    if (notIndexed && !directChecked && m_currentPage != 2) {
        QFoldersTreeWindow prompt(this);
        const int answer = prompt.exec();
        if (answer == QFoldersTreeWindow::Cancel)
            return;
        if (answer == QFoldersTreeWindow::DirectSearch)
            setDirectSearchChecked(true);
    }

    // Both options are locked while the search runs; the stop handler, searchdone() and
    // searchaborted() unlock them again as the results allow.
    setDirectSearchEnabled(false);
    setSearchInResultsEnabled(false);
    if (runSearch()) {
        m_buttonSearchCancel->setEnabledState(true);
        m_buttonNewSearch->setEnabledState(false);
        m_buttonSearch->setText(tr("Pause"));
    } else {
        // The ranges were refused, so the stop handler puts the buttons and options back into
        // their idle state.
        m_buttonSearchCancel_clicked(false, nullptr);
    }
}

// Folds the two tasks into one state for the button and its caption. A direct task counts only
// while it reports running, so one that is paused must report both running and paused to give
// Paused.
QKXHomeMainWindowSkinnedPart::SearchRun QKXHomeMainWindowSkinnedPart::searchRun() const
{
    const int state = indexTaskState();
    const bool directRuns = directTaskRunning();
    const bool directPaused = directTaskPaused();
    // Running wins over Paused: with the index task paused and the direct task still working the
    // answer is Running, and the next click pauses.
    if ((state != SearchTask::Idle && state != SearchTask::Paused) || (directRuns && !directPaused))
        return SearchRun::Running;
    if (state == SearchTask::Paused || (directRuns && directPaused))
        return SearchRun::Paused;
    return SearchRun::Idle;
}

// Pauses or continues both tasks as one search. If both ended since the caller looked, the state
// is Idle and nothing changes, not even the caption.
void QKXHomeMainWindowSkinnedPart::pauseOrContinue(bool directChecked)
{
    const int state = indexTaskState();
    const bool directRuns = directTaskRunning();
    const SearchRun run = searchRun();
    if (run == SearchRun::Running) {
        if (state != SearchTask::Idle)
            indexTask()->pause();
        if (directRuns)
            directTask()->pauseDirectSearch();
        m_buttonSearch->setText(tr("Continue"));
        // A new search can be chosen while the present one is paused, and is locked again once it
        // continues.
        m_buttonNewSearch->setEnabledState(true);
    } else if (run == SearchRun::Paused) {
        if (state != SearchTask::Idle)
            indexTask()->resume();
        if (directRuns)
            directTask()->resumeDirectSearch();
        m_buttonSearch->setText(tr("Pause"));
        m_buttonNewSearch->setEnabledState(false);
    } else {
        return;
    }
    setDirectSearchChecked(directChecked);
}

// Returns false only when the date or size ranges are refused. Empty text and a missing engine
// both return true without a search being started.
bool QKXHomeMainWindowSkinnedPart::runSearch()
{
    const QString text = m_comboSearch->currentText();
    if (text.isEmpty()) {
        if (m_engine) {
            if (CoreComponents *c = m_engine->components()) {
                if (c->indexQuery())
                    c->indexQuery()->clear();
                if (c->directQuery())
                    c->directQuery()->clear();
            }
            m_engine->clear();
        }
        return true;
    }

    // The text was copied above, because insertHistory() changes the combo's items and its edit
    // text.
    insertHistory(text);
    clearResultPages();

    const bool inResults = isSearchInResultsChecked();
    // A search within the results of a direct search stays direct even if the direct option is not
    // ticked. With m_lastSearchDirect true and inResults false, the tick alone decides.
    const bool direct = inResults && m_lastSearchDirect ? true : isDirectSearchChecked();
    if (!m_engine) {
        m_lastSearchDirect = direct;
        return true;
    }

    searchrun::SearchRanges ranges;
    const bool valid = fillSearchOptions(&ranges);
    if (valid && searchrun::rangeRefused(ranges, QDate::currentDate())) {
        QValidRangeDateSizeDlg refusal(this);
        refusal.exec();
        // By now the history has the text and the old results are gone, but m_lastSearchDirect
        // still describes the last search that was really started.
        return false;
    }
    m_searchOptions.valid = valid;

    // When the options could not be read, m_searchOptions may still hold values from an earlier
    // search, so each option falls back to off, 0.0 or an empty mask.
    const bool metadata = valid && m_searchOptions.metadata;
    const bool caseSensitive = valid && m_searchOptions.caseSensitive;
    const bool fuzzy = valid && m_searchOptions.fuzzy;
    const double similarity = valid ? m_searchOptions.similarity : 0.0;
    const QString fileMask = valid && ranges.useFileMask ? ranges.fileMask : QString();

    // Date and size limits and a search within results raise the warning strip; a file mask, fuzzy
    // or metadata search does not.
    const bool restricted = valid && (ranges.dateFilter || ranges.sizeFilter);
    if (restricted || inResults)
        m_cautionWidget->startBlinking();
    else
        m_cautionWidget->stopBlinking();

    QList<vfs::VFSLoc> locations;
    // The list stays empty for a search within results. Otherwise it comes from the current page,
    // while the check before the start looked at page 0.
    if (!inResults)
        locations = checkedLocationsOf(m_currentPage);

    // The mask goes into the search bar once, so a query taken back from there keeps it
    // without getting it a second time.
    const QString barText = searchrun::withFileMask(fileMask, text);
    // Changing the edit text calls onSearchBarEdit(), which can set the caption to "Find". That is
    // why the caller sets "Pause" only after this method has returned.
    if (barText != text)
        m_comboSearch->setEditText(barText);
    // The mask is combined with the plain text again here, not with the bar text, which may
    // already contain it.
    m_engine->startSearch(direct, inResults, locations, searchrun::queryText(fileMask, text), metadata, fuzzy,
                          similarity, caseSensitive);
    emit appendKeywords(text);
    m_lastSearchDirect = direct;
    return true;
}

void QKXHomeMainWindowSkinnedPart::m_buttonSearchCancel_clicked(bool, QObject *)
{
    // Dropped before the tasks are stopped: searchaborted() starts a rewritten query when it finds
    // a pending action, and a stop must not lead to a new search.
    m_pendingKeywordAction = 0;
    m_pendingKeyword.clear();
    setDirectSearchChecked(false);
    if (SearchTask *task = indexTask())
        task->stop();
    if (DirectSearchTask *task = directTask())
        task->stopDirectSearch();
    m_buttonSearch->setText(tr("Find"));
    setDirectSearchEnabled(true);
    // A search within results needs earlier results, so with none the option is both unticked and
    // locked.
    const bool noResults = !m_engine || m_engine->results(true).isEmpty();
    if (noResults) {
        setSearchInResultsEnabled(false);
        setSearchInResultsChecked(false);
    } else {
        setSearchInResultsEnabled(true);
    }
    m_buttonSearch->setEnabledState(true);
    m_buttonNewSearch->setEnabledState(true);
    m_buttonSearchCancel->setEnabledState(false);
}

void QKXHomeMainWindowSkinnedPart::m_buttonNewSearch_clicked(bool, QObject *)
{
    m_buttonSearchCancel_clicked(false, nullptr);
    m_comboSearch->setEditText(QString());
    checkReloadWebPage(QString());
    clearResultPages();
    setDirectSearchEnabled(true);
    setDirectSearchChecked(false);
    setSearchInResultsChecked(false);
    // The stop handler may just have unlocked this option, because the old results were still in
    // the engine at that time.
    setSearchInResultsEnabled(false);
    m_buttonNewSearch->setEnabledState(false);
    m_buttonPreview->setEnabledState(false);
    m_buttonPrint->setEnabledState(false);
    m_buttonSearchCancel->setEnabledState(false);
    m_comboSearch->setFocus(Qt::OtherFocusReason);
    if (m_engine) {
        // The constructor connected this signal to both result pages, so they hear of the new
        // search before the engine drops its data.
        emit m_engine->signal_newsearch();
        m_engine->clear();
    }
    setPreviousQueryLabel(QString());
    // The next label is built on this text, so a leftover would carry the old query into the new
    // search.
    m_previousQueryText.clear();
    m_cautionWidget->stopBlinking();
}

void QKXHomeMainWindowSkinnedPart::clearResultPages()
{
    for (int i : {1, 0}) {
        if (auto *page = resultPage(i)) {
            page->clearResults();
            if (VFSBrowseModel *model = page->folderModel())
                model->clearResultsCounter();
        }
    }
}

// ---- following the engine -----------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::showPreviousQuery(bool inResults)
{
    const QString query =
        m_engine && m_engine->components() && m_engine->components()->indexQuery()
            ? m_engine->components()->indexQuery()->text()
            : QString();
    const searchrun::PreviousQuery shown = searchrun::previousQueryLabel(m_previousQueryText, query, inResults);
    // The returned text is kept for the next call, so repeated searches within results can build
    // on each other.
    m_previousQueryText = shown.previous;
    m_previousQueryLabel = shown.label;
    setPreviousQueryLabel(shown.label);
}

void QKXHomeMainWindowSkinnedPart::clearPreviousQuery()
{
    setSearchInResultsChecked(false);
    setSearchInResultsEnabled(false);
    setPreviousQueryLabel(QString());
    m_previousQueryLabel.clear();
    m_previousQueryText.clear();
}

void QKXHomeMainWindowSkinnedPart::suspendIndexProgressLater()
{
    // The status bar is the timer's context object, so nothing is called if it is gone when the
    // two seconds are over.
    QTimer::singleShot(2000, m_statusBar, &StatusBarManager::suspendShowIndexProgress);
}

void QKXHomeMainWindowSkinnedPart::searchstarted()
{
    m_statusBar->searchStarted(QStringList());
}

void QKXHomeMainWindowSkinnedPart::searchpaused()
{
    m_statusBar->searchPaused();
}

void QKXHomeMainWindowSkinnedPart::searchResumed()
{
    m_statusBar->searchResumed(QStringList());
}

void QKXHomeMainWindowSkinnedPart::directSearchLoc(const QString &folder)
{
    m_statusBar->directSearchLocation(folder);
}

void QKXHomeMainWindowSkinnedPart::searchdone(bool failed, const QString & /*text*/, int code)
{
    m_pendingKeywordAction = 0;
    m_pendingKeyword.clear();
    // Read before the option is unticked below, because showPreviousQuery() still needs to know
    // how this search was made.
    const bool inResults = isSearchInResultsChecked();
    m_buttonSearchCancel->setEnabledState(false);
    setDirectSearchEnabled(true);
    setSearchInResultsChecked(false);
    m_buttonSearch->setText(tr("Find"));

    if (failed) {
        // A refused query says why; other failures keep the short text.
        m_statusBar->searchDone(true, code, m_engine ? m_engine->refusal() : QString());
    } else {
        double searchTime = 0.0;
        double displayTime = 0.0;
        if (m_engine) {
            // A difference of 25,000,000 stamps gives 2.5 seconds. The display time stays 0 when
            // no first result was stamped after the start.
            searchTime = (m_engine->endTime() - m_engine->startTime()) / kStampsPerSecond;
            if (m_engine->firstResultTime() > m_engine->startTime())
                displayTime = (m_engine->firstResultTime() - m_engine->startTime()) / kStampsPerSecond;
        }
        m_statusBar->searchDone(false, searchTime, displayTime);
    }

    // A failed search without results falls through both branches: the previous query is kept and
    // no dialog appears.
    const bool haveResults = m_engine && !m_engine->results(true).isEmpty();
    if (haveResults) {
        setSearchInResultsEnabled(true);
        showPreviousQuery(inResults);
    } else if (!failed) {
        clearPreviousQuery();
        SettingsPtr user = userSettings();
        if (searchrun::noResultDialogWanted(user->value(QStringLiteral("DIALOGS/no_noresult_dialog")))) {
            QKXNoResultDialog dialog(this);
            // The dialog is modal, so the button updates below wait until the user closes it.
            dialog.exec();
            if (dialog.showFlag() == 0) {
                user->setValue(QStringLiteral("DIALOGS/no_noresult_dialog"), false);
                user->sync();
            }
        }
    }

    updateNewSearchButton();
    m_buttonHelp->setEnabledState(true);
    suspendIndexProgressLater();
}

void QKXHomeMainWindowSkinnedPart::websearchdone(bool failed, const QString &text, int code)
{
    m_buttonSearchCancel->setEnabledState(false);
    m_buttonSearch->setText(tr("Find"));
    if (failed)
        m_statusBar->searchFinished(true, code, text);
    else
        m_statusBar->searchFinished(false, 0, QString());
    updateNewSearchButton();
    m_buttonSearch->setEnabledState(true);
    m_buttonHelp->setEnabledState(true);
    suspendIndexProgressLater();
}

void QKXHomeMainWindowSkinnedPart::searchaborted()
{
    m_buttonSearch->setText(tr("Find"));
    // Action 1 removes the keyword and 2 adds it. Both fields are copied and cleared first, since
    // the call starts a new search that may use them again.
    if (m_pendingKeywordAction == 1 || m_pendingKeywordAction == 2) {
        const int action = m_pendingKeywordAction;
        const QString keyword = m_pendingKeyword;
        m_pendingKeywordAction = 0;
        m_pendingKeyword.clear();
        // The rewritten query starts the new search.
        if (action == 1)
            removeKeywordAndSearch(keyword);
        else
            addKeywordAndSearch(keyword, m_pendingKeywordAnd);
        // Leaves before the status bar is told of an abort, because for the user the search goes
        // on with another query.
        return;
    }

    if (!m_engine || m_engine->results(true).isEmpty()) {
        clearPreviousQuery();
    } else {
        setSearchInResultsEnabled(true);
        showPreviousQuery(isSearchInResultsChecked());
    }
    setDirectSearchEnabled(true);
    setSearchInResultsChecked(false);
    m_statusBar->searchAborted();
    updateNewSearchButton();
    m_buttonHelp->setEnabledState(true);
    suspendIndexProgressLater();
}

void QKXHomeMainWindowSkinnedPart::onContentPageSearchStartRequested(const QString &query)
{
    // While the index task is busy the click below would pause or continue it instead of searching
    // for the query.
    if (indexTaskState() != SearchTask::Idle)
        return;
    m_comboSearch->setEditText(query);
    m_buttonSearch_clicked(false, m_buttonSearch);
}

void QKXHomeMainWindowSkinnedPart::onAdvancedSearchPageStateChanged(bool)
{
    updateNewSearchButton();
}

void QKXHomeMainWindowSkinnedPart::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        // Ignored keys travel on to the parent widget.
        event->ignore();
        return;
    }
    auto *page = resultPage(0);
    // With the query builder tab in view, Enter builds the query from its fields instead of
    // starting the search.
    if (page && m_leftPanelExpanded && page->isQueryBuilderTabCurrent() && page->queryBuilderPage()) {
        page->queryBuilderPage()->buildQuery();
        return;
    }
    if (!m_comboSearch->currentText().isEmpty())
        m_buttonSearch_clicked(false, m_buttonSearch);
}
