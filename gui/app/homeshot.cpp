// For the screenshot scenes: the main window over a working index made from a folder,
// saved three times: the status bar while a folder named FOLDER/"R&D <draft>" is being
// indexed ("status-bar-indexing.png"), the File menu open with a share alias current in
// the folder tree so that "Delete net location" is enabled ("net-location-menu.png"),
// and the mail page with its own data cloud beside it ("mail-data-cloud.png").
// Usage: trx-homeshot FOLDER OUTPUT-FOLDER
#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "formats/registerformats.h"
#include "gui/app/shotwalk.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/cloud/datacloud.h"
#include "gui/cloud/wordcloudwidget.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/homepanel/statusbarmanager.h"
#include "gui/results/contentpages.h"
#include "gui/shell/qkxhomemainwindow.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "mail/registermail.h"
#include "search/corecomponents.h"
#include "search/searchengine.h"
#include "search/searchquery.h"
#include "skin/sidetabs.h"
#include "skin/skinpictures.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <CLucene.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

// A search through the engine, as the search button starts it; false when it never ended.
bool runSearch(QKXSearchEngine &engine, QKXContentPageSearchEngineTableResult *page, const QString &query)
{
    bool done = false;
    const QMetaObject::Connection c =
        QObject::connect(&engine, &QKXSearchEngine::signal_searchdone, [&] { done = true; });
    engine.startSearch(false, false, page->checkedLocations(), QStringLiteral(" ") + query, false, false, 0.0,
                       false);
    const bool ended = shotWaitFor([&] { return done; }, 60000);
    QObject::disconnect(c);
    shotSettle(300);
    return ended;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!shotIndexWithThePrograms(folder))
        return 1;
    IndexData::setReadOnlyModules(true);
    IndexPool::instance()->reload();
    {
        // No agent and no update offer in the pictures.
        SettingsPtr user = userSettings();
        user->setValue(QStringLiteral("SETTINGS/agentautostartup"), false);
        user->setValue(QStringLiteral("UPDATE/last_manual_update"), QDateTime::currentDateTime());
        user->setValue(QStringLiteral("SIZE_POS/maximized"), false);
        user->sync();
    }
    QKXHomeMainWindowSkinnedPart::setSkinsRoot(QCoreApplication::applicationDirPath() + QStringLiteral("/skins"));
    int failures = 0;
    {
        CoreComponents components(CoreComponents::FullMode, QByteArray(), QString());
        QKXHomeMainWindow window(&components);
        window.setWindowState(Qt::WindowNoState);
        window.move(20, 20);
        window.resize(1300, 820);
        window.show();
        shotSettle(1500);
        QKXHomeMainWindowSkinnedPart *panel = window.homePanel();
        auto *filePage = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel->contentPages().value(0));
        auto *mailPage = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel->contentPages().value(1));
        QKXTreeView *tree = window.folderTree();
        if (!filePage || !mailPage || !tree || !tree->browseModel()) {
            std::fprintf(stderr, "the window has no result pages\n");
            return 1;
        }

        // 1. The status bar while a folder with markup characters in its name is indexed.
        const QString draft = folder + QStringLiteral("/R&D <draft>");
        panel->statusIndexingStarted();
        panel->statusBar()->currentLocation(draft);
        shotSettle(500);
        if (!panel->statusBar()->text().contains(QStringLiteral("R&amp;D &lt;draft&gt;")) ||
            !window.grab().save(out + QStringLiteral("/status-bar-indexing.png")))
            ++failures;
        panel->statusBar()->indexingCompleted();

        // 2. A share alias of the user current in the folder tree, the File menu open.
        vfs::VFSLoc alias(QStringLiteral("unca"), QString());
        alias.appendElement(QString(), QStringLiteral("fileserver\\projects"));
        VFSBrowseModel *model = tree->browseModel();
        model->addShareAliasLocations({alias}, cmnt::IndexId());
        filePage->sideTabs()->setCurrentIndex(0);
        VFSBrowseItem *item = nullptr;
        shotWaitFor([&] { return (item = model->itemByLocation(alias)) != nullptr; }, 5000);
        // The row made current as a click makes it (the tree's rows are not selectable, so
        // the current row carries no highlight).
        if (item)
            tree->setCurrentIndex(tree->filter()->mapFromSource(model->indexOf(item)));
        shotSettle(500);
        if (!window.deleteNetLocationAction()->isEnabled()) {
            std::fprintf(stderr, "Delete net location is not enabled\n");
            ++failures;
        }
        window.menuBar()->setActiveAction(window.fileMenu()->menuAction());
        shotSettle(700);
        {
            // The open menu is a window of its own: the screen holds both.
            const QRect area = window.frameGeometry().united(window.fileMenu()->geometry());
            const QPixmap picture =
                window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (!picture.save(out + QStringLiteral("/net-location-menu.png")))
                ++failures;
        }
        window.fileMenu()->hide();
        window.menuBar()->setActiveAction(nullptr);
        shotSettle(300);

        // 3. The mail page's data cloud: the words of its own search, not the file page's.
        // The cloud of the letters found for "invoice" stands for the mail page's own search;
        // the file page then searches for "orchard" (a search shows its query word in every
        // page's cloud at once, so the mail page's words are put in place after it).
        std::vector<DataCloudEntry *> mailEntries;
        QSet<QString> mailQuery;
        if (!runSearch(*window.searchEngine(), filePage, QStringLiteral("invoice"))) {
            std::fprintf(stderr, "the search for the mail page's words did not end\n");
            ++failures;
        }
        {
            DataCloud cloud(window.searchEngine());
            mailQuery = components.indexQuery()->termTexts();
            cloud.select(mailQuery.values());
            for (const QKXSearchEngineResult &r : window.searchEngine()->results(false))
                cloud.addSnippet(r.snippet().tokens, r.snippet().tokenTypes);
            mailEntries = cloud.build();
        }
        panel->comboSearch()->setEditText(QStringLiteral("orchard"));
        runSearch(*window.searchEngine(), filePage, QStringLiteral("orchard"));
        mailPage->cloudWidget()->showCloud(mailEntries, mailQuery);
        qDeleteAll(mailEntries);
        panel->m_listToolButtons_clicked(true, panel->toolItems().value(1)->button());
        filePage->sideTabs()->setCurrentIndex(1);
        shotSettle(2500); // the cloud's 20 animation steps
        QStringList words;
        for (const CloudItem *i : mailPage->cloudWidget()->items())
            words << i->text;
        std::fprintf(stderr, "page %d, mail cloud %s: %s\n", panel->currentPage(),
                     mailPage->cloudWidget()->isVisible() ? "visible" : "hidden", qPrintable(words.join(' ')));
        if (words.size() < 2 || !mailPage->cloudWidget()->isVisible() ||
            !window.grab().save(out + QStringLiteral("/mail-data-cloud.png"))) {
            std::fprintf(stderr, "the mail page's cloud is not shown\n");
            ++failures;
        }
        window.close();
    }
    VFSPluginRegistry::destroyInstance();
    return failures ? 1 : 0;
}
