/*
 * Builds the home panel as a column of toolbar, search bar, web bar, filter bar, central area and
 * status bar, and switches the central area between file, mail and web pages. The constructor
 * loads the skin before looking up its elements, builds the bars before the pages that use them,
 * and shows a page last. m_currentPage holds the page and m_currentToolItem the toolbar entry;
 * they differ for channels, which share page 2. applySkin() and retranslate() recreate the tool
 * buttons and update the other widgets in place. The destructor writes layout, history and last
 * entry to the user settings.
 */
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"

#include "gui/cloud/wordcloudwidget.h"
#include "gui/homepanel/qcautionwidget.h"
#include "gui/homepanel/statusbarmanager.h"

#include "core/settingsfiles.h"
#include "search/resultviews.h"
#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/searchengine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A static inside a function is made on first use, so the root can be set before any panel exists.
// It is shared by all panels of the process.
QString &skinsRootOverride()
{
    static QString root;
    return root;
}

// Limits the combo's items and the keys RES_HISTORY/0 to RES_HISTORY/9 alike; the two must stay
// equal for the history to survive a restart whole.
const int kHistorySize = 10;

} // namespace

// Takes effect the next time a panel loads its skin, not at once. An empty root brings the default
// one back.
void QKXHomeMainWindowSkinnedPart::setSkinsRoot(const QString &root)
{
    skinsRootOverride() = root;
}

QString QKXHomeMainWindowSkinnedPart::skinsRoot()
{
    return skinsRootOverride().isEmpty() ? QSkinLoader::defaultSkinsRoot() : skinsRootOverride();
}

QKXHomeMainWindowSkinnedPart::QKXHomeMainWindowSkinnedPart(QKXHomeMainWindowSkinnedPartConfig *config,
                                                           QKXSearchEngine *engine, QWidget *parent,
                                                           Qt::WindowFlags flags)
    : QSkinnedPanel(nullptr, parent, flags), m_engine(engine)
{
    setObjectName(QStringLiteral("homePanel"));
    // The panel works on its own copy, so later changes to the caller's config reach it through
    // applySkin() only.
    if (config)
        m_config = *config;
    m_skinIndex = m_config.currentSkin;

    // The slots use the buttons and the status bar, which do not exist yet, so no engine signal
    // may be delivered before the constructor is through.
    if (m_engine) {
        connect(m_engine, &QKXSearchEngine::signal_searchstarted, this, &QKXHomeMainWindowSkinnedPart::searchstarted);
        connect(m_engine, &QKXSearchEngine::signal_searchpaused, this, &QKXHomeMainWindowSkinnedPart::searchpaused);
        connect(m_engine, &QKXSearchEngine::signal_searchresumed, this, &QKXHomeMainWindowSkinnedPart::searchResumed);
        connect(m_engine, &QKXSearchEngine::signal_searchdone, this, &QKXHomeMainWindowSkinnedPart::searchdone);
        connect(m_engine, &QKXSearchEngine::signal_searchaborted, this, &QKXHomeMainWindowSkinnedPart::searchaborted);
        // The connection is queued, so directSearchLoc() touches the status bar from the panel's
        // own thread and not from inside the emitting task.
        if (m_engine->components() && m_engine->components()->directSearchTask())
            connect(m_engine->components()->directSearchTask(), &DirectSearchTask::setDirectSearchLoc, this,
                    &QKXHomeMainWindowSkinnedPart::directSearchLoc, Qt::QueuedConnection);
    }

    m_skin.setDialogParent(this);
    loadSkinFiles();
    // Kept in a member because text styles and the status bar are looked up through it.
    // applySkin() must fetch it again, since loading a skin clears the old one.
    m_skinMainBackground = el(QStringLiteral("main_background"));
    setNormalSkin(m_skinMainBackground);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setMinimumSize(750, 450);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    m_panelTop = new QSkinnedPanel(this, this);
    m_panelTop->setNormalSkin(el(QStringLiteral("transparent")));
    auto *topLayout = new QVBoxLayout(m_panelTop);
    topLayout->setSizeConstraint(QLayout::SetMinimumSize);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    buildToolbar();
    topLayout->addWidget(m_panelToolbar);
    buildSearchBar();
    topLayout->addWidget(m_panelSearchBar);
    m_mainLayout->addWidget(m_panelTop);

    // Each of these three appends its panel to m_mainLayout, so the order of the calls is the
    // order on the screen. The web bar also creates the controller that the web page needs further
    // down.
    buildWebBar();
    buildFilterBar();
    buildCentralArea();

    // The file page owns the side tabs and the folder tree; the mail page shares them.
    auto *filePage = new QKXContentPageSearchEngineTableResultFile(&m_searchOptions, this, m_engine,
                                                                   &m_listFilterButtons);
    // The position in m_contentPages is the page number: 0 for files, 1 for mail, 2 for the web.
    // resultPage() and setCurrentPage() depend on this order of appending.
    m_contentPages.append(filePage);
    filePage->setSidePanel(0, m_widgetSidePanel);
    filePage->buildSideTabs();
    filePage->buildFolderTree();
    setFileFolderTree(filePage->folderModel());
    auto *mailPage = new QKXContentPageSearchEngineTableResultMail(&m_searchOptions, this, m_engine,
                                                                   &m_listFilterButtons);
    m_contentPages.append(mailPage);
    connect(filePage, &QKXContentPageSearchEngineTableResult::advancedSearchPageStateChanged, this,
            &QKXHomeMainWindowSkinnedPart::onAdvancedSearchPageStateChanged);
    // Hands over the file page's side panel, folder model and check box, so it must follow
    // buildSideTabs() and buildFolderTree() above.
    mailPage->setBrowseModel(filePage->sidePanel(), filePage->folderModel(), filePage->onlyIndexedCheck(),
                             filePage->onlyIndexedLabel());
    // The clouds are added in page order, which is what makes m_pageViewIndex[i] = i below select
    // the right one in setCurrentPage().
    filePage->addSidePage(filePage->cloudWidget());
    filePage->addSidePage(mailPage->cloudWidget());
    for (int i = 0; i < 2; ++i) {
        auto *page = resultPage(i);
        page->restoreColumns();
        connect(page, &QKXContentPageSearchEngineTableResult::searchStartRequested, this,
                &QKXHomeMainWindowSkinnedPart::onContentPageSearchStartRequested);
        if (m_engine)
            connect(m_engine, &QKXSearchEngine::signal_newsearch, page,
                    &QKXContentPageSearchEngineTableResult::newsearch);
        connect(page, &QKXContentPageSearchEngineTableResult::action, this,
                &QKXHomeMainWindowSkinnedPart::result_action);
        connect(page, &QKXContentPageSearchEngineTableResult::addKeywordAndStartSearch, this,
                &QKXHomeMainWindowSkinnedPart::onAddKeywordAndStartSearch);
        connect(page, &QKXContentPageSearchEngineTableResult::removeKeywordAndStartSearch, this,
                &QKXHomeMainWindowSkinnedPart::onRemoveKeywordAndStartSearch);
        m_pageViewIndex[i] = i;
    }
    m_contentPages.append(new QKXContentPageWeb(m_webController, this));

    // Created after the other panels because it is given m_mainLayout and belongs at the bottom of
    // the column.
    m_statusBar = new StatusBarManager(this, m_mainLayout, m_skinMainBackground, el(QStringLiteral("statusbar")));
    // Extra height goes to the central area, never to the status bar.
    m_statusBar->panel()->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    // Ends by showing a page or opening a channel, so the search bar, the pages and the status bar
    // must all be there by now.
    reloadToolbar();
    connectIndexActions();

    // The stored number is a toolbar position, not a page. A 2 reopens the first channel if the
    // toolbar has one; a 3 falls back to the file page.
    const int last = userSettings()->value(QStringLiteral("PAGES/lastpage"), -1).toInt();
    if (last >= 0 && last < m_listToolButtons.size() && last <= 2) {
        m_listToolButtons_clicked(true, m_listToolButtons.at(last)->button());
    } else {
        // A stored later channel or a value outside the toolbar shows the file page.
        setCurrentPage(0);
    }
    // Comes last, because widgets added after it would not count in the minimum sizes.
    activateLayouts();
}

void QKXHomeMainWindowSkinnedPart::activateLayouts()
{
    // Skinned panels take their minimum size from their layouts only once those are
    // activated; the innermost first, so each outer one sees its children's sizes.
    QList<QWidget *> widgets = findChildren<QWidget *>();
    for (int i = widgets.size() - 1; i >= 0; --i)
        if (QLayout *l = widgets.at(i)->layout())
            l->activate();
    m_mainLayout->activate();
}

QKXHomeMainWindowSkinnedPart::~QKXHomeMainWindowSkinnedPart()
{
    // Leaving for the web page has already saved the splitter in setCurrentPage(), so it is saved
    // here only if it is still in view.
    if (m_currentPage == 0 || m_currentPage == 1)
        saveSplitterState();
    // Reads the combo's items, which is possible because child widgets are deleted later, by the
    // base class.
    saveSearchHistory();
    SettingsPtr user = userSettings();
    user->setValue(QStringLiteral("PAGES/lastpage"), m_currentToolItem);
    user->sync();
    // The preview windows are children: left to the base class, each one's destroyed
    // signal would reach removeDlg on a panel that is no longer one.
    closeOpenDialogs();
    // Page widgets live in the panel's layouts; detach the current one before the pages go.
    for (QKXContentPage *page : m_contentPages)
        delete page;
    // From here on resultPage() finds nothing and returns null, so a slot called late does not
    // reach a deleted page.
    m_contentPages.clear();
    if (m_engine)
        m_engine->stopDirectSearch();
    // Only the entries are deleted. Their buttons are children of the toolbar panel and go with
    // it, unlike in reloadToolbar(), where the panel lives on.
    for (QKXInfoChannelCategory *item : m_listToolButtons)
        delete item;
    m_listToolButtons.clear();
}

void QKXHomeMainWindowSkinnedPart::loadSkinFiles()
{
    // A skin number outside the list gives an empty name here instead of failing.
    const QString name = m_config.skins.value(m_config.currentSkin);
    m_skinFolder = QStringLiteral("skins/") + name + QLatin1Char('/');
    m_skin.clear();
    // The root is read at each load, so a changed root comes into force with the next applySkin().
    m_skin.setSkinsRoot(skinsRoot());
    m_skin.loadSkin(name);
}

// ---- toolbar -------------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::buildToolbar()
{
    // Lays out a thin strip on top and a row below it with the tool buttons, which take the free
    // width, and the logo. The constructor puts the panel into the top layout itself.
    m_panelToolbar = new QSkinnedPanel(this, this);
    m_panelToolbar->setObjectName(QStringLiteral("toolbar"));
    m_panelToolbar->setNormalSkin(el(QStringLiteral("toolbar")));
    auto *column = new QVBoxLayout(m_panelToolbar);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row1 = new QHBoxLayout;
    row1->setSizeConstraint(QLayout::SetMinimumSize);
    row1->setContentsMargins(0, 0, 0, 0);
    row1->setSpacing(0);
    m_panelToolbarStrip = new QSkinnedPanel(this, m_panelToolbar);
    m_panelToolbarStrip->setNormalSkin(el(QStringLiteral("transparent")));
    m_panelToolbarStrip->setMinimumSize(4, 4);
    row1->addWidget(m_panelToolbarStrip);
    column->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    row2->setSizeConstraint(QLayout::SetMinimumSize);
    // Stays empty here; reloadToolbar() fills it each time the skin or the language changes.
    m_layoutToolButtons = new QHBoxLayout;
    m_layoutToolButtons->setSizeConstraint(QLayout::SetMinimumSize);
    m_layoutToolButtons->setContentsMargins(0, 0, 0, 0);
    m_layoutToolButtons->setSpacing(1);
    row2->addLayout(m_layoutToolButtons, 1);
    m_panelToolbarLogo = new QSkinnedPanel(this, m_panelToolbar);
    m_panelToolbarLogo->setNormalSkin(el(QStringLiteral("toolbar_logo")));
    row2->addWidget(m_panelToolbarLogo);
    column->addLayout(row2);
}

// Throws away every tool button and builds the toolbar anew from the two fixed entries and the
// channels. It must not run from a click of one of these buttons, since the sender would be
// deleted inside its own signal.
void QKXHomeMainWindowSkinnedPart::reloadToolbar()
{
    // takeAt() hands over the layout item. Deleting it removes spacings and stretches too, but not
    // the buttons, which are deleted in the next loop.
    while (QLayoutItem *item = m_layoutToolButtons->takeAt(0))
        delete item;
    for (QKXInfoChannelCategory *item : m_listToolButtons) {
        // Fetched first, because the entry that knows the button is deleted before it.
        QSkinnedButton *b = item->button();
        delete item;
        delete b;
    }
    m_listToolButtons.clear();
    m_layoutToolButtons->setContentsMargins(0, 0, 0, 0);
    m_layoutToolButtons->setSpacing(1);
    m_layoutToolButtons->addSpacing(14);

    const struct
    {
        const char *icon;
        const char *name;
    } builtIn[] = {{"files_on_pc", QT_TR_NOOP("Files on PC")}, {"email", QT_TR_NOOP("E-mails")}};
    // These two come first so that toolbar positions 0 and 1 equal the page numbers for files and
    // mail; channels start at 2.
    for (const auto &b : builtIn) {
        auto *item = new QKXInfoChannelCategory(&m_config);
        item->setId(QString::fromLatin1(b.icon));
        item->setIcon(QStringLiteral("default"), QString::fromLatin1(b.icon));
        item->setName(tr(b.name));
        addToolButton(item, &m_skin.images(), QStringLiteral("toolbar/%1").arg(b.icon),
                      QStringLiteral("toolbar/mouseover/%1").arg(b.icon));
    }

    m_contentXmlLoaded = false;
    m_contentImagesLoaded = false;
    const QString skinName = m_config.skins.value(m_config.currentSkin);
    // Cleared even when no new set can be loaded, so icons of the former skin or language are not
    // mixed in.
    m_skin.contentImages().clear();
    // Skin name and language code come from settings: each must stay one folder deep.
    QString contentFolder;
    if (QSkinLoader::isPlainFolderName(skinName) && QSkinLoader::isPlainFolderName(m_config.language)) {
        contentFolder = QDir(dataDirPath())
                            .filePath(QStringLiteral("content") + QDir::separator() + skinName +
                                      QDir::separator() + m_config.language);
        m_skin.loadContentImages(QDir(contentFolder).filePath(QStringLiteral("images.ini")));
    }
    // The channel file in the skin's folder takes its icons from the images loaded with it. If
    // those are missing it is not read, and the general content.xml is used with the skin's own
    // images.
    m_contentImagesLoaded = !contentFolder.isEmpty() && m_skin.contentImagesLoaded();
    if (m_contentImagesLoaded)
        m_contentXmlLoaded = loadContentXml(QDir(contentFolder).filePath(QStringLiteral("content.xml")), true);
    if (!m_contentXmlLoaded)
        loadContentXml(QStringLiteral("content/content.xml"), false);
    // Must follow the loading of the channels, which append their buttons to this layout; the
    // stretch then keeps them all to the left.
    m_layoutToolButtons->addStretch();
    m_layoutToolButtons->addSpacing(14);

    // Where the toolbar has no entry at the current page's position, the first button is checked
    // instead.
    QKXInfoChannelCategory *checked = m_listToolButtons.value(m_currentPage, m_listToolButtons.value(0));
    if (checked && checked->button())
        checked->button()->setChecked(true);
    if (m_currentPage > 1) {
        if (QKXInfoChannelCategory *item = m_listToolButtons.value(m_currentPage))
            openChannelSearch(item, m_comboSearch->currentText());
    } else {
        // Has an effect only while no page is shown; for a page already in view setCurrentPage()
        // returns at once.
        setCurrentPage(m_currentPage);
    }
}

bool QKXHomeMainWindowSkinnedPart::loadContentXml(const QString &path, bool contentImages)
{
    // The channels are gathered in a list of their own, so a file that cannot be read leaves the
    // present buttons untouched.
    QList<QKXInfoChannelCategory *> channels;
    if (!QKXInfoChannelCategory::readContentXml(path, &m_config, &channels))
        return false;
    // Keeps the two fixed entries and drops the channels of an earlier file. With five buttons,
    // three are taken from the end.
    while (m_listToolButtons.size() > 2) {
        QKXInfoChannelCategory *item = m_listToolButtons.takeLast();
        QSkinnedButton *b = item->button();
        delete item;
        delete b;
    }
    // The icon names are built the same way in both cases; only the collection they are looked up
    // in differs.
    for (QKXInfoChannelCategory *item : channels)
        addToolButton(item, contentImages ? &m_skin.contentImages() : &m_skin.images(),
                      QStringLiteral("toolbar/%1").arg(item->icon()),
                      QStringLiteral("toolbar/mouseover/%1").arg(item->icon()));
    return true;
}

void QKXHomeMainWindowSkinnedPart::addToolButton(QKXInfoChannelCategory *item, QImageCollection *images,
                                                 const QString &normal, const QString &over)
{
    auto *b = new QSkinnedButton(QString(), item->name(), 0, this, m_panelToolbar, nullptr, Qt::WindowFlags(), true);
    b->setMinimumWidth(110);
    // Appends at the end, so the order of the calls decides both the place on the screen and the
    // position in m_listToolButtons.
    m_layoutToolButtons->addWidget(b);
    skinButton(b, QStringLiteral("tool_button"), QStringLiteral("tool_button"), QStringLiteral("tool_button_checked"),
               QStringLiteral("tool_button"));
    b->setIcons(images->find(normal), images->find(over), nullptr);
    b->setAssociatedObject(nullptr);
    // All tool buttons share one slot, which finds its entry by comparing button addresses.
    connect(b, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_listToolButtons_clicked);
    item->setButton(b);
    m_listToolButtons.append(item);
}

void QKXHomeMainWindowSkinnedPart::m_listToolButtons_clicked(bool, QObject *button)
{
    // Stays -1 when the sender is not one of the tool buttons.
    int index = -1;
    for (int i = 0; i < m_listToolButtons.size(); ++i) {
        QSkinnedButton *b = m_listToolButtons.at(i)->button();
        if (!b)
            continue;
        const bool hit = b == button;
        // Checks the clicked button and unchecks the rest, which is what keeps at most one of them
        // checked.
        b->setChecked(hit);
        if (hit)
            index = i;
    }
    // Remembers the channel itself, since every channel shows page 2; checkReloadWebPage() and the
    // stored last page need the exact position.
    m_currentToolItem = index;
    if (index > 1)
        openChannelSearch(m_listToolButtons.at(index), m_comboSearch->currentText());
    else
        setCurrentPage(index);
}

void QKXHomeMainWindowSkinnedPart::openChannelSearch(QKXInfoChannelCategory *channel, const QString &text)
{
    // A missing channel leaves the current page as it is.
    if (channel)
        openWebPage(channel->searchUrl(text));
}

void QKXHomeMainWindowSkinnedPart::openWebPage(const QUrl &url)
{
    // Shows the page before loading the address. If the web page is already in view this does
    // nothing, and only the address changes.
    setCurrentPage(2);
    if (auto *web = qobject_cast<QKXContentPageWeb *>(m_contentPages.value(2))) {
        web->navigate(url);
        m_statusBar->setWebPageAddress(url.toString());
    }
}

// Tells the caller whether the text was handled as a web search. It returns true only on page 2
// with a channel's position in m_currentToolItem: with five buttons that means 2, 3 or 4.
bool QKXHomeMainWindowSkinnedPart::checkReloadWebPage(const QString &text)
{
    if (m_currentPage != 2 || m_currentToolItem <= 1 || m_currentToolItem >= m_listToolButtons.size())
        return false;
    openChannelSearch(m_listToolButtons.at(m_currentToolItem), text);
    return true;
}

void QKXHomeMainWindowSkinnedPart::channelClicked(QKXInfoChannelCategory *channel)
{
    openChannelSearch(channel, m_comboSearch->currentText());
    // This channel was not opened through its tool button, so none should look selected.
    uncheckToolButtons();
}

void QKXHomeMainWindowSkinnedPart::channelClicked(const GLData &entry)
{
    openWebPage(webSearchUrl(entry, m_comboSearch->currentText()));
    uncheckToolButtons();
}

void QKXHomeMainWindowSkinnedPart::uncheckToolButtons()
{
    // Can stop at the first checked button, as the toolbar has no more than one.
    for (QKXInfoChannelCategory *item : m_listToolButtons) {
        if (item->button() && item->button()->isChecked()) {
            item->button()->setChecked(false);
            return;
        }
    }
}

QUrl QKXHomeMainWindowSkinnedPart::webSearchUrl(const GLData &entry, const QString &query)
{
    // Without a query the address is opened as it stands, with its parameter text still in place.
    if (entry.url.isEmpty() || query.isEmpty())
        return QUrl(entry.url, QUrl::TolerantMode);
    // Encoded word by word, so "&" or "#" in the query stay part of it.
    const QString prepared = QKXInfoChannelCategory::prepareQuery(query, entry.separator);
    // replace() changes every occurrence of the parameter text, so an address that contains it
    // twice gets the query twice.
    QString address = entry.url.simplified();
    if (!entry.param.isEmpty())
        address.replace(entry.param, prepared);
    return QUrl(address, QUrl::TolerantMode);
}

// ---- search bar ----------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::buildSearchBar()
{
    // Builds the label, the history combo and the buttons from left to right, and connects the
    // signals only when the widgets their slots use exist.
    m_panelSearchBar = new QSkinnedPanel(this, this);
    m_panelSearchBar->setObjectName(QStringLiteral("searchBar"));
    m_panelSearchBar->setNormalSkin(el(QStringLiteral("searchbar")));
    auto *column = new QVBoxLayout(m_panelSearchBar);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto *row = new QHBoxLayout;
    row->setSizeConstraint(QLayout::SetMinimumSize);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    column->addLayout(row);

    auto makeButton = [this](const QString &caption, int mode, const QString &base, const QString &pressed,
                             const QString &checked, const QString &disabled, bool enabled) {
        auto *b = new QSkinnedButton(QString(), caption, mode, this, m_panelSearchBar);
        // The four skins are set before the button may be disabled, so its disabled look is ready
        // by then.
        skinButton(b, base, pressed, checked, disabled);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        if (!enabled)
            b->setEnabledState(false);
        return b;
    };

    row->addSpacing(38);
    m_labelSearchFor = new QLabel(tr("Search for:"), m_panelSearchBar);
    m_labelSearchFor->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    applySkinTextStyle(m_skinMainBackground, QStringLiteral("text_searchbar"), m_labelSearchFor);
    row->addWidget(m_labelSearchFor, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    m_comboSearch = new QComboBox(m_panelSearchBar);
    m_comboSearch->setObjectName(QStringLiteral("comboSearch"));
    m_comboSearch->setMaxCount(kHistorySize);
    m_comboSearch->setDuplicatesEnabled(false);
    // Enter in the edit field adds nothing to the list by itself; insertHistory() is the way in,
    // which keeps order and duplicates under control.
    m_comboSearch->setInsertPolicy(QComboBox::NoInsert);
    m_comboSearch->setMaximumWidth(750);
    m_comboSearch->setMinimumWidth(60);
    m_comboSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The first item added becomes the current one, and making the combo editable shows its text.
    // The field is therefore emptied a few lines below, so the panel starts without a query.
    loadSearchHistory(m_comboSearch);
    m_comboSearch->setEditable(true);
    m_comboSearch->setFrame(false);
    m_comboSearch->setEditText(QString());
    m_comboSearch->setMinimumHeight(28);
    row->addWidget(m_comboSearch, 0, Qt::AlignVCenter);
    // Connected after the field was emptied: onSearchBarEdit() uses the Find button, which is made
    // only afterwards.
    connect(m_comboSearch, &QComboBox::editTextChanged, this, &QKXHomeMainWindowSkinnedPart::onSearchBarEdit);
    row->addSpacing(1);

    const QString s = QStringLiteral("search_button");
    // Starts disabled and is enabled by onSearchBarEdit() as soon as there is text.
    m_buttonSearch = makeButton(tr("Find"), 4, s, s + "_pressed", s + "_checked", s + "_disabled", false);
    row->addWidget(m_buttonSearch, 0, Qt::AlignVCenter);
    row->addSpacing(7);
    m_buttonSearchCancel = makeButton(tr("Stop"), 4, s, s + "_pressed", s + "_checked", s + "_disabled", false);
    m_buttonSearchCancel->setToolTip(tr("Stop search"));
    row->addWidget(m_buttonSearchCancel, 0, Qt::AlignVCenter);
    row->addSpacing(7);
    m_dividerSearch = new QSkinnedButton(QString(), QString(), 0, this, m_panelSearchBar);
    m_dividerSearch->setNormalSkin(el(QStringLiteral("search_divider")));
    m_dividerSearch->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    row->addWidget(m_dividerSearch, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // Makes a button without a caption and appends it to the row, so the order of the four calls
    // below is the order on the screen.
    auto iconButton = [&](const QString &base, bool enabled) {
        auto *b = makeButton(QString(), 0, base, base + "_pressed", base + "_checked", base + "_disabled", enabled);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_buttonNewSearch = iconButton(QStringLiteral("new_search_button"), false);
    m_buttonPreview = iconButton(QStringLiteral("preview_button"), false);
    m_buttonPrint = iconButton(QStringLiteral("print_button"), false);
    m_buttonHelp = iconButton(QStringLiteral("help_button"), true);
    row->addSpacing(24);

    connect(m_buttonSearch, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonSearch_clicked);
    connect(m_buttonSearchCancel, &QSkinnedButton::click, this,
            &QKXHomeMainWindowSkinnedPart::m_buttonSearchCancel_clicked);
    connect(m_buttonNewSearch, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonNewSearch_clicked);
    connect(m_buttonPreview, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonPreview_clicked);
    // setCurrentPage() replaces this connection depending on the page shown.
    connect(m_buttonPrint, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonPrint_clicked);
    connect(m_buttonHelp, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonHelp_clicked);
}

void QKXHomeMainWindowSkinnedPart::loadSearchHistory(QComboBox *combo)
{
    SettingsPtr user = userSettings();
    for (int i = 0; i < kHistorySize; ++i) {
        const QString text = user->value(QStringLiteral("RES_HISTORY/%1").arg(i)).toString();
        // Empty entries are skipped, so gaps close up: with only keys 0 and 2 filled, the combo
        // gets items 0 and 1.
        if (!text.isEmpty())
            combo->addItem(text);
    }
}

void QKXHomeMainWindowSkinnedPart::saveSearchHistory()
{
    SettingsPtr user = userSettings();
    // Every key is written, empty ones too: a shorter history must not let old entries
    // of the file come back.
    for (int i = 0; i < kHistorySize; ++i) {
        const QString text = i < m_comboSearch->count() ? m_comboSearch->itemText(i) : QString();
        user->setValue(QStringLiteral("RES_HISTORY/%1").arg(i), text);
    }
    user->sync();
}

// Moves or adds the text to the front, so the list runs from the latest search to the oldest.
// Removing items can change the combo's edit text, so callers should hold a copy of it.
void QKXHomeMainWindowSkinnedPart::insertHistory(const QString &text)
{
    if (text.isEmpty())
        return;
    // Walks from the end, because removing an item shifts those behind it and a forward loop would
    // skip one.
    for (int i = m_comboSearch->count() - 1; i >= 0; --i) {
        if (m_comboSearch->itemText(i) == text)
            m_comboSearch->removeItem(i);
    }
    // Makes room first: ten items are cut to nine, and the new one makes ten again.
    while (m_comboSearch->count() >= kHistorySize)
        m_comboSearch->removeItem(m_comboSearch->count() - 1);
    m_comboSearch->insertItem(0, text);
    // Also puts the text into the edit field, in case the removals above changed it.
    m_comboSearch->setCurrentIndex(0);
}

void QKXHomeMainWindowSkinnedPart::onSearchBarEdit(const QString &text)
{
    // During a search the button says "Pause" or "Continue", and typing the next query must not
    // turn it back to "Find".
    if (m_engine && m_engine->isSearching())
        return;
    m_buttonSearch->setEnabledState(!text.isEmpty());
    m_buttonSearch->setText(tr("Find"));
    updateNewSearchButton();
}

// There is something to reset if the current page has results, the search bar has text or one of
// the two options is ticked. The tests run in that order, and the web page skips the first.
void QKXHomeMainWindowSkinnedPart::updateNewSearchButton()
{
    bool on = false;
    if (auto *page = resultPage(m_currentPage))
        on = page->resultCount() > 0;
    if (!on)
        on = !m_comboSearch->currentText().isEmpty();
    if (!on)
        on = isDirectSearchChecked() || isSearchInResultsChecked();
    m_buttonNewSearch->setEnabledState(on);
}

// ---- web bar -------------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::buildWebBar()
{
    m_panelWebBar = new QSkinnedPanel(this, this);
    m_panelWebBar->setNormalSkin(el(QStringLiteral("web_bar")));
    m_panelWebBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(m_panelWebBar);
    row->setSizeConstraint(QLayout::SetMinimumSize);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addSpacing(38);
    // Serves as a plain caption: it is a skinned button only for its look, and its click is not
    // connected here.
    m_buttonUrlTitle = new QSkinnedButton(QString(), tr("URL loaded:"), 0, this, m_panelWebBar);
    const QString t = QStringLiteral("web_urltitle");
    skinButton(m_buttonUrlTitle, t, t, t, t);
    m_buttonUrlTitle->setItemAlignment(Qt::AlignLeft);
    row->addWidget(m_buttonUrlTitle);
    m_editUrl = new QSkinnedTextEdit(this, m_panelWebBar);
    m_editUrl->setNormalSkin(el(QStringLiteral("web_url")));
    m_editUrl->setReadOnly(true);
    m_editUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(m_editUrl);
    // Builds the skin names from one word: "back" gives web_back_button, web_back_pressed,
    // web_back_checked and web_back_disabled.
    auto web = [&](const QString &name) {
        auto *b = new QSkinnedButton(QString(), QString(), 0, this, m_panelWebBar);
        const QString p = QStringLiteral("web_%1_").arg(name);
        skinButton(b, p + "button", p + "pressed", p + "checked", p + "disabled");
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_buttonWebForward = web(QStringLiteral("forward"));
    m_buttonWebBack = web(QStringLiteral("back"));
    m_buttonWebStop = web(QStringLiteral("stop"));
    m_buttonWebRefresh = web(QStringLiteral("refresh"));
    m_buttonWebPrint = web(QStringLiteral("print"));
    row->addSpacing(33);
    m_mainLayout->addWidget(m_panelWebBar);
    // The controller takes forward, back, print, refresh and stop, which is not the order the
    // buttons were made in; all five are of the same type, so a mix-up would compile.
    m_webController = new QKXWebBrowserController(m_editUrl, m_buttonWebForward, m_buttonWebBack, m_buttonWebPrint,
                                                  m_buttonWebRefresh, m_buttonWebStop, this);
    // The bar stays hidden on every page, but its print button still serves: on the web page the
    // search bar's print click is passed on to it.
    m_panelWebBar->hide();
}

// ---- filter bar ----------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::buildFilterBar()
{
    // Builds one button with a counter for each document group. The order of the addFilterGroup()
    // calls fixes the order of the buttons, of the group names and of the engine's result sets, so
    // a new group in the middle shifts all later ones.
    m_panelFilterBar = new QSkinnedPanel(this, this);
    m_panelFilterBar->setObjectName(QStringLiteral("filterBar"));
    m_panelFilterBar->setNormalSkin(el(QStringLiteral("filterbar")));
    auto *outer = new QHBoxLayout(m_panelFilterBar);
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addLayout(column);
    // This empty widget and its twin below the buttons share the free height, which keeps the row
    // in the middle.
    column->addWidget(new QWidget(m_panelFilterBar));
    m_layoutFilterButtons = new QHBoxLayout;
    m_layoutFilterButtons->setSizeConstraint(QLayout::SetMinimumSize);
    m_layoutFilterButtons->setContentsMargins(4, 4, 4, 4);
    m_layoutFilterButtons->setSpacing(4);
    column->addLayout(m_layoutFilterButtons);
    column->addWidget(new QWidget(m_panelFilterBar));
    m_mainLayout->addWidget(m_panelFilterBar);

    const QStringList none;
    addFilterGroup(QStringLiteral("msword"), {"application/msword", "text/rtf"}, true);
    addFilterGroup(QStringLiteral("msexcel"), {"application/vnd.ms-excel"}, true);
    addFilterGroup(QStringLiteral("msppoint"), {"application/vnd.ms-powerpoint"}, true);
    m_dividerFilter1 = addFilterDivider();
    addFilterGroup(QStringLiteral("office"), none, true);
    addFilterGroup(QStringLiteral("txt"),
                   {"text/plain", "text/html", "application/pdf", "application/postscript", "application/xml",
                    "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
                    "application/vnd.oasis.opendocument.presentation"},
                   true);
    addFilterGroup(QStringLiteral("pix"),
                   {"image/jpeg", "image/png", "image/gif", "image/tiff", "image/x-jng", "image/x-ms-bmp"}, true);
    addFilterGroup(QStringLiteral("sound"), {"audio"}, true);
    addFilterGroup(QStringLiteral("video"), {"video"}, true);
    m_dividerFilter2 = addFilterDivider();
    // Never shown, but still part of filterDividers() and so given each new skin like the others.
    m_dividerFilter2->hide();
    m_dividerFilter3 = addFilterDivider();
    QStringList plain = {"application/octet-stream", "application/x-7zip-compressed", "application/x-rar-compressed",
                         "application/zip", "application/x-lzh-compressed", "application/x-arj-compressed",
                         "application/x-iso-image", "application/vnd.ms-installer", "inode/directory", "media/hdd",
                         "media/networkdrive", "network/server", "network/share", "winalias/folder",
                         "winalias/aliasfolder", "media/removable-disk", "inode/removable-directory"};
    const QStringList stores = {"outlook", "outlookexpress", "lotusnotes", "thunderbird", "WindowsMail"};
    // Adds a type for each mail store and kind, such as outlook/message: five stores times five
    // kinds make 25, and the next loop adds five attachment types.
    for (const QString &store : stores)
        for (const char *kind : {"message", "contact", "appointment", "task", "note"})
            plain << store + QLatin1Char('/') + QLatin1String(kind);
    for (const QString &store : stores)
        plain << store + QStringLiteral("/attachment");
    addFilterGroup(QStringLiteral("files_plain"), plain, true);
    addFilterGroup(QStringLiteral("mail_attach"), none, true);
    // This group and the next get a button but no result set of their own.
    addFilterGroup(QStringLiteral("archive"), none, false);
    addFilterGroup(QStringLiteral("file_name"), none, false);
    m_dividerFilter4 = addFilterDivider();
    addFilterGroup(QStringLiteral("all"), none, true);
    outer->addStretch();
    outer->addSpacing(33);
}

void QKXHomeMainWindowSkinnedPart::addFilterGroup(const QString &group, const QStringList &mimes, bool ownsSet)
{
    // Recorded even without an engine, because applySkin() and retranslate() match names to
    // buttons by position.
    m_filterGroupNames.append(group);
    if (ownsSet && m_engine) {
        // addResultSet() returns the number of the new set, so the sets are numbered in the order
        // of these calls. A group without types still gets one.
        SearchResultSet *set = m_engine->resultSet(m_engine->addResultSet());
        if (set)
            for (const QString &m : mimes)
                set->addMimeType(m);
    }
    QImageCollection &images = m_skin.images();
    addFilterButton(QStringLiteral("00"), images.find(QStringLiteral("filterbar/%1").arg(group)),
                    images.find(QStringLiteral("filterbar/mouseover/%1").arg(group)),
                    images.find(QStringLiteral("filterbar/disabled/%1").arg(group)), group);
}

QSkinnedButton *QKXHomeMainWindowSkinnedPart::addFilterButton(const QString &counterText, const QPixmap *normal,
                                                              const QPixmap *over, const QPixmap *disabled,
                                                              const QString &group)
{
    // The button and its counter carry the same group text; the counter's object name, such as
    // msword_counter, tells them apart.
    auto *button = new QSkinnedButton(group, QString(), 2, this, m_panelFilterBar);
    button->setIcons(normal, over, disabled);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_layoutFilterButtons->addWidget(button, 0, Qt::AlignVCenter);
    // The result pages were given the address of this list, so it must live as long as they do.
    m_listFilterButtons.append(button);

    auto *column = new QVBoxLayout;
    m_layoutFilterButtons->addLayout(column);
    m_layoutFilterButtons->setAlignment(column, Qt::AlignVCenter);
    column->addWidget(new QWidget(m_panelFilterBar));
    auto *counter = new QSkinnedButton(group, counterText, 2, this, m_panelFilterBar);
    counter->setObjectName(group + QStringLiteral("_counter"));
    counter->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Must come before skinFilterButton(), which reaches the counter through this link and would
    // otherwise leave it without a skin.
    button->setAssociatedObject(counter);
    skinFilterButton(button, group);
    column->addWidget(counter, 0, Qt::AlignVCenter);
    column->addWidget(new QWidget(m_panelFilterBar));
    // Every group starts checked.
    button->setChecked(true);
    connect(button, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_listFilterButtons_clicked);
    return button;
}

QSkinnedButton *QKXHomeMainWindowSkinnedPart::addFilterDivider()
{
    auto *d = new QSkinnedButton(QString(), QString(), 0, this, m_panelFilterBar);
    d->setNormalSkin(el(QStringLiteral("filter_divider")));
    d->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_layoutFilterButtons->addWidget(d, 0, Qt::AlignVCenter);
    return d;
}

// Gives applySkin() the dividers in one list; a divider added to the bar must be added here as
// well to follow a skin change.
QList<QSkinnedButton *> QKXHomeMainWindowSkinnedPart::filterDividers() const
{
    return {m_dividerFilter1, m_dividerFilter2, m_dividerFilter3, m_dividerFilter4};
}

void QKXHomeMainWindowSkinnedPart::skinFilterButton(QSkinnedButton *b, const QString &group)
{
    QImageCollection &images = m_skin.images();
    // Looks the icons up again, since those set when the button was made belong to the skin loaded
    // at that time.
    b->setIcons(images.find(QStringLiteral("filterbar/%1").arg(group)),
                images.find(QStringLiteral("filterbar/mouseover/%1").arg(group)),
                images.find(QStringLiteral("filterbar/disabled/%1").arg(group)));
    skinButton(b, QStringLiteral("filter_button"), QStringLiteral("filter_button"),
               QStringLiteral("filter_button_checked"), QStringLiteral("filter_button_disabled"));
    // The counter has no checked or pressed look of its own, so one skin serves three states.
    if (auto *counter = qobject_cast<QSkinnedButton *>(b->associatedObject())) {
        const QString c = QStringLiteral("filter_counter");
        skinButton(counter, c, c, c, QStringLiteral("filter_counter_disabled"));
    }
}

void QKXHomeMainWindowSkinnedPart::m_listFilterButtons_clicked(bool, QObject *button)
{
    // The button does not toggle itself; the click is turned into a change of the checked state
    // here.
    if (auto *b = qobject_cast<QSkinnedButton *>(button))
        b->setChecked(!b->isChecked());
}

void QKXHomeMainWindowSkinnedPart::resultsfiltered(int count)
{
    // The mail page hides both buttons, so its counts leave their state alone.
    if (m_currentPage == 1)
        return;
    m_buttonPreview->setEnabledState(count != 0);
    m_buttonPrint->setEnabledState(count != 0);
}

// ---- central area and left panel -----------------------------------------------------

void QKXHomeMainWindowSkinnedPart::buildCentralArea()
{
    // The nesting is caution widget, stack, splitter, and in the splitter the left panel and the
    // content. The warning strip therefore pushes whatever page is shown, and the web page can
    // take the splitter's place in the stack.
    m_cautionWidget = new QCautionWidget(this);
    m_cautionWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Made without a parent; the stack adopts it at the end of this method.
    m_splitterCentral = new QSplitter(Qt::Horizontal);
    m_splitterCentral->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Panes cannot be dragged to nothing. Collapsing the left one is done by collapseLeftPanel(),
    // which leaves its button in view.
    m_splitterCentral->setChildrenCollapsible(false);
    m_splitterCentral->setHandleWidth(3);
    connect(m_splitterCentral, &QSplitter::splitterMoved, this, &QKXHomeMainWindowSkinnedPart::onSplitterMoved);
    m_mainLayout->addWidget(m_cautionWidget, 1);

    m_frameLeftPanel = new QFrame;
    m_frameLeftPanel->setObjectName(QStringLiteral("leftPanel"));
    m_frameLeftPanel->setFrameShape(QFrame::Box);
    m_frameLeftPanel->setFrameShadow(QFrame::Raised);
    m_frameLeftPanel->setLineWidth(1);
    m_frameLeftPanel->setMidLineWidth(0);
    // The left panel is not skinned: it keeps the light system background in every skin,
    // so its grey header and its button stay readable on a dark skin.
    m_frameLeftPanel->setAutoFillBackground(true);
    m_frameLeftPanel->setBackgroundRole(QPalette::Window);
    m_layoutLeftPanel = new QVBoxLayout(m_frameLeftPanel);
    m_layoutLeftPanel->setContentsMargins(0, 0, 0, 0);
    m_layoutLeftPanel->setSpacing(0);
    m_widgetSidePanel = new QWidget(m_frameLeftPanel);
    m_buttonLeftPanel = new QPushButton(m_frameLeftPanel);
    // Minimum and maximum are the same, so the button keeps its width and still fits when the
    // panel shrinks to the collapsed width plus 9.
    m_buttonLeftPanel->setMinimumWidth(m_leftPanelCollapsedWidth + 4);
    m_buttonLeftPanel->setMaximumWidth(m_leftPanelCollapsedWidth + 4);
    m_buttonLeftPanel->setStyleSheet(QStringLiteral("margin: 0px; padding: 3px; border: 0px;"));
    connect(m_buttonLeftPanel, &QPushButton::pressed, this, &QKXHomeMainWindowSkinnedPart::buttonLeftPanelPressed);
    m_labelLeftPanel = new QLabel(m_frameLeftPanel);
    m_labelLeftPanel->setStyleSheet(QStringLiteral("color: #575757;"));
    m_labelLeftPanel->setFont(QFont(QStringLiteral("Tahoma"), 8, 87));
    m_labelLeftPanel->setIndent(50);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addStretch();
    header->addWidget(m_labelLeftPanel, 1);
    header->addWidget(m_buttonLeftPanel);
    m_layoutLeftPanel->addLayout(header);
    m_layoutLeftPanel->addWidget(m_widgetSidePanel, 1);
    m_frameLeftPanel->setMinimumWidth(m_leftPanelMinWidth);
    m_splitterCentral->addWidget(m_frameLeftPanel);

    m_panelContent = new QSkinnedPanel(this);
    m_panelContent->setNormalSkin(el(QStringLiteral("content&infochannelbutton")));
    auto *contentLayout = new QVBoxLayout(m_panelContent);
    contentLayout->setSizeConstraint(QLayout::SetMinimumSize);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_widgetContent = new QWidget(m_panelContent);
    m_widgetContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layoutContentInner = new QVBoxLayout(m_widgetContent);
    m_layoutContentInner->setContentsMargins(0, 0, 0, 0);
    m_layoutContentInner->setSpacing(0);
    contentLayout->addWidget(m_widgetContent);
    m_splitterCentral->addWidget(m_panelContent);

    // Needs both panes in the splitter and the left panel's button and label, as it sets sizes and
    // then expands or collapses.
    restoreSplitterState();
    m_stackCentral = new QStackedWidget(m_cautionWidget);
    m_stackCentral->addWidget(m_splitterCentral);
    m_cautionWidget->setContent(m_stackCentral);
}

void QKXHomeMainWindowSkinnedPart::restoreSplitterState()
{
    SettingsPtr user = userSettings();
    QList<int> sizes;
    // Gives 0 when nothing was saved; the panes then start at 200 and 600.
    const int n = user->beginReadArray(QStringLiteral("SIZE_POS/central_splitter"));
    for (int i = 0; i < n; ++i) {
        user->setArrayIndex(i);
        sizes << user->value(QStringLiteral("width")).toInt();
    }
    user->endArray();
    if (sizes.isEmpty())
        sizes = {200, 600};
    m_splitterCentral->setSizes(sizes);
    // Stored before the panel is expanded, because expandLeftPanel() applies these sizes.
    m_savedSplitterSizes = sizes;
    if (user->value(QStringLiteral("SIZE_POS/central_splitter_expanded"), false).toBool())
        expandLeftPanel();
    else
        collapseLeftPanel();
}

void QKXHomeMainWindowSkinnedPart::saveSplitterState()
{
    // A collapsed splitter reports the narrow width. Saving the sizes from before the collapse
    // lets the panel open at its old width after a restart.
    const QList<int> sizes = m_leftPanelExpanded ? m_splitterCentral->sizes() : m_savedSplitterSizes;
    SettingsPtr user = userSettings();
    user->beginWriteArray(QStringLiteral("SIZE_POS/central_splitter"), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        user->setArrayIndex(i);
        user->setValue(QStringLiteral("width"), sizes.at(i));
    }
    user->endArray();
    user->setValue(QStringLiteral("SIZE_POS/central_splitter_expanded"), m_leftPanelExpanded);
    user->sync();
}

void QKXHomeMainWindowSkinnedPart::expandLeftPanel()
{
    // The limits change before the sizes, since the splitter keeps each pane within them and would
    // cut the saved width to the collapsed one.
    m_frameLeftPanel->setMinimumWidth(m_leftPanelMinWidth + 9);
    m_frameLeftPanel->setMaximumWidth(m_leftPanelMaxWidth + 9);
    m_splitterCentral->setSizes(m_savedSplitterSizes);
    m_buttonLeftPanel->setText(QStringLiteral("<<<"));
    m_labelLeftPanel->show();
    m_leftPanelExpanded = true;
}

// Shrinks the panel to its button. It does not store the present sizes: a caller that wants the
// same width back must save them first, as the button and tab handlers do.
void QKXHomeMainWindowSkinnedPart::collapseLeftPanel()
{
    // Maximum and minimum are equal, so the width is fixed. The 0 set below asks for the least
    // possible and ends at this width.
    m_frameLeftPanel->setMaximumWidth(m_leftPanelCollapsedWidth + 9);
    m_frameLeftPanel->setMinimumWidth(m_leftPanelCollapsedWidth + 9);
    QList<int> sizes = m_splitterCentral->sizes();
    if (!sizes.isEmpty())
        sizes[0] = 0;
    m_splitterCentral->setSizes(sizes);
    m_buttonLeftPanel->setText(QStringLiteral(">>>"));
    m_labelLeftPanel->hide();
    m_leftPanelExpanded = false;
}

void QKXHomeMainWindowSkinnedPart::buttonLeftPanelPressed()
{
    if (m_leftPanelExpanded) {
        m_savedSplitterSizes = m_splitterCentral->sizes();
        collapseLeftPanel();
    } else {
        expandLeftPanel();
    }
}

void QKXHomeMainWindowSkinnedPart::tabClicked(bool other)
{
    // Another tab opens the panel or keeps it open; a click on the tab already shown folds it
    // away.
    if (!m_leftPanelExpanded || other) {
        expandLeftPanel();
    } else {
        m_savedSplitterSizes = m_splitterCentral->sizes();
        collapseLeftPanel();
    }
}

void QKXHomeMainWindowSkinnedPart::onSplitterMoved(int, int)
{
    const QList<int> sizes = m_splitterCentral->sizes();
    // Gives 0 if the splitter has no panes.
    const int w = sizes.value(0);
    // The expanded panel cannot get narrower than its minimum width (the minimum plus 9,
    // or what its contents need), so a drag down to that width is what collapses it.
    const int narrowest =
        QLayout::closestAcceptableSize(m_frameLeftPanel, QSize(0, m_frameLeftPanel->height())).width();
    // The sizes are not stored on this way, so the next expand returns to the last stored width
    // instead of the narrow one. A collapsed panel opens at any drag of the handle.
    if (m_leftPanelExpanded && w <= qMax(m_leftPanelMinWidth, narrowest))
        collapseLeftPanel();
    else if (!m_leftPanelExpanded && w >= 0)
        expandLeftPanel();
}

// ---- dialogs -------------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::addDialog(QObject *dialog)
{
    if (!dialog)
        return;
    {
        // The lock covers only the list, not the connection made after it.
        QMutexLocker lock(&m_dialogsMutex);
        m_openDialogs.append(dialog);
    }
    // Removes the entry when the dialog is deleted from elsewhere, so the list holds no dead
    // pointers.
    connect(dialog, &QObject::destroyed, this, &QKXHomeMainWindowSkinnedPart::removeDlg);
}

void QKXHomeMainWindowSkinnedPart::removeDlg(QObject *dialog)
{
    QMutexLocker lock(&m_dialogsMutex);
    // The object is already being destroyed when this arrives, so the pointer serves as an address
    // to compare and must not be used further.
    m_openDialogs.removeAll(dialog);
}

int QKXHomeMainWindowSkinnedPart::openDialogCount()
{
    QMutexLocker lock(&m_dialogsMutex);
    return m_openDialogs.size();
}

void QKXHomeMainWindowSkinnedPart::closeOpenDialogs()
{
    // The list is taken out first: each deleted dialog's removeDlg then locks and edits
    // an empty list instead of the one being walked.
    QList<QPointer<QObject>> dialogs;
    {
        QMutexLocker lock(&m_dialogsMutex);
        for (QObject *d : m_openDialogs)
            dialogs.append(d);
        m_openDialogs.clear();
    }
    // Runs outside the lock, because each deletion calls removeDlg(), which takes the same mutex.
    // Deleting one dialog may destroy another; its QPointer is then null and the delete does
    // nothing.
    for (const QPointer<QObject> &d : dialogs)
        delete d.data();
}

void QKXHomeMainWindowSkinnedPart::closeEvent(QCloseEvent *event)
{
    // The dialogs would otherwise stay open after the panel has closed.
    closeOpenDialogs();
    event->accept();
}

// ---- pages and small slots -----------------------------------------------------------

QKXContentPageSearchEngineTableResult *QKXHomeMainWindowSkinnedPart::resultPage(int index) const
{
    // Only pages 0 and 1 show results. The web page, -1 and other numbers give null, which callers
    // use as their test.
    if (index < 0 || index > 1)
        return nullptr;
    return qobject_cast<QKXContentPageSearchEngineTableResult *>(m_contentPages.value(index));
}

void QKXHomeMainWindowSkinnedPart::setSearchBarVisible(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_labelSearchFor, m_comboSearch, m_buttonSearch, m_dividerSearch,
                                                      m_buttonNewSearch, m_buttonPreview, m_buttonPrint, m_buttonHelp})
        if (w)
            w->setVisible(visible);
}

// Takes the old page out, sets up the bars for the new one and puts its widget into the central
// area. Files and mail share the splitter, while the web page gets its own place in the stack.
void QKXHomeMainWindowSkinnedPart::setCurrentPage(int page, int argument)
{
    // A page already shown is left alone. The value -1 is let through, so a call before any page
    // is shown still sets up the bars.
    if (m_currentPage != -1 && m_currentPage == page)
        return;
    // Kept before the members are overwritten, because the old page is deactivated with the
    // argument it was activated with.
    m_previousPage = m_currentPage;
    m_previousPageArg = m_currentPageArg;
    m_currentPage = page;
    m_currentPageArg = argument;
    if (m_currentPageWidget && m_previousPage >= 0 && m_previousPage < m_contentPages.size()) {
        // Saved while the splitter is still in view, on the way to any other page.
        if (m_previousPage == 0 || m_previousPage == 1)
            saveSplitterState();
        m_contentPages.at(m_previousPage)->deactivate(m_previousPageArg);
        m_currentPageWidget->hide();
        // Takes the widget out of the layout but does not delete it; the page shows it again on
        // the next visit.
        m_layoutContentInner->removeWidget(m_currentPageWidget);
    }
    // Stops the left panel from laying itself out while the side pages change. It must be enabled
    // again at the end, so no path below may return early.
    m_layoutLeftPanel->setEnabled(false);
    // The status bar counts its modes from 1, so the pages 0 to 2 become 1 to 3.
    if (m_statusBar && page >= 0 && page <= 2)
        m_statusBar->setMode(page + 1);
    setSearchBarVisible(true);
    switch (page) {
    case 0:
        m_panelFilterBar->show();
        m_panelWebBar->hide();
        m_buttonPreview->show();
        m_buttonPrint->show();
        // Without results there is nothing to print; resultsfiltered() enables the button when
        // some arrive.
        m_buttonPrint->setEnabledState(false);
        // Removes every receiver of the click. Without this, coming back from the web page would
        // leave its connection in place and one click would print twice.
        disconnect(m_buttonPrint, &QSkinnedButton::click, nullptr, nullptr);
        connect(m_buttonPrint, &QSkinnedButton::click, this, &QKXHomeMainWindowSkinnedPart::m_buttonPrint_clicked);
        break;
    case 1:
        m_panelFilterBar->show();
        m_panelWebBar->hide();
        m_buttonPreview->hide();
        m_buttonPrint->hide();
        break;
    case 2:
        m_panelFilterBar->hide();
        m_panelWebBar->hide();
        m_buttonPrint->show();
        m_buttonPrint->setEnabledState(true);
        disconnect(m_buttonPrint, &QSkinnedButton::click, nullptr, nullptr);
        // Passes the click on as a click of the web bar's own print button, so the web controller
        // handles both alike.
        connect(m_buttonPrint, &QSkinnedButton::click, m_buttonWebPrint, &QSkinnedButton::click);
        break;
    default:
        m_panelFilterBar->show();
        m_panelWebBar->hide();
        break;
    }
    m_currentPageWidget = nullptr;
    if (page >= 0 && page < m_contentPages.size()) {
        // A page may return no widget; the central area then keeps what it showed.
        m_currentPageWidget = m_contentPages.at(page)->activate(argument);
        if (m_currentPageWidget) {
            if (page == 0 || page == 1) {
                // Moved under the content widget, as the file and mail pages take turns in one
                // layout.
                m_currentPageWidget->setParent(m_widgetContent);
                m_layoutContentInner->addWidget(m_currentPageWidget);
                // The data-cloud tab belongs to the file page; it shows this page's cloud.
                if (auto *filePage = resultPage(0))
                    filePage->setCurrentSidePage(m_pageViewIndex.value(page));
                m_stackCentral->setCurrentWidget(m_splitterCentral);
                m_currentPageWidget->show();
            } else if (page == 2) {
                // Added to the stack on the first visit only; later visits just switch to it.
                if (m_stackCentral->indexOf(m_currentPageWidget) < 0)
                    m_stackCentral->addWidget(m_currentPageWidget);
                m_stackCentral->setCurrentWidget(m_currentPageWidget);
                m_currentPageWidget->show();
            } else {
                m_currentPageWidget->show();
            }
        }
    }
    m_layoutLeftPanel->setEnabled(true);
}

void QKXHomeMainWindowSkinnedPart::onCurrentChanged(int index)
{
    static const char *const titles[] = {QT_TR_NOOP("Folders tree"), QT_TR_NOOP("Data Cloud"),
                                         QT_TR_NOOP("Advanced Search"), QT_TR_NOOP("Query builder")};
    // The index is the position of the side tab; others leave the title as it is. The titles are
    // translated here and not in the table, so they follow the current language.
    if (index >= 0 && index < 4)
        m_labelLeftPanel->setText(tr(titles[index]));
}

void QKXHomeMainWindowSkinnedPart::m_buttonHelp_clicked(bool, QObject *)
{
    emit helpRequested();
}

void QKXHomeMainWindowSkinnedPart::m_menuUserProfile_clicked(int index)
{
    if (index < 0 || index == m_config.currentSkin)
        return;
    // Only the choice is recorded and announced. The skin itself changes when applySkin() is
    // called.
    if (index < m_config.skins.size()) {
        m_config.currentSkin = index;
        emit config_changed(&m_config);
    }
}

void QKXHomeMainWindowSkinnedPart::setShowStatusBar(bool show)
{
    m_statusBar->setShown(show);
}

void QKXHomeMainWindowSkinnedPart::setShowSnippets(bool show)
{
    // Kept in the panel as well as passed to both result pages, so the setting can be read without
    // them.
    m_showSnippets = show;
    for (int i = 0; i < 2; ++i)
        if (auto *p = resultPage(i))
            p->setShowSnippets(show);
}

void QKXHomeMainWindowSkinnedPart::setShowPreview(bool show)
{
    m_showPreview = show;
    for (int i = 0; i < 2; ++i)
        if (auto *p = resultPage(i))
            p->setShowPreview(show);
}

void QKXHomeMainWindowSkinnedPart::paintEvent(QPaintEvent *event)
{
    QSkinnedPanel::paintEvent(event);
    // Sent on every repaint, so a slot that asks this panel to update would keep it painting
    // without end.
    emit evtPaint(QSize(-1, -1), QSize(-1, -1));
}

// ---- skin ----------------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::skinButton(QSkinnedButton *b, const QString &normal, const QString &pressed,
                                              const QString &checked, const QString &disabled)
{
    // Replaces the look of all four states at once, so no state is left with an element of an
    // earlier skin.
    b->setStateSkin(el(normal), QSkinnedWidget::StateNormal);
    b->setStateSkin(el(pressed), QSkinnedWidget::StatePressed);
    b->setStateSkin(el(checked), QSkinnedWidget::StateChecked);
    b->setStateSkin(el(disabled), QSkinnedWidget::StateDisabled);
}

void QKXHomeMainWindowSkinnedPart::skinStatusBar()
{
    m_statusBar->setSkin(el(QStringLiteral("statusbar")));
    m_statusBar->setTextStyle(m_skinMainBackground, QStringLiteral("text_statusbar"));
}

// Loads another skin and gives it to every widget that shows one. A widget added in one of the
// build methods must be added here too, or it keeps an element of the skin just cleared.
void QKXHomeMainWindowSkinnedPart::applySkin(QKXHomeMainWindowSkinnedPartConfig *config)
{
    // Painting stays off until every widget has its new elements. The method must not return
    // before updates are turned on again at the end.
    setUpdatesEnabled(false);
    if (config)
        m_config = *config;
    m_skinIndex = m_config.currentSkin;
    // Sent while the old skin is still loaded, so listeners can let go of its elements in time.
    emit before_all_skins_clear();
    clearZoneCache();
    loadSkinFiles();
    m_skinMainBackground = el(QStringLiteral("main_background"));
    setNormalSkin(m_skinMainBackground);

    m_panelToolbar->setNormalSkin(el(QStringLiteral("toolbar")));
    m_panelToolbarLogo->setNormalSkin(el(QStringLiteral("toolbar_logo")));
    m_panelTop->setNormalSkin(el(QStringLiteral("transparent")));
    m_panelToolbarStrip->setNormalSkin(el(QStringLiteral("transparent")));
    m_panelSearchBar->setNormalSkin(el(QStringLiteral("searchbar")));
    applySkinTextStyle(m_skinMainBackground, QStringLiteral("text_searchbar"), m_labelSearchFor);

    const QString s = QStringLiteral("search_button");
    skinButton(m_buttonSearch, s, s + "_pressed", s + "_checked", s + "_disabled");
    m_dividerSearch->setNormalSkin(el(QStringLiteral("search_divider")));
    for (auto p : {std::make_pair(m_buttonNewSearch, QStringLiteral("new_search_button")),
                   std::make_pair(m_buttonPreview, QStringLiteral("preview_button")),
                   std::make_pair(m_buttonPrint, QStringLiteral("print_button")),
                   std::make_pair(m_buttonHelp, QStringLiteral("help_button"))})
        skinButton(p.first, p.second, p.second + "_pressed", p.second + "_checked", p.second + "_disabled");
    m_panelFilterBar->setNormalSkin(el(QStringLiteral("filterbar")));
    for (QSkinnedButton *d : filterDividers())
        d->setNormalSkin(el(QStringLiteral("filter_divider")));
    skinButton(m_buttonSearchCancel, s, s + "_pressed", s + "_checked", s + "_disabled");
    m_panelContent->setNormalSkin(el(QStringLiteral("content&infochannelbutton")));

    skinStatusBar();
    // The tool buttons are not given new skins one by one; they are made again, with icons from
    // the new images.
    reloadToolbar();
    // Buttons and names are paired by position, which addFilterGroup() guarantees by adding to
    // both lists.
    for (int i = 0; i < m_listFilterButtons.size(); ++i)
        skinFilterButton(m_listFilterButtons.at(i), m_filterGroupNames.value(i));

    m_panelWebBar->setNormalSkin(el(QStringLiteral("web_bar")));
    const QString t = QStringLiteral("web_urltitle");
    skinButton(m_buttonUrlTitle, t, t, t, t);
    m_editUrl->setNormalSkin(el(QStringLiteral("web_url")));
    for (auto p : {std::make_pair(m_buttonWebForward, QStringLiteral("forward")),
                   std::make_pair(m_buttonWebBack, QStringLiteral("back")),
                   std::make_pair(m_buttonWebStop, QStringLiteral("stop")),
                   std::make_pair(m_buttonWebRefresh, QStringLiteral("refresh")),
                   std::make_pair(m_buttonWebPrint, QStringLiteral("print"))}) {
        const QString base = QStringLiteral("web_%1_").arg(p.second);
        skinButton(p.first, base + "button", base + "pressed", base + "checked", base + "disabled");
    }
    // Keeps the controller's order of forward, back, print, refresh and stop, the same as when it
    // was created.
    m_webController->setButtons(m_editUrl, m_buttonWebForward, m_buttonWebBack, m_buttonWebPrint, m_buttonWebRefresh,
                                m_buttonWebStop);
    for (QKXContentPage *page : m_contentPages)
        page->setSkin(&m_skin.elements());
    // New skins can change the minimum sizes, so the layouts are worked through again before
    // painting resumes.
    activateLayouts();
    setUpdatesEnabled(true);
    update();
}

// ---- texts ---------------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::retranslate()
{
    // The captions of the tool buttons are translated when the buttons are made, so the toolbar is
    // rebuilt. The other widgets keep their place and get new texts.
    reloadToolbar();
    static const struct
    {
        const char *group;
        const char *tip;
    } tips[] = {{"office", QT_TR_NOOP("Office documents")},
                {"msword", QT_TR_NOOP("MS Word documents")},
                {"msexcel", QT_TR_NOOP("MS Excel documents")},
                {"msppoint", QT_TR_NOOP("MS PowerPoint documents")},
                {"txt", QT_TR_NOOP("Texts")},
                {"pix", QT_TR_NOOP("Images")},
                {"sound", QT_TR_NOOP("Audio")},
                {"video", QT_TR_NOOP("Video")},
                {"files_plain", QT_TR_NOOP("Other files")},
                {"mail_attach", QT_TR_NOOP("Attachments")},
                {"archive", QT_TR_NOOP("Archive content")},
                {"file_name", QT_TR_NOOP("Filenames")},
                {"all", QT_TR_NOOP("Show all")}};
    // Groups are matched by name, so the table need not follow the order of the buttons. A group
    // missing from it keeps the tooltip it had.
    for (int i = 0; i < m_filterGroupNames.size() && i < m_listFilterButtons.size(); ++i)
        for (const auto &t : tips)
            if (m_filterGroupNames.at(i) == QLatin1String(t.group))
                m_listFilterButtons.at(i)->setToolTip(tr(t.tip));
    m_labelSearchFor->setText(tr("Search for:"));
    m_buttonSearchCancel->setText(tr("Stop"));
    m_buttonSearchCancel->setToolTip(tr("Stop"));
    // The caption follows the two search tasks, never the old caption's text, which is
    // in the language just left.
    switch (searchRun()) {
    case SearchRun::Running:
        m_buttonSearch->setText(tr("Pause"));
        break;
    case SearchRun::Paused:
        m_buttonSearch->setText(tr("Continue"));
        break;
    case SearchRun::Idle:
        m_buttonSearch->setText(tr("Find"));
        break;
    }
    m_buttonSearch->setToolTip(tr("Search"));
    m_buttonNewSearch->setToolTip(tr("New search"));
    m_buttonPreview->setToolTip(tr("Open"));
    m_buttonPrint->setToolTip(tr("Print"));
    m_buttonHelp->setToolTip(tr("Help"));
    m_buttonUrlTitle->setText(tr("URL loaded:"));
    m_buttonWebForward->setToolTip(tr("Forward"));
    m_buttonWebBack->setToolTip(tr("Back"));
    m_buttonWebStop->setToolTip(tr("Stop"));
    m_buttonWebRefresh->setToolTip(tr("Refresh"));
    m_buttonWebPrint->setToolTip(tr("Print"));
    m_statusBar->refresh();
    // Each page and the warning strip translate their own texts; this method reaches no further
    // than their retranslate().
    for (QKXContentPage *page : m_contentPages)
        page->retranslate();
    m_cautionWidget->retranslate();
}

// ---- agent link ----------------------------------------------------------------------

void QKXHomeMainWindowSkinnedPart::curLoc(const cmnt::IndexId &, const QString &location)
{
    // The index id is not used: the status bar shows the location alone, whichever index it
    // belongs to.
    m_statusBar->currentLocation(location);
}

void QKXHomeMainWindowSkinnedPart::responseState(const cmnt::IndexId &, IndexState state)
{
    // The status bar takes the state as a plain number, so the values of IndexState must match
    // those it expects.
    m_statusBar->responseState(static_cast<int>(state));
}

void QKXHomeMainWindowSkinnedPart::statusIndexingStarted()
{
    m_statusBar->indexingStarted();
}

void QKXHomeMainWindowSkinnedPart::statusIndexing()
{
    // Shows the paused state, although the slot's name does not say so.
    m_statusBar->indexingPaused();
}

void QKXHomeMainWindowSkinnedPart::statusIndexingResumed()
{
    m_statusBar->indexingResumed();
}

void QKXHomeMainWindowSkinnedPart::statusIndexingPacking()
{
    m_statusBar->indexingPacking();
}

void QKXHomeMainWindowSkinnedPart::statusIndexingCompleted()
{
    m_statusBar->indexingCompleted();
}

void QKXHomeMainWindowSkinnedPart::statusIndexingStopped()
{
    m_statusBar->indexingStopped();
}

void QKXHomeMainWindowSkinnedPart::statusIndexingAborted(const QString &text)
{
    // The text is passed on here, unlike in the slot for waiting below, which ignores its own.
    m_statusBar->indexingAborted(text);
}

void QKXHomeMainWindowSkinnedPart::statusWaitingCompletion(const QString &)
{
    m_statusBar->waitingCompletion();
}
