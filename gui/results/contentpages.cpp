/*
 * Shows the hits of a search engine as a filtered list with a text preview, a word cloud and side
 * tabs, in a shared base page and two variants, one for files and one for mail. Hits enter through
 * resultsetchanged, are kept unfiltered in m_results, and pass countResult, which tests them
 * against the filter bar and the search options, adds a row and raises the counters. When a filter
 * changes or a page is activated, refill replays m_results through the same path. Selecting a row
 * starts a short timer and then an extraction thread, whose queued texts carry a generation number
 * so that late ones are dropped. The side tabs need setSidePanel first, then buildSideTabs, then
 * buildFolderTree; releaseSidePanel takes them down again.
 */
#include "gui/results/contentpages.h"

#include "core/settingsfiles.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/cloud/datacloud.h"
#include "gui/cloud/wordcloudwidget.h"
#include "gui/preview/kxpreviewdialog.h"
#include "gui/preview/previewdocument.h"
#include "gui/results/advancedsearchpage.h"
#include "gui/results/defaultapp.h"
#include "gui/results/pathexistence.h"
#include "gui/results/querybuilderpage.h"
#include "indexing/indexpool.h"
#include "search/corecomponents.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "skin/sidetabs.h"
#include "skin/skinnedbutton.h"
#include "skin/textview.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace search;

namespace {

// Names of the filter buttons with a special role. They are compared with QSkinnedButton::name(),
// so a renamed button silently loses that role.
const char kArchiveKey[] = "archive";
const char kNameOnlyKey[] = "file_name";
const char kAttachmentKey[] = "mail_attach";
const char kAllKey[] = "all";
const char kOfficeKey[] = "office";

// The parts that the office button stands for. click_filter compares its tallies with the literal
// 3, so a key added here has to be matched there.
bool isOfficePart(const QString &key)
{
    return key == QLatin1String("msword") || key == QLatin1String("msexcel") || key == QLatin1String("msppoint");
}

// A null button gives an empty key, which equals none of the key constants.
QString keyOf(const QSkinnedButton *button)
{
    return button ? button->name() : QString();
}

// a * b, held at the 64-bit limits instead of overflowing.
qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 out = 0;
    // An overflow means that neither factor is zero, so the signs alone tell the direction: 2^40
    // times 2^30 gives the maximum, and with one factor negative the minimum.
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

// Takes the terms from the direct query or the index query, whichever kind of search the engine is
// running. The set is empty without an engine, its components or a query.
QSet<QString> queryTerms(QKXSearchEngine *engine)
{
    if (!engine || !engine->components())
        return {};
    SearchQuery *query = engine->isDirectSearch() ? engine->components()->directQuery()
                                                  : engine->components()->indexQuery();
    return query ? query->termTexts() : QSet<QString>();
}

QPixmap picture(const QString &path)
{
    return QPixmap(path);
}

} // namespace

// ---- counters and throttle -----------------------------------------------------------

void FilterCounter::refreshText()
{
    if (!counterButton)
        return;
    counterButton->setText(QStringLiteral("%1").arg(count));
    // The non-zero look is only switched on here, never off; going back to zero is the work of
    // reset.
    if (count >= 1 && !counterButton->isNonZero()) {
        counterButton->setNonZero(true);
        counterButton->updateState();
    }
}

// Clears the look before calling refreshText, which with a count of 0 just writes "0" and leaves
// the look alone.
void FilterCounter::reset()
{
    count = 0;
    if (counterButton) {
        counterButton->setNonZero(false);
        counterButton->updateState();
    }
    refreshText();
}

UpdateThrottle::UpdateThrottle(QList<int> thresholds, int step, int minIntervalMs, bool restartOnUpdate)
    : m_thresholds(std::move(thresholds)), m_step(step), m_minInterval(minIntervalMs),
      m_restartOnUpdate(restartOnUpdate)
{
    // shouldUpdate walks the thresholds with a cursor that only moves forward, so they must be in
    // ascending order.
    std::sort(m_thresholds.begin(), m_thresholds.end());
    m_timer.start();
}

// Setting the last count to 0 also lifts the minimum interval for the next call, so the first
// update of a new search need not wait.
void UpdateThrottle::reset()
{
    m_lastCount = 0;
    m_cursor = 0;
    m_timer.restart();
}

// Says whether enough new items have come in for another update. With thresholds 10, 20, 50 and a
// step of 100, and the interval met each time, a count of 11 passes 10 and answers yes, 15 answers
// no, 21 passes 20 and answers yes. After a yes at 51 only the step counts, so the next one comes
// at 151.
bool UpdateThrottle::shouldUpdate(int count)
{
    // m_elapsed, when set, replaces the timer as the source of the elapsed time.
    const qint64 elapsed = m_elapsed ? m_elapsed() : m_timer.elapsed();
    // Returning here moves neither the cursor nor the last count, so a threshold passed during the
    // interval still counts on the first call after it.
    if (m_lastCount != 0 && elapsed < m_minInterval)
        return false;
    bool yes = false;
    if (!m_thresholds.isEmpty()) {
        // The comparison is strict: a count equal to a threshold has not passed it yet.
        while (m_cursor < m_thresholds.size() && m_thresholds.at(m_cursor) < count)
            ++m_cursor;
        if (m_cursor > 0) {
            const int below = m_thresholds.at(m_cursor - 1);
            if (m_lastCount < below && below > 0)
                yes = true;
        }
    }
    if (!yes && count - m_lastCount >= m_step)
        yes = true;
    if (yes) {
        m_lastCount = count;
        // Without this flag the caller restarts the timer itself, which lets it leave the duration
        // of its own update out of the interval.
        if (m_restartOnUpdate)
            m_timer.restart();
    }
    return yes;
}

// ---- the result page -----------------------------------------------------------------

QKXContentPageSearchEngineTableResult::QKXContentPageSearchEngineTableResult(searchOptionsRecord *options,
                                                                             QObject *panel, QKXSearchEngine *engine,
                                                                             QList<QSkinnedButton *> *filterButtons)
    : QKXContentPage(panel), m_homePanel(panel), m_filterButtons(filterButtons), m_searchOptions(options),
      m_engine(engine)
{
    // Created without a parent. Whoever places the widget in a window takes it over; the
    // destructor deletes it only if that never happened.
    m_cloudWidget = new WordCloudWidget;
    connect(m_cloudWidget, &WordCloudWidget::keywordAddedToQuery, this,
            &QKXContentPageSearchEngineTableResult::keywordAddedToQuery);
    connect(m_cloudWidget, &WordCloudWidget::keywordRemovedFromQuery, this,
            &QKXContentPageSearchEngineTableResult::keywordRemovedFromQuery);

    // The false leaves the restart of the interval to resultsetchanged, which does it after the
    // cloud has been rebuilt.
    m_cloudThrottle = new UpdateThrottle({m_cloudUnit, 2 * m_cloudUnit, 5 * m_cloudUnit}, m_cloudStep,
                                         m_cloudInterval, false);

    // Each selection change starts the timer anew, so running through the list with the arrow keys
    // extracts text only for a row that stays current for 300 ms.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setInterval(300);
    m_previewTimer->setSingleShot(true);
    connect(m_previewTimer, &QTimer::timeout, this, &QKXContentPageSearchEngineTableResult::showCurrentPreview);

    m_dataCloud = new DataCloud(engine);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("resultSplitter"));
    m_previewPane = new MyTextView;
    m_previewPane->setObjectName(QStringLiteral("resultPreview"));
    m_resultView = new QTreeViewRMBNotify;
    // The stretch factors below go by the order of adding: index 0 is the list and index 1 the
    // preview, which share extra height 3 to 1.
    m_splitter->addWidget(m_resultView);
    m_splitter->addWidget(m_previewPane);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->hide();

    m_proxy = new MySortFilterProxyModel(m_resultView);
    // Must come before the connection below, because QTreeView::setModel gives the view a new
    // selection model. The source model is set later on the proxy, which leaves this selection
    // model and its connection in place.
    m_resultView->setModel(m_proxy);
    connect(m_resultView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &QKXContentPageSearchEngineTableResult::itemSelected);
    // Tells activate that the connection exists; a second one would run itemSelected twice for
    // each change.
    m_connectedSelection = true;
    m_resultView->setFrameShape(QFrame::NoFrame);
    m_resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultView->setSortingEnabled(true);
    // Hits stay in the order they arrive (the engine's) until a header is clicked.
    m_resultView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_resultView->setUniformRowHeights(false);
    connect(m_resultView, &QTreeViewRMBNotify::itemPressedRMB, this,
            &QKXContentPageSearchEngineTableResult::itemPressedRMB);

    // The label is a child of the list and in no layout, so it floats over the rows and has to be
    // placed and sized by hand.
    m_noResultsLabel = new QLabel(tr("No results"), m_resultView);
    m_noResultsLabel->setObjectName(QStringLiteral("noResultsLabel"));
    // searchdone may append the engine's refusal to this label; plain text keeps characters such
    // as < from being read as markup.
    m_noResultsLabel->setTextFormat(Qt::PlainText);
    m_noResultsLabel->resize(100, 20);
    m_noResultsLabel->move(10, m_resultView->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    m_noResultsLabel->hide();

    if (m_engine) {
        connect(m_engine, &QKXSearchEngine::signal_searchstarted, this,
                &QKXContentPageSearchEngineTableResult::searchstarted);
        connect(m_engine, &QKXSearchEngine::signal_queryprepared, this,
                &QKXContentPageSearchEngineTableResult::queryprepared);
        connect(m_engine, &QKXSearchEngine::signal_resultsetchanged, this,
                &QKXContentPageSearchEngineTableResult::resultsetchanged);
        connect(m_engine, &QKXSearchEngine::signal_searchdone, this,
                &QKXContentPageSearchEngineTableResult::searchdone);
        connect(m_engine, &QKXSearchEngine::signal_searchaborted, this,
                &QKXContentPageSearchEngineTableResult::searchaborted);
        // Without a filter bar there are no counters, and since rows are added only through a
        // counter, the list then stays empty.
        const int n = m_filterButtons ? m_filterButtons->size() : 0;
        for (int i = 0; i < n; ++i) {
            QSkinnedButton *button = m_filterButtons->at(i);
            connect(button, &QSkinnedButton::click, this, &QKXContentPageSearchEngineTableResult::click_filter);
            auto *counter = new FilterCounter;
            // Button i belongs to result set i + 1, so the order of the bar must follow the
            // engine's numbering of its sets. A counter whose set is null is passed over by
            // countResult.
            counter->resultSet = m_engine->resultSet(i + 1);
            counter->button = button;
            counter->counterButton = qobject_cast<QSkinnedButton *>(button->associatedObject());
            // The counter keeps the bar's starting text until the first count.
            if (counter->counterButton) {
                counter->counterButton->setNonZero(false);
                counter->counterButton->updateState();
            }
            m_filterCounters.append(counter);
            // The counters with a special role are remembered, so that countResult can raise them
            // along with the counter of the hit's own type.
            const QString key = keyOf(button);
            if (key == QLatin1String(kArchiveKey))
                m_archiveCounter = counter;
            else if (key == QLatin1String(kNameOnlyKey))
                m_nameOnlyCounter = counter;
            else if (key == QLatin1String(kAttachmentKey))
                m_attachmentCounter = counter;
            else if (key == QLatin1String(kAllKey))
                m_allCounter = counter;
            else if (key == QLatin1String(kOfficeKey))
                m_officeCounter = counter;
        }
        m_folderTree = new QKXTreeView;
        m_folderTree->connectSignals(IndexPool::instance()->folderStates());
        m_folderTree->setFrameShape(QFrame::NoFrame);
        m_folderTree->hide();
    }
}

// Each derived constructor calls this with its own model type, on which the static_cast in its
// addResult relies. An empty plugin list means that hits of every plugin are accepted.
void QKXContentPageSearchEngineTableResult::setModel(QKXSearchResultModel *model, const QStringList &acceptedPlugins)
{
    m_model = model;
    m_proxy->setSourceModel(model);
    // Sorting goes by a separate key role instead of the displayed text.
    m_proxy->setSortRole(SortKeyRole);
    m_resultView->setCellDecoration(0, new QCellDecorationPainter);
    m_acceptedPlugins = acceptedPlugins;
    m_resultView->setRootIsDecorated(false);
    m_model->clear();
}

// The base does not save the columns or release the side panel; the derived destructors do so
// before this one runs, while the list still exists.
QKXContentPageSearchEngineTableResult::~QKXContentPageSearchEngineTableResult()
{
    // The rows going with the list must not start another preview.
    m_previewTimer->stop();
    if (m_resultView && m_resultView->selectionModel())
        disconnect(m_resultView->selectionModel(), nullptr, this, nullptr);
    // Does not wait for a running extraction: a worker still inside a document is left to delete
    // itself when it finishes.
    stopPreview();
    qDeleteAll(m_filterCounters);
    m_filterCounters.clear();
    // The label, the list and the pane go with the splitter, unless the panel's widgets
    // took them already.
    delete m_splitter.data();
    delete m_cloudThrottle;
    delete m_dataCloud;
    // A widget that has a parent by now is deleted by that parent; deleting it here is only for
    // one that was never placed. The same goes for the folder tree below.
    if (m_cloudWidget && !m_cloudWidget->parent())
        delete m_cloudWidget.data();
    if (m_folderTree && !m_folderTree->parent())
        delete m_folderTree.data();
}

// Starts the page with every filter button checked and refills the list. The splitter is returned
// as it is; this method does not show it.
QWidget *QKXContentPageSearchEngineTableResult::activate(int)
{
    if (!m_connectedSelection && m_resultView) {
        connect(m_resultView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &QKXContentPageSearchEngineTableResult::itemSelected);
        m_connectedSelection = true;
    }
    if (m_filterButtons)
        for (QSkinnedButton *b : *m_filterButtons)
            b->setChecked(true);
    // Has to be set before refill, which leaves the list empty on an inactive page.
    m_active = true;
    // The panel is known only as a QObject, so its slot is looked up by name, and a panel without
    // it is left unconnected. The flag keeps later activations from connecting again.
    if (!m_connectedFiltered && m_homePanel &&
        m_homePanel->metaObject()->indexOfSlot("resultsfiltered(int)") >= 0) {
        connect(this, SIGNAL(resultsfiltered(int)), m_homePanel, SLOT(resultsfiltered(int)));
        m_connectedFiltered = true;
    }
    refill();
    return m_splitter;
}

// Hits that arrive while the page is inactive are still collected and counted, but the counter
// texts stay as they are until activate refills the list.
void QKXContentPageSearchEngineTableResult::deactivate(int)
{
    m_previewTimer->stop();
    stopPreview();
    if (m_splitter)
        m_splitter->hide();
    saveColumns();
    m_active = false;
}

void QKXContentPageSearchEngineTableResult::setSidePanel(int, QWidget *panel)
{
    m_sidePanel = panel;
}

QWidget *QKXContentPageSearchEngineTableResult::sidePanel() const
{
    return m_sidePanel;
}

WordCloudWidget *QKXContentPageSearchEngineTableResult::cloudWidget() const
{
    return m_cloudWidget;
}

QTreeViewRMBNotify *QKXContentPageSearchEngineTableResult::resultView() const
{
    return m_resultView;
}

MyTextView *QKXContentPageSearchEngineTableResult::previewPane() const
{
    return m_previewPane;
}

QSplitter *QKXContentPageSearchEngineTableResult::splitter() const
{
    return m_splitter;
}

QKXTreeView *QKXContentPageSearchEngineTableResult::folderTree() const
{
    return m_folderTree;
}
ExpandableTabWidget *QKXContentPageSearchEngineTableResult::sideTabs() const
{
    return m_sideTabs;
}

// Counts the rows of the source model, which are the hits that passed the filters, not all the
// hits received.
int QKXContentPageSearchEngineTableResult::resultCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

bool QKXContentPageSearchEngineTableResult::isResultListEmpty() const
{
    return resultCount() == 0;
}

void QKXContentPageSearchEngineTableResult::setShowSnippets(bool on)
{
    if (!m_model)
        return;
    m_model->setShowSnippets(on);
    const int rows = m_model->rowCount();
    // With no rows the last index would be at row -1, so the signal is sent only for a filled
    // list. layoutChanged follows because a snippet changes the height of a row and the view must
    // measure the rows again.
    if (rows > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, m_model->columnCount() - 1));
    emit m_model->layoutChanged();
}

void QKXContentPageSearchEngineTableResult::setShowPreview(bool on)
{
    m_showPreview = on;
    if (!on) {
        m_previewTimer->stop();
        stopPreview();
    }
    if (m_previewPane)
        m_previewPane->setVisible(on);
    // Goes through the timer like a selection change, so the row that is current when it fires
    // gets its preview.
    if (on)
        m_previewTimer->start();
}

// The base turns no hit away; the file page overrides this to drop hits whose file no longer
// exists.
bool QKXContentPageSearchEngineTableResult::acceptsResult(const QKXSearchEngineResult &) const
{
    return true;
}

void QKXContentPageSearchEngineTableResult::clearResults()
{
    m_results.clear();
    // The keys cached by setHolds belong to the result sets of the old search and must go with its
    // hits.
    m_setKeys.clear();
    if (m_model)
        m_model->clear();
    // The counters go back to zero along with the rows, since each count stands for rows that are
    // no longer there.
    for (FilterCounter *c : m_filterCounters)
        c->reset();
    if (m_model)
        m_model->clear();
}

bool QKXContentPageSearchEngineTableResult::acceptsPlugin(const QKXSearchEngineResult &result) const
{
    if (result.isNull())
        return false;
    if (m_acceptedPlugins.isEmpty())
        return true;
    const vfs::VFSLoc loc = result.location();
    if (loc.isEmpty())
        return false;
    // Only the first part of the location decides. A hit inside an archive whose location starts
    // with "file" therefore belongs to the file page, and an attachment whose location starts with
    // "outlook" to the mail page.
    return m_acceptedPlugins.contains(QString::fromUtf8(loc.at(0).scheme));
}

bool QKXContentPageSearchEngineTableResult::isChecked(const QString &filterKey) const
{
    if (!m_filterButtons)
        return true;
    for (QSkinnedButton *b : *m_filterButtons)
        if (keyOf(b) == filterKey)
            return b->isChecked();
    // A bar without that button filters nothing out.
    return true;
}

// Tells whether an engine set contains the hit, compared by location key. For each set the cache
// holds how many of its results have been read and their keys, so a call reads only the new ones:
// if 3 were read and the set now has 5, entries 3 and 4 are added. This relies on a set only
// growing at its end until it is emptied.
bool QKXContentPageSearchEngineTableResult::setHolds(SearchResultSet *set, const QKXSearchEngineResult &result)
{
    // The MIME test comes first and spares building the key cache for a set that does not take
    // this type.
    if (!set || !set->takes(result.mimeType()))
        return false;
    auto &seen = m_setKeys[set];
    if (set->results.size() < seen.first)
        seen = {0, {}}; // the engine emptied its sets
    for (; seen.first < set->results.size(); ++seen.first)
        seen.second.insert(set->results.at(seen.first).location().key());
    return seen.second.contains(result.location().key());
}

bool QKXContentPageSearchEngineTableResult::passesDateAndSize(const QKXSearchEngineResult &result) const
{
    // Options not marked valid filter nothing, whatever their other fields hold.
    if (!m_searchOptions || !m_searchOptions->valid)
        return true;
    bool dateOk = true;
    if (m_searchOptions->dateFilter) {
        // Dates are compared as whole local days, so a file changed at 23:59 on the last day is
        // still inside the range. A hit without a modification time gets day 0 and falls before
        // any real start date.
        const qint64 day = result.modifiedMs() == 0
                               ? 0
                               : QDateTime::fromMSecsSinceEpoch(result.modifiedMs()).date().toJulianDay();
        // An invalid start date becomes day 0 and leaves the range open at its lower end.
        const qint64 from = m_searchOptions->dateFrom.isValid() ? m_searchOptions->dateFrom.toJulianDay() : 0;
        const qint64 to = m_searchOptions->dateTo.isValid() ? m_searchOptions->dateTo.toJulianDay() : 0;
        dateOk = day >= from && day <= to;
    }
    bool sizeOk = true;
    if (m_searchOptions->sizeFilter) {
        // The limits are entered in units: 10 with a unit of 1024 gives 10240 bytes. A limit too
        // large for 64 bits is held at the maximum and so excludes nothing, where a wrapped
        // product could turn negative. Both ends belong to the range.
        const qint64 low = saturatedProduct(m_searchOptions->sizeFrom, m_searchOptions->sizeUnit);
        const qint64 high = saturatedProduct(m_searchOptions->sizeTo, m_searchOptions->sizeUnit);
        sizeOk = result.size() >= low && result.size() <= high;
    }
    return dateOk && sizeOk;
}

// Returns true when the counter's set holds the hit, even if the filters then keep it out of the
// list; only the added flag tells that a row was made. Callers stop at the first counter that
// returns true, so a hit is listed once and under one type.
bool QKXContentPageSearchEngineTableResult::countResult(FilterCounter *counter, const QKXSearchEngineResult &result,
                                                        bool countInTree, bool refreshCounters, bool *added)
{
    if (added)
        *added = false;
    if (!counter || !counter->resultSet || result.isNull())
        return false;
    if (!setHolds(counter->resultSet, result))
        return false;
    const bool nameOnly = result.pathOnly();
    const QString text = result.location().toString(4);
    // Archive content and mail attachments are recognised by these markers in the location text;
    // one hit can carry both.
    const bool inArchive = text.contains(QLatin1String("#7zip:"));
    const bool attachment = text.contains(QLatin1String("#mailattachment:"));
    // The three special buttons remove hits regardless of type, and all of them must agree: a
    // name-only hit inside an archive is shown only while both the file_name and the archive
    // button are checked.
    const bool shown = passesDateAndSize(result) && (isChecked(QLatin1String(kNameOnlyKey)) || !nameOnly) &&
                       (isChecked(QLatin1String(kArchiveKey)) || !inArchive) &&
                       (isChecked(QLatin1String(kAttachmentKey)) || !attachment) && acceptsResult(result);
    if (!shown)
        return true;
    // The tree is told before the type button is tested, so its numbers include hits whose type is
    // switched off. refill passes false here, since a replay would count the same hits again.
    if (countInTree && m_folderModel)
        m_folderModel->newResultReceived(result.location());
    // A hit of a type that is switched off still returns true, because its counter has been found
    // and the caller need not look further.
    if (!counter->button || !counter->button->isChecked())
        return true;
    addResult(result);
    if (added)
        *added = true;
    // The numbers rise in any case; only their display is held back, for an inactive page or for a
    // refill, which writes the texts once at the end.
    const bool refresh = refreshCounters && m_active;
    // Takes a null counter, since a bar need not have every special button.
    auto bump = [refresh](FilterCounter *c) {
        if (!c)
            return;
        ++c->count;
        if (refresh)
            c->refreshText();
    };
    ++counter->count;
    if (refresh)
        counter->refreshText();
    // A hit can raise several counters by one each: a Word document inside an archive raises
    // msword, all, office and archive. Comparing with the current counter keeps it from being
    // raised twice.
    if (m_allCounter && m_allCounter != counter)
        bump(m_allCounter);
    if (isOfficePart(keyOf(counter->button)) && m_officeCounter && m_officeCounter != counter)
        bump(m_officeCounter);
    if (inArchive)
        bump(m_archiveCounter);
    if (nameOnly)
        bump(m_nameOnlyCounter);
    if (attachment)
        bump(m_attachmentCounter);
    return true;
}

void QKXContentPageSearchEngineTableResult::resultsetchanged(int, int shownRow, int)
{
    if (!m_engine)
        return;
    // shownRow is an index into the engine's shown results. A row outside that list gives a null
    // hit, which is ignored.
    const QList<QKXSearchEngineResult> shown = m_engine->results(true);
    const QKXSearchEngineResult hit = shownRow >= 0 && shownRow < shown.size() ? shown.at(shownRow)
                                                                               : QKXSearchEngineResult();
    if (hit.isNull())
        return;
    // Stored before any test, so that refill can apply other filters or options later without a
    // new search.
    m_results.append(hit);
    if (!acceptsPlugin(hit))
        return;
    for (FilterCounter *counter : m_filterCounters) {
        bool added = false;
        if (!countResult(counter, hit, true, true, &added))
            continue;
        // Only hits that got a row feed the cloud, so it describes what the list shows, and
        // nothing is collected while the cloud is marked unavailable.
        if (added && m_dataCloud && m_cloudWidget && !m_cloudWidget->isUnavailable()) {
            const SearchSnippet snippet = hit.snippet();
            m_dataCloud->addSnippet(snippet.tokens, snippet.tokenTypes);
            // The timer is restarted after the rebuild, so the interval runs from its end and a
            // slow rebuild cannot use up the pause before the next one.
            if (m_cloudThrottle->shouldUpdate(m_dataCloud->documentCount())) {
                rebuildCloud();
                m_cloudThrottle->restartTimer();
            }
        }
        // Sent even if the hit was filtered out; the number is that of the rows in the list.
        if (m_active)
            emit resultsfiltered(resultCount());
        if (resultCount() > 0)
            m_noResultsLabel->hide();
        break;
    }
}

// Rebuilds the list from m_results under the current filters, in the order of arrival. On an
// inactive page it only empties the list, and the next activate fills it.
void QKXContentPageSearchEngineTableResult::refill()
{
    if (m_model)
        m_model->clear();
    m_noResultsLabel->hide();
    if (m_engine && m_active) {
        for (FilterCounter *c : m_filterCounters)
            c->reset();
        for (const QKXSearchEngineResult &hit : qAsConst(m_results)) {
            if (hit.isNull() || !acceptsPlugin(hit))
                continue;
            // Neither the folder tree nor the counter texts are touched during the replay: the
            // tree has counted these hits already, and the texts are written once below.
            for (FilterCounter *c : m_filterCounters)
                if (countResult(c, hit, false, false))
                    break;
        }
        for (FilterCounter *c : m_filterCounters)
            c->refreshText();
    }
    // Making the first row in the shown order current leads to itemSelected and so starts its
    // preview.
    if (resultCount() == 0)
        m_resultView->setCurrentIndex(QModelIndex());
    else
        m_resultView->setCurrentIndex(m_proxy->index(0, 0));
    emit resultsfiltered(resultCount());
}

// Brings the bar into a consistent state after a click and refills the list. For the all and
// office buttons, checked is the state to leave, so its opposite is written to the whole group,
// the clicked button included.
void QKXContentPageSearchEngineTableResult::click_filter(bool checked, QObject *sender)
{
    if (!m_filterButtons)
        return;
    auto *clicked = qobject_cast<QSkinnedButton *>(sender);
    const QString clickedKey = keyOf(clicked);
    if (clicked && clickedKey == QLatin1String(kAllKey)) {
        for (QSkinnedButton *b : *m_filterButtons)
            b->setChecked(!checked);
    } else if (clicked && clickedKey == QLatin1String(kOfficeKey)) {
        for (QSkinnedButton *b : *m_filterButtons)
            if (isOfficePart(keyOf(b)) || keyOf(b) == QLatin1String(kOfficeKey))
                b->setChecked(!checked);
    }
    // The all and office buttons are left out of the tallies, because their state is derived from
    // the others.
    int officeOn = 0, officeOff = 0, otherOn = 0, otherOff = 0;
    QSkinnedButton *office = nullptr, *all = nullptr;
    for (QSkinnedButton *b : *m_filterButtons) {
        const QString key = keyOf(b);
        if (key == QLatin1String(kOfficeKey))
            office = b;
        else if (key == QLatin1String(kAllKey))
            all = b;
        else if (isOfficePart(key))
            (b->isChecked() ? officeOn : officeOff)++;
        else
            (b->isChecked() ? otherOn : otherOff)++;
    }
    const int n = m_filterButtons->size();
    auto set = [](QSkinnedButton *b, bool on) {
        if (b)
            b->setChecked(on);
    };
    // Office is on only while its three parts are on. With msexcel off the tallies are 2 on and 1
    // off, neither of these two tests applies, and the rule for officeOff further down switches
    // office off.
    if (officeOn == 3 && officeOff == 0)
        set(office, true);
    if (officeOff == 3 && officeOn == 0)
        set(office, false);
    // n - 5 is the number of buttons besides all, office and the three office parts: 7 on a bar of
    // 12. The test reads the office state just set above, so these steps must keep their order.
    if (office && office->isChecked() && otherOn == n - 5 && otherOff == 0)
        set(all, true);
    if (office && !office->isChecked() && otherOff == n - 5 && otherOn == 0)
        set(all, false);
    // These last two rules override the ones above: one unchecked part switches office off, and
    // any unchecked button or an unchecked office switches all off.
    if (officeOff != 0)
        set(office, false);
    if (otherOff != 0 || (office && !office->isChecked()))
        set(all, false);
    refill();
}

// Only a direct search empties the page here. For an index search the rows stay as they are, and
// just the cloud's throttle starts over.
void QKXContentPageSearchEngineTableResult::searchstarted()
{
    if (m_engine && m_engine->isDirectSearch()) {
        clearResults();
        m_noResultsLabel->hide();
        if (m_model)
            m_model->clear();
        if (m_active)
            for (FilterCounter *c : m_filterCounters)
                c->reset();
    }
    m_cloudThrottle->reset();
}

void QKXContentPageSearchEngineTableResult::searchdone(bool failed, const QString &, int)
{
    // In this mode neither the message over the list nor the cloud is touched at the end of a
    // search.
    if (m_keywordSearchMode)
        return;
    if (m_engine && m_engine->isDirectSearch())
        m_resultView->header()->setSortIndicatorShown(true);
    if (resultCount() == 0 && m_active) {
        // The engine's refusal is asked for only after a failure. Without one the message stays
        // general, so a failed search is never reported as having no results.
        const QString refusal = failed && m_engine ? m_engine->refusal() : QString();
        if (!failed)
            m_noResultsLabel->setText(tr("No results"));
        else if (refusal.isEmpty())
            m_noResultsLabel->setText(tr("Search failed."));
        else
            m_noResultsLabel->setText(tr("Search failed:") + QLatin1Char(' ') + refusal);
        // The label was given 100 by 20 pixels at the start, which would cut off a longer message.
        m_noResultsLabel->adjustSize();
        m_noResultsLabel->show();
    }
    if (m_cloudWidget && !m_cloudWidget->isUnavailable()) {
        // The throttle may have held back the last hits, so the cloud is built once more without
        // asking it. The collected documents are dropped afterwards, since the search is over.
        rebuildCloud();
        if (m_dataCloud)
            m_dataCloud->clear();
    }
}

// Treated as a failed search: with an empty list the failure message appears, otherwise the rows
// found so far stay and the cloud gets its final build.
void QKXContentPageSearchEngineTableResult::searchaborted()
{
    searchdone(true, QString(), 0);
}

void QKXContentPageSearchEngineTableResult::queryprepared()
{
    if (!m_cloudWidget)
        return;
    // A direct search has no cloud and shows a notice in its place.
    if (m_engine && m_engine->isDirectSearch()) {
        m_cloudWidget->showDirectSearchNotice();
        return;
    }
    // While the cloud is marked unavailable, hits are not collected and searchdone does not
    // rebuild it, so the mark has to be lifted before the first hit of an index search.
    m_cloudWidget->resetUnavailable();
    m_cloudWidget->clearMap();
    if (m_dataCloud) {
        const QSet<QString> terms = queryTerms(m_engine);
        m_dataCloud->select(QStringList(terms.begin(), terms.end()));
    }
}

void QKXContentPageSearchEngineTableResult::newsearch()
{
    if (m_cloudWidget)
        m_cloudWidget->clearMap();
}

void QKXContentPageSearchEngineTableResult::rebuildCloud()
{
    if (!m_dataCloud || !m_cloudWidget)
        return;
    const QSet<QString> terms = queryTerms(m_engine);
    // The entries are owned here and deleted below, so the widget must not hold on to them after
    // showCloud. If nothing was built, the cloud shown before stays.
    std::vector<DataCloudEntry *> entries = m_dataCloud->build();
    if (!entries.empty())
        m_cloudWidget->showCloud(entries, terms);
    for (DataCloudEntry *e : entries)
        delete e;
}

// ---- preview pane ----

bool QKXContentPageSearchEngineTableResult::isPreviewRunning() const
{
    return m_extraction && !m_extraction->isFinished();
}

// Ends the current preview, if there is one, without blocking the window. It can be called at any
// time, also twice in a row.
void QKXContentPageSearchEngineTableResult::stopPreview()
{
    ++m_previewGeneration; // texts of an earlier row that are still queued are dropped
    if (m_extraction) {
        // After the stop the worker never calls the callback again; one still inside a
        // document goes by itself when it ends.
        m_extraction->requestStop();
        // Connected before the test below: a thread that has already finished does not send the
        // signal again and is deleted directly, while one that finishes later deletes itself.
        connect(m_extraction, &QThread::finished, m_extraction, &QObject::deleteLater);
        if (m_extraction->isFinished())
            delete m_extraction;
        m_extraction = nullptr;
    }
    // Must come after requestStop, because until then the worker may still call into this object.
    delete m_previewCallback;
    m_previewCallback = nullptr;
}

// Empties the pane at once, so the text of the previous row is not seen beside the new one while
// the timer and the extraction run.
void QKXContentPageSearchEngineTableResult::itemSelected(const QModelIndex &current, const QModelIndex &)
{
    stopPreview();
    if (m_previewPane)
        m_previewPane->showDocument(QString(), nullptr);
    if (current.isValid())
        m_previewTimer->start();
}

void QKXContentPageSearchEngineTableResult::showCurrentPreview()
{
    if (!m_showPreview || !m_resultView || !m_previewPane)
        return;
    // The row is read when the timer fires, not when it was started, because the list may have
    // been refilled or cleared in between.
    const QModelIndex index = m_resultView->currentIndex();
    if (!index.isValid())
        return;
    const QKXSearchEngineResult hit = index.data(ResultRecordRole).value<QKXSearchEngineResult>();
    if (hit.isNull())
        return;
    stopPreview();
    m_previewCallback = new PreviewTextCallback(m_engine);
    CoreComponents *components = m_engine ? m_engine->components() : nullptr;
    SearchQuery *query = nullptr;
    if (components)
        query = m_engine->isDirectSearch() ? components->directQuery() : components->indexQuery();
    // The pane gets its highlighter before any text, so the query's terms can be marked as the
    // text arrives; without a query nothing is highlighted.
    m_previewPane->showDocument(QString(), query ? query->createTextHighlighter() : nullptr);
    // Read after stopPreview, which raises the number. Taken earlier it would be out of date at
    // once, and every text of this preview would be dropped.
    const quint64 generation = m_previewGeneration;
    // The callback emits on the extraction thread: the text arrives here queued.
    connect(
        m_previewCallback, &PreviewTextCallback::preview_text, this,
        [this, generation](const QString &text) { deliverPreview(generation, text); }, Qt::QueuedConnection);
    m_extraction = new PreviewExtraction(hit.location(), m_previewCallback);
    // Started only when the signal is connected, so that the first text is not lost.
    m_extraction->start();
}

void QKXContentPageSearchEngineTableResult::deliverPreview(quint64 generation, const QString &text)
{
    // A text queued for generation 7 can still arrive after another selection has raised the
    // number to 8; it belongs to the old row and is ignored.
    if (generation != m_previewGeneration || !m_previewPane)
        return;
    m_previewPane->set_text(text);
}

// ---- context menu ----

QMenu *QKXContentPageSearchEngineTableResult::contextMenu(const QKXSearchEngineResult &result, QWidget *parent)
{
    // Builds the menu without showing it; the caller shows and deletes it. The object names of the
    // entries are the command names that the action signal carries.
    auto *menu = new QMenu(parent);
    QAction *open = menu->addAction(tr("Open"));
    QAction *preview = menu->addAction(tr("Preview as text"));
    QAction *folder = menu->addAction(tr("Open Containing folder"));
    open->setObjectName(QStringLiteral("open"));
    preview->setObjectName(QStringLiteral("previewastext"));
    folder->setObjectName(QStringLiteral("openfolder"));
    menu->setDefaultAction(preview);
    const vfs::VFSLoc loc = result.location();
    const QByteArray plugin = loc.isEmpty() ? QByteArray() : loc.at(0).scheme;
    if (plugin != "lotusNotes") {
        const QString label = trxgui::openWithLabel(loc.toDisplayText());
        // An empty label means there is nothing better to show, and the entry keeps the plain
        // "Open".
        if (!label.isEmpty())
            open->setText(label);
    }
    static const QList<QByteArray> fileSystem{"file", "unc", "unca", "wa"};
    // Hits outside the file system have no folder to open, so both entries are disabled, except
    // that a Lotus Notes hit can still be opened. The text preview stays available for every hit.
    if (!fileSystem.contains(plugin)) {
        open->setEnabled(false);
        folder->setEnabled(false);
        if (plugin == "lotusNotes")
            open->setEnabled(true);
    }
    for (QAction *a : {open, preview, folder}) {
        const QString name = a->objectName();
        // Name and result are captured by value, so the chosen command still refers to the right
        // hit if the list is refilled while the menu is open.
        connect(a, &QAction::triggered, this, [this, name, result] { emit action(name, result); });
    }
    return menu;
}

// Serves the left button too, which asks for the text preview directly; other buttons bring up the
// menu.
void QKXContentPageSearchEngineTableResult::itemPressedRMB(const QModelIndex &index, const QPoint &globalPos,
                                                           Qt::MouseButton button)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return;
    const QKXSearchEngineResult hit = index.data(ResultRecordRole).value<QKXSearchEngineResult>();
    if (button == Qt::LeftButton) {
        emit action(QStringLiteral("previewastext"), hit);
        return;
    }
    QMenu *menu = contextMenu(hit, m_resultView);
    // exec runs its own event loop until the menu closes, and the menu must live that long.
    menu->exec(globalPos);
    delete menu;
}

// Gives a null result when no row is current or the current row is disabled, so callers have to
// test for that.
QKXSearchEngineResult QKXContentPageSearchEngineTableResult::currentResult() const
{
    if (!m_resultView)
        return QKXSearchEngineResult();
    const QModelIndex index = m_resultView->currentIndex();
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return QKXSearchEngineResult();
    return index.data(ResultRecordRole).value<QKXSearchEngineResult>();
}

// ---- side tabs and folder tree ----

void QKXContentPageSearchEngineTableResult::buildSideTabs()
{
    // Needs the panel from setSidePanel and does nothing without it. The folder tree made here
    // stays without a model until buildFolderTree is called.
    if (!m_sidePanel)
        return;
    m_sideTabs = new ExpandableTabWidget(m_sidePanel);
    m_sideTabs->setObjectName(QStringLiteral("sideTabs"));
    m_sideTabs->setTabPosition(QTabWidget::West);
    if (m_homePanel) {
        if (m_homePanel->metaObject()->indexOfSlot("tabClicked(bool)") >= 0)
            connect(m_sideTabs, SIGNAL(tabClicked(bool)), m_homePanel, SLOT(tabClicked(bool)));
        if (m_homePanel->metaObject()->indexOfSlot("onCurrentChanged(int)") >= 0)
            connect(m_sideTabs, SIGNAL(currentChanged(int)), m_homePanel, SLOT(onCurrentChanged(int)));
    }

    // Replaces the hidden tree made in the constructor; this one is placed in the tabs and is
    // deleted with them.
    delete m_folderTree.data();
    m_folderTree = new QKXTreeView;
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->connectSignals(IndexPool::instance()->folderStates());
    m_folderTree->setFrameShape(QFrame::NoFrame);

    m_advancedSearchPage = new AdvancedSearchPage;
    connect(m_advancedSearchPage, &AdvancedSearchPage::stateChanged, this,
            &QKXContentPageSearchEngineTableResult::advancedSearchPageStateChanged);
    m_queryBuilderPage = new QueryBuilderPage;
    connect(m_queryBuilderPage, &QueryBuilderPage::searchStartRequested, this,
            &QKXContentPageSearchEngineTableResult::onQueryBuilderSearchStartRequested);

    auto *treePage = new QWidget;
    treePage->setObjectName(QStringLiteral("folderTreePage"));
    auto *treeLayout = new QVBoxLayout(treePage);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    auto *row = new QHBoxLayout;
    m_onlyIndexedCheck = new QCheckBox(treePage);
    m_onlyIndexedCheck->setObjectName(QStringLiteral("onlyIndexedCheck"));
    m_onlyIndexedCheck->setFixedSize(15, 15);
    m_onlyIndexedCheck->hide();
    m_onlyIndexedLabel = new QLabel(tr("Show only indexed folders"), treePage);
    m_onlyIndexedLabel->setWordWrap(true);
    m_onlyIndexedLabel->hide();
    row->addWidget(m_onlyIndexedCheck);
    row->addWidget(m_onlyIndexedLabel, 1);
    treeLayout->addLayout(row);
    treeLayout->addWidget(m_folderTree, 1);

    // Starts empty; its pages come in through addSidePage, and setCurrentSidePage chooses the
    // visible one.
    m_cloudStack = new QStackedWidget;
    m_cloudStack->setObjectName(QStringLiteral("cloudStack"));

    const QPixmap active = picture(QStringLiteral(":/Resources/leftPanel/active_icon_left_toolbar_bg.png"));
    auto add = [&](QWidget *page, const char *file) {
        const QString f = QString::fromLatin1(file);
        return m_sideTabs->addIconTab(page,
                                      picture(QStringLiteral(":/Resources/leftPanel/icons24_%1.png").arg(f)),
                                      picture(QStringLiteral(":/Resources/leftPanel/mouse_over/icons24_%1.png").arg(f)),
                                      active);
    };
    // retranslate finds the tab names by position, so these calls must keep the order of its list
    // of names.
    m_folderTreeTab = add(treePage, "folder");
    m_cloudTab = add(m_cloudStack, "datacloud");
    m_advancedTab = add(m_advancedSearchPage, "adv_search");
    m_queryBuilderTab = add(m_queryBuilderPage, "query_builder");

    // A widget can have only one layout, and Qt refuses a second, so the old one has to go first.
    delete m_sidePanel->layout();
    auto *layout = new QVBoxLayout(m_sidePanel);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(m_sideTabs);

    m_sideTabs->installTabClickNotifier();
    connect(m_onlyIndexedCheck, &QCheckBox::stateChanged, this,
            &QKXContentPageSearchEngineTableResult::changeOnlySelected);
    // The tree itself follows its expansions into the folder model.
    retranslate();
}

void QKXContentPageSearchEngineTableResult::buildFolderTree()
{
    IndexPool *pool = IndexPool::instance();
    vfs::VFSLocQList locations;
    // The tree is detached before its model is deleted below.
    if (m_folderTree)
        m_folderTree->setBrowseModel(nullptr);
    if (m_folderModel) {
        // On a rebuild the check marks of the old model carry over to the new one; the pool's
        // lists are used only the first time.
        locations = m_folderModel->checkedLocations();
        delete m_folderModel;
        m_folderModel = nullptr;
    } else {
        locations = pool->locationLists();
    }
    m_folderModel = new VFSBrowseModel(pool->folderStates(), locations, vfs::VFSLoc(QStringLiteral("file"), QString()));
    m_folderModel->setHeaderLabels({tr("Path"), tr("Results")});
    m_folderModel->setColumnCount(2);
    // The invisible root counts as expanded, so its listing still merges when the
    // shortcuts below are already in.
    m_folderModel->rootItem()->setExpanded(true);
    const struct
    {
        const char *plugin, *text, *kind;
    } shortcuts[] = {{"outlook", "Outlook", "Outlook/toplevel"},
                     {"outlookExpress", "OutlookExpress", "OutlookExpress/toplevel"},
                     {"lotusNotes", "LotusNotes", "LotusNotes/toplevel"},
                     {"Thunderbird", "Thunderbird", "Thunderbird/toplevel"},
                     {"WindowsMail", "WindowsMail", "WindowsMail/toplevel"},
                     {"unc", QT_TR_NOOP("Network neighborhood"), "network/toplevel"},
                     {"wa", QT_TR_NOOP("Personal documents"), "winalias/toplevel"}};
    for (const auto &s : shortcuts) {
        vfs::VFSShortcut shortcut;
        shortcut.location = vfs::VFSLoc(QString::fromLatin1(s.plugin), QString());
        shortcut.text = tr(s.text);
        shortcut.type = s.kind;
        // The shortcuts are entries beside the listing of the file system root, each opening an
        // empty path in its own plugin.
        m_folderModel->addShortcut(shortcut);
    }
    m_folderModel->updateShareAliases();
    if (m_folderTree)
        m_folderTree->setBrowseModel(m_folderModel);
    // Comes last, because the header has its two sections only once the tree has a model with two
    // columns.
    restoreFolderTreeHeader();
}

void QKXContentPageSearchEngineTableResult::setBrowseModel(QWidget *sidePanel, VFSBrowseModel *model,
                                                           QCheckBox *onlyIndexed, QLabel *onlyIndexedLabel)
{
    // Borrows the panel, model and controls of another page, which keeps owning them. A rebuild on
    // the owner deletes the model, so the borrower must then be given the new one, and
    // releaseSidePanel must not run here while the borrowed model is set.
    m_sidePanel = sidePanel;
    m_folderModel = model;
    m_onlyIndexedCheck = onlyIndexed;
    m_onlyIndexedLabel = onlyIndexedLabel;
}

int QKXContentPageSearchEngineTableResult::addSidePage(QWidget *page)
{
    // Gives -1 until buildSideTabs has run; otherwise the number to pass to setCurrentSidePage.
    if (!m_sideTabs || !m_cloudStack)
        return -1;
    return m_cloudStack->addWidget(page);
}

void QKXContentPageSearchEngineTableResult::setCurrentSidePage(int index)
{
    if (!m_sideTabs || !m_cloudStack)
        return;
    m_cloudStack->setCurrentIndex(index);
}

void QKXContentPageSearchEngineTableResult::fillSearchOptions(searchOptionsRecord &record) const
{
    // Without the Advanced Search page the record is left untouched, so the caller must have
    // filled it with usable values.
    if (m_advancedSearchPage)
        m_advancedSearchPage->searchOptions(record);
}

QList<vfs::VFSLoc> QKXContentPageSearchEngineTableResult::checkedLocations() const
{
    return m_folderModel ? m_folderModel->checkedLocations() : QList<vfs::VFSLoc>();
}

bool QKXContentPageSearchEngineTableResult::isQueryBuilderTabCurrent() const
{
    return m_sideTabs && m_sideTabs->currentIndex() == m_queryBuilderTab;
}

void QKXContentPageSearchEngineTableResult::restoreFolderTreeHeader()
{
    if (!m_folderTree)
        return;
    QHeaderView *header = m_folderTree->header();
    SettingsPtr user = userSettings();
    const QString key = QStringLiteral("COLUMNS/tree/header_state");
    const bool stored = user->contains(key);
    if (stored)
        header->restoreState(user->value(key).toByteArray());
    // Section 0, the path, is always put in second place, after the result count, whatever order
    // the stored state had.
    header->moveSection(header->visualIndex(0), 1);
    header->setSectionsMovable(false);
    header->resizeSection(0, 1);
    if (!stored)
        header->resizeSection(1, 50);
    // The path takes all the space left over. Stretching the last section is switched off, so the
    // widths follow this mode alone.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setStretchLastSection(false);
}

void QKXContentPageSearchEngineTableResult::saveFolderTreeHeader()
{
    if (!m_folderTree)
        return;
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("COLUMNS/tree/header_state"), m_folderTree->header()->saveState());
    user->sync();
}

// Takes down what buildSideTabs and buildFolderTree made, in a fixed order: the header is saved
// while the tree exists, the tree lets go of the model, the tabs are deleted with their pages, and
// the model goes last.
void QKXContentPageSearchEngineTableResult::releaseSidePanel()
{
    if (m_sideTabs) {
        saveFolderTreeHeader();
        if (m_folderTree)
            m_folderTree->setBrowseModel(nullptr);
        delete m_sideTabs.data();
        // The pages went with the tab widget; cleared pointers let the other methods see that
        // there is no side panel now.
        m_sideTabs = nullptr;
        m_folderTree = nullptr;
        m_advancedSearchPage = nullptr;
        m_queryBuilderPage = nullptr;
        m_cloudStack = nullptr;
        m_onlyIndexedCheck = nullptr;
        m_onlyIndexedLabel = nullptr;
    }
    delete m_folderModel;
    m_folderModel = nullptr;
}

void QKXContentPageSearchEngineTableResult::itemExpanded(const QModelIndex &index)
{
    // The index comes from the tree's filter model and has to be mapped to the folder model, where
    // the same row and column may mean another folder.
    if (m_folderModel && m_folderTree && m_folderTree->filter())
        m_folderModel->treeViewExpanded(m_folderTree->filter()->mapToSource(index));
}

void QKXContentPageSearchEngineTableResult::itemCollapsed(const QModelIndex &index)
{
    if (m_folderModel && m_folderTree && m_folderTree->filter())
        m_folderModel->treeViewCollapsed(m_folderTree->filter()->mapToSource(index));
}

void QKXContentPageSearchEngineTableResult::changeOnlySelected(int state)
{
    if (!m_folderModel || !m_folderTree)
        return;
    // state is a Qt::CheckState, where 0 is unchecked. Laying the items out again at the end makes
    // the view follow the new choice of folders.
    m_folderModel->setShowOnlyFlag(state);
    if (state != 0)
        m_folderTree->checkIndexedRoots();
    m_folderTree->doItemsLayout();
}

void QKXContentPageSearchEngineTableResult::IndexDoneUpdateTree(bool, const QString &, int)
{
    // The tree is built anew after indexing, and the checked folders survive, because
    // buildFolderTree takes them over from the old model.
    buildFolderTree();
}

void QKXContentPageSearchEngineTableResult::onQueryBuilderSearchStartRequested(const QString &query)
{
    emit searchStartRequested(query);
}

void QKXContentPageSearchEngineTableResult::keywordAddedToQuery(const QString &keyword)
{
    bool cloudSelected = false;
    // Asks the panel by method name, and a panel without that method counts as not selected. The
    // direct connection is needed because the answer is used in the next statement.
    if (m_homePanel && m_homePanel->metaObject()->indexOfMethod("isDataCloudAndSelected()") >= 0)
        QMetaObject::invokeMethod(m_homePanel, "isDataCloudAndSelected", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, cloudSelected));
    emit addKeywordAndStartSearch(keyword, cloudSelected);
}

void QKXContentPageSearchEngineTableResult::keywordRemovedFromQuery(const QString &keyword)
{
    emit removeKeywordAndStartSearch(keyword);
}

void QKXContentPageSearchEngineTableResult::on_folderStateChange(const vfs::VFSLoc &, int) {}

void QKXContentPageSearchEngineTableResult::retranslate()
{
    // The list's headers are asked for when painted; the view lays them out again when told.
    if (m_model)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    if (m_folderModel)
        m_folderModel->setHeaderLabels({tr("Path"), tr("Results")});
    if (m_folderTree && m_onlyIndexedLabel)
        m_onlyIndexedLabel->setText(tr("Show only indexed folders"));
    if (m_homePanel && m_sideTabs) {
        static const char *const names[] = {QT_TR_NOOP("Folders tree"), QT_TR_NOOP("Data Cloud"),
                                            QT_TR_NOOP("Advanced Search"), QT_TR_NOOP("Query builder")};
        // Only the current tab shows its name; the others get a blank and are told apart by their
        // icons.
        for (int i = 0; i < m_sideTabs->count(); ++i)
            m_sideTabs->setTabText(i, QStringLiteral(" "));
        const int current = m_sideTabs->currentIndex();
        if (current >= 0 && current < 4)
            m_sideTabs->setTabText(current, tr(names[current]));
    }
    // A visible label may hold a failure message, which the default text must not replace;
    // searchdone sets the text anew each time it shows the label.
    if (m_noResultsLabel && !m_noResultsLabel->isVisible())
        m_noResultsLabel->setText(tr("No results"));
    if (m_advancedSearchPage)
        m_advancedSearchPage->retranslate();
    if (m_queryBuilderPage)
        m_queryBuilderPage->retranslate();
}

// ---- the file page ----

QKXContentPageSearchEngineTableResultFile::QKXContentPageSearchEngineTableResultFile(
    searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine, QList<QSkinnedButton *> *filterButtons)
    : QKXContentPageSearchEngineTableResult(options, panel, engine, filterButtons)
{
    m_resultView->setObjectName(QStringLiteral("fileResultView"));
    // These schemes and the mail page's do not overlap, so a hit is listed on one of the two pages
    // at most.
    setModel(new QKXSearchResultModelFile(m_proxy), {"file", "unc", "unca", "wa"});
    m_existence = new PathExistence(this);
    connect(m_existence, &PathExistence::checked, this, &QKXContentPageSearchEngineTableResultFile::existenceChecked);
}

QKXContentPageSearchEngineTableResultFile::~QKXContentPageSearchEngineTableResultFile()
{
    // Saved here, since the base destructor deletes the list. releaseSidePanel follows because
    // this page owns the tabs and the folder model.
    saveColumns();
    releaseSidePanel();
}

void QKXContentPageSearchEngineTableResultFile::restoreColumns()
{
    // The key "file" keeps this list's column layout apart from that of the mail list, which is
    // stored under "mail".
    if (m_resultView)
        m_resultView->restoreHeaderState(*userSettings(), QStringLiteral("file"), {80, 396, 36, 252, 69, 110});
}

void QKXContentPageSearchEngineTableResultFile::saveColumns()
{
    if (m_resultView)
        m_resultView->saveHeaderState(*userSettings(), QStringLiteral("file"));
}

void QKXContentPageSearchEngineTableResultFile::addResult(const QKXSearchEngineResult &result)
{
    // The cast holds because the constructor set a model of this very type.
    static_cast<QKXSearchResultModelFile *>(m_model)->appendItem(FileResultItem(result, m_rowCache), true);
}

bool QKXContentPageSearchEngineTableResultFile::acceptsResult(const QKXSearchEngineResult &result) const
{
    const vfs::VFSLoc loc = result.location();
    if (loc.isEmpty())
        return true;
    const QByteArray plugin = loc.at(0).scheme;
    // Only these two schemes are checked on disk; network hits are accepted without a test.
    if (plugin != "file" && plugin != "wa")
        return true;
    // The file that holds the hit: a hit inside an archive or a mail file is tested by it.
    const QByteArray path = loc.toFilePath([](const vfs::VFSLoc &l, int i) {
        const QByteArray &scheme = l.at(i).scheme;
        return !scheme.isEmpty() && scheme != "file";
    });
    // Without a path there is nothing to test, so the hit stays.
    if (path.isEmpty())
        return true;
    const QString file = QFile::decodeName(path);
    m_existence->ask(file);
    // The answer comes later through existenceChecked, and until then the file counts as existing.
    // The hit is therefore listed at once and disappears with the next refill if the file turns
    // out to be gone.
    return m_exists.value(file, true);
}

void QKXContentPageSearchEngineTableResultFile::existenceChecked(const QString &path, bool exists)
{
    // Bounded: a long session forgets old answers, which are then asked anew.
    if (m_exists.size() > 100000)
        m_exists.clear();
    // Uses the same default as acceptsResult, so a first answer of "exists" changes nothing, while
    // a first answer of "missing" leads to a refill.
    const bool before = m_exists.value(path, true);
    m_exists.insert(path, exists);
    // A refill asks about each path again; stopping at an unchanged answer keeps answers and
    // refills from setting each other off without end.
    if (before == exists || m_refillDue)
        return;
    // One refill for the answers that arrive together.
    m_refillDue = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refill, so that an answer arriving from then on can schedule another
        // one.
        m_refillDue = false;
        refill();
    });
}

// ---- the mail page ----

QKXContentPageSearchEngineTableResultMail::QKXContentPageSearchEngineTableResultMail(
    searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine, QList<QSkinnedButton *> *filterButtons)
    : QKXContentPageSearchEngineTableResult(options, panel, engine, filterButtons)
{
    m_resultView->setObjectName(QStringLiteral("mailResultView"));
    setModel(new QKXSearchResultModelMail(m_proxy),
             {"outlook", "outlookExpress", "WindowsMail", "Thunderbird", "lotusNotes"});
}

// Does not call releaseSidePanel as the file page does, because that would delete a folder model
// this page only borrows.
QKXContentPageSearchEngineTableResultMail::~QKXContentPageSearchEngineTableResultMail()
{
    saveColumns();
    m_mailRowCache.clear();
    // The folder model is the file page's.
    m_folderModel = nullptr;
}

void QKXContentPageSearchEngineTableResultMail::restoreColumns()
{
    if (m_resultView)
        m_resultView->restoreHeaderState(*userSettings(), QStringLiteral("mail"), {80, 133, 133, 374, 69, 116});
}

void QKXContentPageSearchEngineTableResultMail::saveColumns()
{
    if (m_resultView)
        m_resultView->saveHeaderState(*userSettings(), QStringLiteral("mail"));
}

void QKXContentPageSearchEngineTableResultMail::addResult(const QKXSearchEngineResult &result)
{
    static_cast<QKXSearchResultModelMail *>(m_model)->appendItem(MailResultItem(result, m_rowCache, m_mailRowCache),
                                                                 true);
}

void QKXContentPageSearchEngineTableResultMail::clearResults()
{
    // The base clears the rows first, and the cache they were built with is emptied after that.
    QKXContentPageSearchEngineTableResult::clearResults();
    m_mailRowCache.clear();
}
