// For the screenshot scenes: indexes a folder into a working index of the data folder,
// searches it from the home panel's file page and saves the page with its hits, their
// snippets, the preview of the first hit and the folder tree ("result-page.png"), then
// the same page with the advanced-search tab ("advanced-search.png").
// Usage: trx-resultshot FOLDER QUERY OUTPUT-FOLDER

#include "core/filefiltermask.h"
#include "core/settingsfiles.h"
#include "formats/registerformats.h"
#include "gui/app/shotwalk.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/homepanel/qkxhomemainwindowskinnedpart.h"
#include "gui/results/advancedsearchpage.h"
#include "gui/results/contentpages.h"
#include "indexing/indexdata.h"
#include "indexing/indexpool.h"
#include "indexing/lucenemodule.h"
#include "indexing/walkingtask.h"
#include "mail/registermail.h"
#include "search/corecomponents.h"
#include "search/resultviews.h"
#include "search/searchengine.h"
#include "skin/sidetabs.h"
#include "skin/skinpictures.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <CLucene.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRadioButton>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Expands the folder tree along the location, one level after another as they load.
void expandTo(QKXTreeView *tree, const vfs::VFSLoc &target)
{
    VFSBrowseModel *model = tree->browseModel();
    // The first element is the plug-in's root, the tree's invisible root.
    for (int n = 2; n <= target.count(); ++n) {
        vfs::VFSLoc prefix;
        target.copyPrefix(prefix, n);
        VFSBrowseItem *item = nullptr;
        // An item whose probe is still out would take the probe's one child as its list.
        shotWaitFor([&] { return (item = model->itemByLocation(prefix)) != nullptr && !item->isLoading(); }, 5000);
        if (!item)
            return;
        const QModelIndex index = tree->filter()->mapFromSource(model->indexOf(item));
        tree->expand(index);
        if (n == target.count()) {
            shotWaitFor([&] { return !item->isLoading() && !item->children().isEmpty(); }, 5000);
            shotSettle(300);
            tree->setCurrentIndex(index);
            tree->scrollTo(index, QAbstractItemView::PositionAtTop);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER QUERY OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString query = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    if (!shotIndexWithThePrograms(folder))
        return 1;
    IndexPool::instance()->reload();
    QKXHomeMainWindowSkinnedPart::setSkinsRoot(QCoreApplication::applicationDirPath() + QStringLiteral("/skins"));

    int rc = 1;
    {
        CoreComponents components(CoreComponents::FullMode, QByteArray(), QString());
        QKXSearchEngine engine(&components);
        QKXHomeMainWindowSkinnedPartConfig config;
        config.skins = QStringList{QStringLiteral("default")};
        config.currentSkin = 0;
        config.language = QStringLiteral("en");
        auto *panel = new QKXHomeMainWindowSkinnedPart(&config, &engine);
        panel->setWindowTitle(QStringLiteral("Trovarex"));
        panel->resize(1400, 860);
        panel->show();
        auto *page = qobject_cast<QKXContentPageSearchEngineTableResult *>(panel->contentPages().value(0));
        if (page && page->folderTree()) {
            page->setShowSnippets(true);
            page->sideTabs()->setCurrentIndex(0);
            expandTo(page->folderTree(), shotFileLocation(folder));
            shotSettle(500);
            panel->comboSearch()->setEditText(query);
            bool done = false;
            QObject::connect(&engine, &QKXSearchEngine::signal_searchdone, [&] { done = true; });
            engine.startSearch(false, false, page->checkedLocations(), QStringLiteral(" ") + query, false, false,
                               0.0, false);
            shotWaitFor([&] { return done; }, 60000);
            shotSettle(300);
            page->resultView()->sortByColumn(0, Qt::DescendingOrder);
            page->resultView()->setCurrentIndex(page->proxy()->index(0, 0));
            shotSettle(2500); // the preview's 300 ms wait, the worker and the cloud
            bool saved = panel->grab().save(out + QStringLiteral("/result-page.png"));
            page->sideTabs()->setCurrentIndex(2);
            if (AdvancedSearchPage *adv = page->advancedSearchPage()) {
                adv->ui.chkFuzzy->setChecked(true);
                adv->ui.hsldFuzzy->setValue(70);
                adv->ui.rbtLastMonth->setChecked(true);
                adv->setSearchInResultsEnabled(true);
                adv->setPreviousQuery(query);
            }
            shotSettle(500);
            saved = panel->grab().save(out + QStringLiteral("/advanced-search.png")) && saved;
            page->sideTabs()->setCurrentIndex(3);
            shotSettle(300);
            saved = panel->grab().save(out + QStringLiteral("/query-builder.png")) && saved;
            rc = saved && page->resultCount() > 0 ? 0 : 1;
            if (page->resultCount() == 0)
                std::fprintf(stderr, "the search found nothing\n");
        }
        delete panel;
    }
    VFSPluginRegistry::destroyInstance();
    return rc;
}
