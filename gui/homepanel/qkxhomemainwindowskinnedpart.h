#pragma once
// The home panel: the skinned central widget of the main window. From top to bottom the
// toolbar (files, mail, the info channels of "content.xml"), the search bar with its
// history, the hidden web bar, the file-type filter bar, the splitter with the
// collapsible left panel and the content pages, and the status bar. It owns the loaded
// skin and can take another one in place.

#include "gui/common/homepanelconfig.h"
#include "gui/results/contentpages.h"
#include "gui/web/infochannel.h"
#include "gui/web/webpage.h"

#include "core/commontypes.h"
#include "core/indexreport.h"
#include "core/vfsloc.h"
#include "search/qkxsearchresult.h"
#include "skin/indexsignalreceiver.h"
#include "skin/skinloader.h"
#include "skin/skinnedbutton.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QBoxLayout;
class QComboBox;
class QCautionWidget;
class QFrame;
class QHBoxLayout;
class AdvancedSearchPage;
class DirectSearchTask;
class QKXSearchEngine;
class QLabel;
class SearchTask;
namespace searchrun {
struct SearchRanges;
}
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class StatusBarManager;
class VFSBrowseModel;

// The address, placeholder and word separator of a web search.
struct GLData
{
    QString url;
    QString param;
    QString separator = QStringLiteral("+");
};

class QKXHomeMainWindowSkinnedPart : public QSkinnedPanel
{
    Q_OBJECT
public:
    QKXHomeMainWindowSkinnedPart(QKXHomeMainWindowSkinnedPartConfig *config, QKXSearchEngine *engine,
                                 QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QKXHomeMainWindowSkinnedPart() override;

    // Where the skin folders are looked for (tests point it at the built skins).
    static void setSkinsRoot(const QString &root);
    static QString skinsRoot();
    // The web-search address of a query: the placeholder replaced by the encoded query.
    static QUrl webSearchUrl(const GLData &entry, const QString &query);

    QKXHomeMainWindowSkinnedPartConfig &config() { return m_config; }
    void applySkin(QKXHomeMainWindowSkinnedPartConfig *config);
    void retranslate();
    void setCurrentPage(int page, int argument = 0);
    void setSearchBarVisible(bool visible);
    void setShowSnippets(bool show);
    void setShowPreview(bool show);
    bool showSnippets() const { return m_showSnippets; }
    bool showPreview() const { return m_showPreview; }
    // Puts a started query at the top of the history.
    void insertHistory(const QString &text);
    void saveSearchHistory();
    // Registers a modeless dialog; it leaves the list when it is destroyed.
    void addDialog(QObject *dialog);

    // The left panel.
    void restoreSplitterState();
    void saveSplitterState();
    void expandLeftPanel();
    void collapseLeftPanel();

    // Members for the main window and tests.
    StatusBarManager *statusBar() const { return m_statusBar; }
    QCautionWidget *cautionWidget() const { return m_cautionWidget; }
    QKXSearchEngine *searchEngine() const { return m_engine; }
    QSkinLoader &skin() { return m_skin; }
    QComboBox *comboSearch() const { return m_comboSearch; }
    QLabel *labelSearchFor() const { return m_labelSearchFor; }
    QSkinnedButton *buttonSearch() const { return m_buttonSearch; }
    QSkinnedButton *buttonSearchCancel() const { return m_buttonSearchCancel; }
    QSkinnedButton *buttonNewSearch() const { return m_buttonNewSearch; }
    QSkinnedButton *buttonPreview() const { return m_buttonPreview; }
    QSkinnedButton *buttonPrint() const { return m_buttonPrint; }
    QSkinnedButton *buttonHelp() const { return m_buttonHelp; }
    QSkinnedButton *dividerSearch() const { return m_dividerSearch; }
    QSkinnedButton *buttonWebPrint() const { return m_buttonWebPrint; }
    QSkinnedPanel *panelToolbar() const { return m_panelToolbar; }
    QSkinnedPanel *panelToolbarLogo() const { return m_panelToolbarLogo; }
    QSkinnedPanel *panelSearchBar() const { return m_panelSearchBar; }
    QSkinnedPanel *panelFilterBar() const { return m_panelFilterBar; }
    QSkinnedPanel *panelWebBar() const { return m_panelWebBar; }
    QSkinnedPanel *panelContent() const { return m_panelContent; }
    QList<QSkinnedButton *> filterDividers() const;
    const QList<QSkinnedButton *> &filterButtons() const { return m_listFilterButtons; }
    const QStringList &filterGroupNames() const { return m_filterGroupNames; }
    const QList<QKXInfoChannelCategory *> &toolItems() const { return m_listToolButtons; }
    const QList<QKXContentPage *> &contentPages() const { return m_contentPages; }
    QSplitter *splitter() const { return m_splitterCentral; }
    QFrame *leftPanel() const { return m_frameLeftPanel; }
    QPushButton *leftPanelButton() const { return m_buttonLeftPanel; }
    QLabel *leftPanelLabel() const { return m_labelLeftPanel; }
    bool leftPanelExpanded() const { return m_leftPanelExpanded; }
    QList<int> savedSplitterSizes() const { return m_savedSplitterSizes; }
    int currentPage() const { return m_currentPage; }
    int currentToolItem() const { return m_currentToolItem; }
    QWidget *currentPageWidget() const { return m_currentPageWidget; }
    int openDialogCount();

    // The search (homesearch.cpp): one search assembled and started; false when its date
    // or size range is refused.
    bool runSearch();
    void clearResultPages();
    // The file result page's advanced-search page; null when it is missing.
    AdvancedSearchPage *advancedPage() const;
    // The direct-search and in-results boxes and the previous-query label of the file
    // result page's advanced-search page; nothing when the page is missing.
    void setDirectSearchEnabled(bool on);
    void setSearchInResultsEnabled(bool on);
    void setDirectSearchChecked(bool on);
    void setSearchInResultsChecked(bool on);
    void setPreviousQueryLabel(const QString &text);
    bool isDirectSearchChecked() const;
    bool isSearchInResultsChecked() const;
    // The label text the last search end gave, and what the next search in results chains to.
    QString previousQueryLabel() const { return m_previousQueryLabel; }
    QString previousQueryText() const { return m_previousQueryText; }
    bool lastSearchDirect() const { return m_lastSearchDirect; }

    // Status operations of the agent link, passed on to the status bar.
    void statusIndexingStarted();
    void statusIndexing();
    void statusIndexingResumed();
    void statusIndexingPacking();
    void statusIndexingCompleted();
    void statusIndexingStopped();
    void statusIndexingAborted(const QString &text);
    void statusWaitingCompletion(const QString &text);

    // The folder tree of the file result page, put back in line with the working indexes
    // by the index actions.
    void setFileFolderTree(VFSBrowseModel *model);
    IndexSignalReceiver &indexSignalReceiver() { return m_indexSignalReceiver; }

signals:
    void config_changed(QKXHomeMainWindowSkinnedPartConfig *config);
    // The help button; the window shows its help page.
    void helpRequested();
    void evtPaint(QSize, QSize);
    void appendBanner(QString, int);
    void appendKeywords(QString);

public slots:
    void onStart() {}
    void interfaceLanguageChanged(const QString &) {}
    void ClearWordCloud() {}
    void m_cbSearchInResult_change(int) {}
    void curLoc(const cmnt::IndexId &id, const QString &location);
    void responseState(const cmnt::IndexId &id, IndexState state);

    // Index actions (homepanelindexactions.cpp).
    void updateIndex_triggered(bool);
    void stopIndexing_triggered(bool);
    void createIndex_triggered(bool);
    void manageIndex_triggered(const cmnt::IndexId &id);
    void selectIndex_triggered(bool);
    void clearIndex_triggered(const cmnt::IndexId &id);
    void clearIndex(const cmnt::IndexId &id);
    void paramsIndex_triggered(const QString &settingsPath, const cmnt::IndexId &id);
    void indexingState(const cmnt::IndexId &id, IndexState state, const QString &text);
    void indexingBackgroundState(IndexState, const QString &) {}
    void idx_done(bool);
    void index_finished(int);
    void setindexpath_slot(const QString &) {}

    void setShowStatusBar(bool show);
    void setShowStatusBar() { setShowStatusBar(true); }
    void onCurrentChanged(int index);
    void m_buttonHelp_clicked(bool, QObject *);
    void m_menuUserProfile_clicked(int index);

    void m_buttonSearch_clicked(bool, QObject *);
    void m_buttonSearchCancel_clicked(bool, QObject *);
    void m_buttonNewSearch_clicked(bool, QObject *);
    void m_buttonPreview_clicked(bool, QObject *);
    void m_buttonPrint_clicked(bool, QObject *);
    // "previewastext", "open" or "openfolder" for a result (homepanelresults).
    void result_action(const QString &action, const QKXSearchEngineResult &result);
    void searchstarted();
    void searchpaused();
    void searchResumed();
    void searchdone(bool failed, const QString &text, int code);
    void websearchdone(bool failed, const QString &text, int code);
    void searchaborted();
    void directSearchLoc(const QString &folder);
    void onContentPageSearchStartRequested(const QString &query);
    void onAdvancedSearchPageStateChanged(bool state);

    void onSearchBarEdit(const QString &text);

    void m_listToolButtons_clicked(bool, QObject *button);
    bool checkReloadWebPage(const QString &text);
    void channelClicked(QKXInfoChannelCategory *channel);
    void channelClicked(const GLData &entry);
    void reloadToolbar();

    void m_listFilterButtons_clicked(bool, QObject *button);
    void resultsfiltered(int count);

    // Words of the data cloud: added to or taken out of the current query, then searched
    // again, once a running search has ended (cloudkeywords).
    void onAddKeywordAndStartSearch(const QString &keyword, bool andFlag);
    void onRemoveKeywordAndStartSearch(const QString &keyword);

    void tabClicked(bool other);
    void buttonLeftPanelPressed();
    void onSplitterMoved(int, int);
    void removeDlg(QObject *dialog);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *) override {}
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Deletes the preview windows still open.
    void closeOpenDialogs();

public:
    void addKeywordAndSearch(const QString &keyword, bool andFlag);
    void removeKeywordAndSearch(const QString &keyword);
    void openResult(const QKXSearchEngineResult &result);
    void openResultFolder(const QKXSearchEngineResult &result);
    void previewResultAsText(const QKXSearchEngineResult &result);
    void openCurrentResult();
    void showShellError(int code, const QString &title);
    // The data cloud's words join the query with "&&" (the advanced-search page's choice).
    // Asked by the result page through the meta-object system: results sits below the panel.
    Q_INVOKABLE bool isDataCloudAndSelected() const;

private:
    TWidgetSkin *el(const QString &name) const { return m_skin.skinElement(name); }
    void loadSkinFiles();
    void activateLayouts();
    void buildToolbar();
    void buildSearchBar();
    void loadSearchHistory(QComboBox *combo);
    void buildWebBar();
    void buildFilterBar();
    void addFilterGroup(const QString &group, const QStringList &mimes, bool ownsSet);
    QSkinnedButton *addFilterButton(const QString &counter, const QPixmap *normal, const QPixmap *over,
                                    const QPixmap *disabled, const QString &group);
    QSkinnedButton *addFilterDivider();
    void buildCentralArea();
    void skinButton(QSkinnedButton *b, const QString &normal, const QString &pressed, const QString &checked,
                    const QString &disabled);
    void skinFilterButton(QSkinnedButton *b, const QString &group);
    void skinStatusBar();
    void addToolButton(QKXInfoChannelCategory *item, QImageCollection *images, const QString &normal,
                       const QString &over);
    bool loadContentXml(const QString &path, bool contentImages);
    void openChannelSearch(QKXInfoChannelCategory *channel, const QString &text);
    void openWebPage(const QUrl &url);
    void uncheckToolButtons();
    void updateNewSearchButton();
    QKXContentPageSearchEngineTableResult *resultPage(int index) const;
    // The search (homesearch.cpp).
    QList<vfs::VFSLoc> checkedLocationsOf(int page) const;
    // Snapshots the options into m_searchOptions and ranges; false without the page.
    bool fillSearchOptions(searchrun::SearchRanges *ranges);
    SearchTask *indexTask() const;
    DirectSearchTask *directTask() const;
    int indexTaskState() const;
    bool directTaskRunning() const;
    bool directTaskPaused() const;
    // Running: the indexed search runs (not paused) or the direct search runs unpaused;
    // Paused: either is paused; otherwise Idle.
    enum class SearchRun { Idle, Running, Paused };
    SearchRun searchRun() const;
    void pauseOrContinue(bool directChecked);
    void showPreviousQuery(bool inResults);
    void clearPreviousQuery();
    void suspendIndexProgressLater();
    void connectIndexActions();
    void refillFolderTree();
    bool agentNormalPriority() const;

    QKXHomeMainWindowSkinnedPartConfig m_config;
    int m_skinIndex = 0;
    QString m_skinFolder;
    QKXSearchEngine *m_engine;
    QMutex m_dialogsMutex;
    QSkinLoader m_skin; // the skin's images, content images and elements
    QStringList m_filterGroupNames;
    TWidgetSkin *m_skinMainBackground = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QSkinnedPanel *m_panelTop = nullptr;
    QSkinnedPanel *m_panelToolbar = nullptr;
    QSkinnedPanel *m_panelToolbarStrip = nullptr;
    QHBoxLayout *m_layoutToolButtons = nullptr;
    QSkinnedPanel *m_panelToolbarLogo = nullptr;
    QList<QKXInfoChannelCategory *> m_listToolButtons;
    QSkinnedPanel *m_panelSearchBar = nullptr;
    QLabel *m_labelSearchFor = nullptr;
    QComboBox *m_comboSearch = nullptr;
    QSkinnedButton *m_buttonSearch = nullptr;
    QSkinnedButton *m_buttonSearchCancel = nullptr;
    QSkinnedButton *m_dividerSearch = nullptr;
    QSkinnedButton *m_buttonNewSearch = nullptr;
    QSkinnedButton *m_buttonPreview = nullptr;
    QSkinnedButton *m_buttonPrint = nullptr;
    QSkinnedButton *m_buttonHelp = nullptr;
    QString m_previousQueryText;
    QString m_previousQueryLabel;
    int m_pendingKeywordAction = 0; // after an abort: 1 remove, 2 add a keyword and search
    QString m_pendingKeyword;
    bool m_pendingKeywordAnd = false;
    QSkinnedPanel *m_panelWebBar = nullptr;
    QSkinnedButton *m_buttonUrlTitle = nullptr;
    QSkinnedTextEdit *m_editUrl = nullptr;
    QSkinnedButton *m_buttonWebForward = nullptr;
    QSkinnedButton *m_buttonWebBack = nullptr;
    QSkinnedButton *m_buttonWebPrint = nullptr;
    QSkinnedButton *m_buttonWebRefresh = nullptr;
    QSkinnedButton *m_buttonWebStop = nullptr;
    QKXWebBrowserController *m_webController = nullptr;
    QSkinnedPanel *m_panelFilterBar = nullptr;
    QSkinnedButton *m_dividerFilter1 = nullptr;
    QSkinnedButton *m_dividerFilter2 = nullptr;
    QSkinnedButton *m_dividerFilter3 = nullptr;
    QSkinnedButton *m_dividerFilter4 = nullptr;
    QHBoxLayout *m_layoutFilterButtons = nullptr;
    QList<QSkinnedButton *> m_listFilterButtons;
    QCautionWidget *m_cautionWidget = nullptr;
    QSplitter *m_splitterCentral = nullptr;
    QWidget *m_widgetSidePanel = nullptr;
    QPushButton *m_buttonLeftPanel = nullptr;
    QFrame *m_frameLeftPanel = nullptr;
    bool m_leftPanelExpanded = false;
    QVBoxLayout *m_layoutLeftPanel = nullptr;
    QList<int> m_savedSplitterSizes;
    int m_leftPanelCollapsedWidth = 34;
    int m_leftPanelMinWidth = 200;
    int m_leftPanelMaxWidth = 4096;
    QLabel *m_labelLeftPanel = nullptr;
    QMap<int, int> m_pageViewIndex;
    QSkinnedPanel *m_panelContent = nullptr;
    QWidget *m_widgetContent = nullptr;
    QStackedWidget *m_stackCentral = nullptr;
    QVBoxLayout *m_layoutContentInner = nullptr;
    bool m_contentXmlLoaded = false;
    bool m_contentImagesLoaded = false;
    StatusBarManager *m_statusBar = nullptr;
    QWidget *m_currentPageWidget = nullptr;
    int m_currentPage = -1;
    int m_currentPageArg = 0;
    int m_previousPage = -1;
    int m_previousPageArg = 0;
    int m_currentToolItem = -1;
    QList<QKXContentPage *> m_contentPages;
    QList<QObject *> m_openDialogs;
    searchOptionsRecord m_searchOptions;
    bool m_showSkinErrors = true;
    bool m_lastSearchDirect = false;
    bool m_showSnippets = false;
    bool m_showPreview = true;
    QPointer<VFSBrowseModel> m_fileFolderTree;
    IndexSignalReceiver m_indexSignalReceiver;
};
