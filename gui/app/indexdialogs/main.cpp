// Shows each index dialog over a few index settings files of its own and saves it:
// the index selection, the update list, the clear question and the heavy-file
// parameters.
//   trx-indexdialogshot OUTDIR [LANGUAGE]
#include "gui/indexdialogs/indexingparams.h"
#include "gui/indexdialogs/kxselectindex.h"
#include "gui/indexdialogs/kxyesnowindow.h"
#include "gui/indexdialogs/updateindicesdialog.h"

#include "core/heavyfiles.h"
#include "core/settingsfiles.h"
#include "indexing/indexdata.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTranslator>

namespace {

// Shows the widget without a modal loop, so the caller keeps control and the dialog goes away with
// the caller's scope. False comes back when the window is not exposed within 5 seconds or the
// picture cannot be written.
bool shoot(QWidget *w, const QString &file)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w, 5000))
        return false;
    QTest::qWait(300);
    return w->grab().save(file);
}

vfs::VFSLoc fileLoc(const QString &path)
{
    vfs::VFSLoc loc;
    loc.setPath(QStringLiteral("file"), path);
    return loc;
}

} // namespace

// The index list and the heavy-file settings go to disk before the first dialog is made, since the
// dialogs are given at most a path and an id, never the list. Returns 2 for missing arguments, 1
// when a picture failed, 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage: trx-indexdialogshot OUTDIR [LANGUAGE]\n");
        return 2;
    }
    const QString out = args.at(1);
    QTranslator translator;
    // The load is tried only when a language was given; if it fails, the source texts stay. Must
    // come before the translate() calls below, which look texts up at the moment they run.
    if (args.size() > 2 &&
        translator.load(QStringLiteral("zorvel_") + args.at(2),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/zorvel")))
        app.installTranslator(&translator);

    const QString folder = QDir::homePath() + QStringLiteral("/Indexes");
    QDir().mkpath(folder);
    IndexDataBaseStorageList list;
    for (const char *name : {"documents.dat", "projects.dat", "archive.dat"}) {
        IndexDataStorage entry;
        entry.path = folder + QLatin1Char('/') + QLatin1String(name);
        // The size is read before the append, so it is this entry's position: 0 and 1 become
        // active, 2 (archive.dat) does not.
        entry.active = list.size() != 2;
        IndexDataBase data(entry);
        // The id comes from the data object and is copied back before the append, so the saved
        // list and the parameters dialog below use the same one.
        entry.id = data.id();
        list.append(entry);
    }
    cmnt::saveWorkingIndices(list);

    HeavyFiles heavy;
    const QString home = QDir::homePath();
    heavy.add(fileLoc(home + QStringLiteral("/Reports/annual-report.pdf")), HeavyFiles::IndexAnyway);
    heavy.add(fileLoc(home + QStringLiteral("/Scans/contract.tiff")), HeavyFiles::Skip);
    heavy.add(fileLoc(home + QStringLiteral("/Mail/archive-2024.mbox")), HeavyFiles::Skip);
    heavy.add(fileLoc(home + QStringLiteral("/Data/measurements.xlsx")), HeavyFiles::IndexAnyway);
    heavy.setTimeLimit(3);
    // Stored under the first index's path, the one IndexingParams is opened with below. Nothing
    // here creates the four listed documents.
    heavy.saveForIndex(list.at(0).path);

    bool ok = true;
    {
        KXSelectIndex dialog;
        dialog.list()->setCurrentRow(0);
        // shoot() stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, one bad picture would skip the rest.
        ok = shoot(&dialog, out + QStringLiteral("/select-index.png")) && ok;
    }
    {
        UpdateIndicesDialog dialog;
        dialog.list()->item(1)->setCheckState(Qt::Unchecked);
        ok = shoot(&dialog, out + QStringLiteral("/update-indices.png")) && ok;
    }
    {
        kxYesNoWindow dialog(
            QCoreApplication::translate("QKXHomeMainWindowSkinnedPart", "Clear Index-Database"),
            QCoreApplication::translate("QKXHomeMainWindowSkinnedPart",
                                        "Would you like to clear your index database now?"));
        ok = shoot(&dialog, out + QStringLiteral("/yes-no.png")) && ok;
    }
    {
        setIndexingParamsTitle(QCoreApplication::translate("QKXHomeMainWindow", "Indexing &parameters"));
        IndexingParams dialog(list.at(0).path, list.at(0).id);
        ok = shoot(&dialog, out + QStringLiteral("/indexing-params.png")) && ok;
    }
    return ok ? 0 : 1;
}
