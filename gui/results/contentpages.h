#pragma once
// The content pages of the home panel: the file and mail result pages (the web page is
// in gui/web/webpage.h).
//
// A result page shows the hits of the running search in a sortable list with a snippet
// line and a relevance bar, a preview pane under the list, counters on the home panel's
// filter buttons, and (on the file page) the side tabs: folder tree, data cloud,
// advanced search and query builder. It is a QObject that owns its widgets and hands the
// home panel the one to show.

#include "gui/common/retranslatable.h"
#include "gui/results/searchoptions.h"
#include "search/qkxsearchresult.h"
#include "search/resultmodels.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AdvancedSearchPage;
class DataCloud;
class ExpandableTabWidget;
class MyTextView;
class PathExistence;
class PreviewExtraction;
class PreviewTextCallback;
class QCheckBox;
class QKXSearchEngine;
class QKXTreeView;
class QLabel;
class QLineEdit;
class QMenu;
class QSkinCollection;
class QSkinnedButton;
class QSkinnedTextEdit;
class QSplitter;
class QStackedWidget;
class QTimer;
class QueryBuilderPage;
class SearchResultSet;
class VFSBrowseModel;
class WordCloudWidget;
class QWidget;
namespace search {
class QTreeViewRMBNotify;
} // namespace search
using search::MySortFilterProxyModel;
using search::QTreeViewRMBNotify;

class QKXContentPage : public QObject, public QRetranslatable
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The page's widget, shown by the panel; none for a page without one.
    virtual QWidget *activate(int argument) = 0;
    virtual void deactivate(int argument) { Q_UNUSED(argument) }
    // The parent widget of the page's side tabs.
    virtual void setSidePanel(int argument, QWidget *panel) { Q_UNUSED(argument) Q_UNUSED(panel) }
    // The skin hook: the pages take nothing from the skin.
    virtual void setSkin(QSkinCollection *elements) { Q_UNUSED(elements) }
    void retranslate() override {}
};

// One filter button's count of shown hits.
struct FilterCounter
{
    SearchResultSet *resultSet = nullptr;
    QSkinnedButton *button = nullptr;
    QSkinnedButton *counterButton = nullptr;
    int count = 0;

    // The count on the counter button; the first hit marks the button non-zero.
    void refreshText();
    // Count 0, the non-zero mark cleared and the button's look re-applied.
    void reset();
};

// When to rebuild the data cloud while hits arrive: past the thresholds, then every step
// more, never twice within the minimum interval.
class UpdateThrottle
{
public:
    UpdateThrottle(QList<int> thresholds, int step, int minIntervalMs, bool restartOnUpdate);
    void reset();
    bool shouldUpdate(int count);
    void restartTimer() { m_timer.restart(); }
    // For tests: the clock the interval is measured with.
    void setElapsedSource(std::function<qint64()> source) { m_elapsed = std::move(source); }

private:
    QList<int> m_thresholds;
    int m_step;
    int m_minInterval;
    int m_lastCount = 0;
    int m_cursor = 0;
    QElapsedTimer m_timer;
    bool m_restartOnUpdate;
    std::function<qint64()> m_elapsed;
};

class QKXContentPageSearchEngineTableResult : public QKXContentPage
{
    Q_OBJECT
public:
    ~QKXContentPageSearchEngineTableResult() override;

    QWidget *activate(int argument) override;
    void deactivate(int argument) override;
    void setSidePanel(int argument, QWidget *panel) override;
    void retranslate() override;

    virtual void restoreColumns() = 0;
    virtual void saveColumns() = 0;
    void setShowSnippets(bool on);
    void setShowPreview(bool on);
    bool showPreview() const { return m_showPreview; }
    virtual void addResult(const QKXSearchEngineResult &result) = 0;
    virtual bool acceptsResult(const QKXSearchEngineResult &result) const;
    virtual void clearResults();

    void buildSideTabs();
    void buildFolderTree();
    // Shares another page's side panel, folder model, check box and label.
    void setBrowseModel(QWidget *sidePanel, VFSBrowseModel *model, QCheckBox *onlyIndexed, QLabel *onlyIndexedLabel);
    QWidget *sidePanel() const;
    WordCloudWidget *cloudWidget() const;
    // A page of the data-cloud tab; -1 without side tabs.
    int addSidePage(QWidget *page);
    void setCurrentSidePage(int index);
    // Null on the mail page.
    AdvancedSearchPage *advancedSearchPage() const { return m_advancedSearchPage; }
    QueryBuilderPage *queryBuilderPage() const { return m_queryBuilderPage; }
    void fillSearchOptions(searchOptionsRecord &record) const;
    // The home panel's record the date and size limits are read from.
    searchOptionsRecord *searchOptions() const { return m_searchOptions; }
    QList<vfs::VFSLoc> checkedLocations() const;
    QKXSearchEngineResult currentResult() const;
    bool isResultListEmpty() const;
    bool isQueryBuilderTabCurrent() const;
    void restoreFolderTreeHeader();
    void saveFolderTreeHeader();
    void releaseSidePanel();
    // While set (a search started for a cloud keyword), the end of a search leaves the
    // page as it is.
    void setKeywordSearchMode(bool on) { m_keywordSearchMode = on; }

    // The page's parts, for the home panel, the main window and tests.
    QTreeViewRMBNotify *resultView() const;
    MySortFilterProxyModel *proxy() const { return m_proxy; }
    search::QKXSearchResultModel *model() const { return m_model; }
    MyTextView *previewPane() const;
    QSplitter *splitter() const;
    QLabel *noResultsLabel() const { return m_noResultsLabel; }
    VFSBrowseModel *folderModel() const { return m_folderModel; }
    QKXTreeView *folderTree() const;
    QCheckBox *onlyIndexedCheck() const { return m_onlyIndexedCheck; }
    QLabel *onlyIndexedLabel() const { return m_onlyIndexedLabel; }
    ExpandableTabWidget *sideTabs() const;
    const QList<FilterCounter *> &filterCounters() const { return m_filterCounters; }
    int resultCount() const;
    bool isActive() const { return m_active; }
    bool isPreviewRunning() const;
    // The context menu of a hit; its entries emit action() when triggered. The caller
    // owns the menu.
    QMenu *contextMenu(const QKXSearchEngineResult &result, QWidget *parent);

signals:
    void resultsfiltered(int count);
    void action(const QString &name, const QKXSearchEngineResult &result);
    void searchStartRequested(const QString &query);
    void addKeywordAndStartSearch(const QString &keyword, bool inResults);
    void removeKeywordAndStartSearch(const QString &keyword);
    void advancedSearchPageStateChanged(bool on);

public slots:
    void searchstarted();
    void queryprepared();
    void newsearch();
    void resultsetchanged(int row, int shownRow, int set);
    void searchdone(bool failed, const QString &text, int code);
    void searchaborted();
    void click_filter(bool checked, QObject *button);
    void itemSelected(const QModelIndex &current, const QModelIndex &previous);
    void showCurrentPreview();
    void itemPressedRMB(const QModelIndex &index, const QPoint &globalPos, Qt::MouseButton button);
    void itemExpanded(const QModelIndex &index);
    void itemCollapsed(const QModelIndex &index);
    void changeOnlySelected(int state);
    void IndexDoneUpdateTree(bool failed, const QString &text, int code);
    void onQueryBuilderSearchStartRequested(const QString &query);
    void keywordAddedToQuery(const QString &keyword);
    void keywordRemovedFromQuery(const QString &keyword);
    void on_folderStateChange(const vfs::VFSLoc &location, int state);

protected:
    QKXContentPageSearchEngineTableResult(searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine,
                                          QList<QSkinnedButton *> *filterButtons);
    // The subclass's list model, shown through the sort proxy.
    void setModel(search::QKXSearchResultModel *model, const QStringList &acceptedPlugins);
    void refill();
    bool acceptsPlugin(const QKXSearchEngineResult &result) const;
    bool countResult(FilterCounter *counter, const QKXSearchEngineResult &result, bool countInTree,
                     bool refreshCounters, bool *added = nullptr);
    bool passesDateAndSize(const QKXSearchEngineResult &result) const;
    bool isChecked(const QString &filterKey) const;
    void rebuildCloud();
    void stopPreview();
    void deliverPreview(quint64 generation, const QString &text);
    // Whether the engine's result set holds the hit (by location).
    bool setHolds(SearchResultSet *set, const QKXSearchEngineResult &result);

    int m_cloudStep = 100;
    int m_cloudInterval = 10000;
    int m_cloudUnit = 10;
    UpdateThrottle *m_cloudThrottle = nullptr;
    QTimer *m_previewTimer = nullptr;
    QObject *m_homePanel = nullptr;
    QPointer<QWidget> m_sidePanel;
    QPointer<ExpandableTabWidget> m_sideTabs;
    QueryBuilderPage *m_queryBuilderPage = nullptr;
    AdvancedSearchPage *m_advancedSearchPage = nullptr;
    QPointer<WordCloudWidget> m_cloudWidget;
    QStackedWidget *m_cloudStack = nullptr;
    int m_folderTreeTab = -1, m_cloudTab = -1, m_advancedTab = -1, m_queryBuilderTab = -1;
    QLabel *m_noResultsLabel = nullptr;
    bool m_active = false;
    bool m_showPreview = true;
    bool m_keywordSearchMode = false;
    DataCloud *m_dataCloud = nullptr;
    VFSBrowseModel *m_folderModel = nullptr;
    QPointer<QKXTreeView> m_folderTree;
    QCheckBox *m_onlyIndexedCheck = nullptr;
    QLabel *m_onlyIndexedLabel = nullptr;
    QList<QSkinnedButton *> *m_filterButtons = nullptr;
    QList<FilterCounter *> m_filterCounters;
    FilterCounter *m_archiveCounter = nullptr, *m_nameOnlyCounter = nullptr, *m_attachmentCounter = nullptr,
                  *m_allCounter = nullptr, *m_officeCounter = nullptr;
    searchOptionsRecord *m_searchOptions = nullptr;
    QKXSearchEngine *m_engine = nullptr;
    QPointer<QTreeViewRMBNotify> m_resultView;
    QPointer<QSplitter> m_splitter;
    QPointer<MyTextView> m_previewPane;
    search::QKXSearchResultModel *m_model = nullptr;
    MySortFilterProxyModel *m_proxy = nullptr;
    QList<QKXSearchEngineResult> m_results;
    QStringList m_acceptedPlugins;
    search::IconCache m_rowCache;
    // Location keys each result set was seen to hold, and how far it was read.
    QHash<const SearchResultSet *, QPair<int, QSet<QString>>> m_setKeys;
    // The running preview extraction and the callback it delivers to.
    PreviewExtraction *m_extraction = nullptr;
    PreviewTextCallback *m_previewCallback = nullptr;
    quint64 m_previewGeneration = 0;
    bool m_connectedSelection = false;
    bool m_connectedFiltered = false;
};

class QKXContentPageSearchEngineTableResultFile : public QKXContentPageSearchEngineTableResult
{
    Q_OBJECT
public:
    QKXContentPageSearchEngineTableResultFile(searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine,
                                              QList<QSkinnedButton *> *filterButtons);
    ~QKXContentPageSearchEngineTableResultFile() override;
    void restoreColumns() override;
    void saveColumns() override;
    void addResult(const QKXSearchEngineResult &result) override;
    // A hit of a file that no longer exists is not shown. Whether it exists is asked off
    // the GUI thread every time; the last answer stands meanwhile (unknown: shown), and a
    // changed answer refills the page.
    bool acceptsResult(const QKXSearchEngineResult &result) const override;
    PathExistence *existence() const { return m_existence; }

private:
    void existenceChecked(const QString &path, bool exists);

    PathExistence *m_existence;
    mutable QHash<QString, bool> m_exists;
    bool m_refillDue = false;
};

class QKXContentPageSearchEngineTableResultMail : public QKXContentPageSearchEngineTableResult
{
    Q_OBJECT
public:
    QKXContentPageSearchEngineTableResultMail(searchOptionsRecord *options, QObject *panel, QKXSearchEngine *engine,
                                              QList<QSkinnedButton *> *filterButtons);
    ~QKXContentPageSearchEngineTableResultMail() override;
    void restoreColumns() override;
    void saveColumns() override;
    void addResult(const QKXSearchEngineResult &result) override;
    void clearResults() override;

private:
    search::MailTextCache m_mailRowCache;
};
