// For the screenshot scene: opens the index wizard for a new index, steps through its
// four pages with a folder ticked and a share alias added, and saves each page, the
// network location form and the file-type dialog as pictures.
// Usage: trx-wizardshot OUTPUT-FOLDER [PERSONAL-FOLDER-TO-TICK]

#include "formats/registerformats.h"
#include "gui/browse/browsetask.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "gui/indexdialogs/kxfiletypeswizard.h"
#include "gui/indexdialogs/kxindexwizard.h"
#include "gui/indexdialogs/netlocationform.h"
#include "indexing/indexdata.h"
#include "mail/registermail.h"
#include "skin/skinpictures.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Keeps the event loop turning for the whole time instead of sleeping, so timers, painting and
// results posted by other threads are handled. processEvents() returns early when nothing is
// pending, hence the loop.
void settle(int ms)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The folder must already exist, as nothing here creates it. Callers write "save(...) && ok" so
// that each picture is tried even after one has failed.
bool save(QWidget *w, const QString &folder, const QString &name)
{
    const bool ok = w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!ok)
        std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
    return ok;
}

// Opens "Personal documents" and ticks the folder of that name below it.
void tick(KXIndexWizard &wizard, const QString &name)
{
    VFSBrowseModel *model = wizard.locationModel();
    QKXTreeView *view = wizard.findChild<QKXTreeView *>(QStringLiteral("treeView"));
    // The view works on its filter's indexes, the model on its own. View calls take the mapped
    // index from here; setData() below takes the model's index directly.
    auto shown = [&](VFSBrowseItem *item) { return view->filter()->mapFromSource(model->indexOf(item)); };
    VFSBrowseItem *personal = nullptr;
    for (VFSBrowseItem *c : model->rootItem()->children())
        if (c->kind() == "winalias/toplevel")
            personal = c;
    if (!personal) {
        std::fprintf(stderr, "no personal documents\n");
        return;
    }
    view->expand(shown(personal));
    VFSBrowseItem *folder = nullptr;
    // The children arrive while settle() runs the event loop, so the list is looked through again
    // about every 30 ms, for 5 seconds at most. The name matches anywhere in the shown text:
    // "port" would find "Reports". With several matches in one pass, the last wins.
    QDeadlineTimer listed(5000);
    while (!folder && !listed.hasExpired()) {
        settle(30);
        for (VFSBrowseItem *c : personal->children())
            if (c->displayText().contains(name))
                folder = c;
    }
    if (!folder) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(name));
        return;
    }
    model->setData(model->indexOf(folder), Qt::Checked, Qt::CheckStateRole);
    view->expand(shown(folder));
    settle(800);
    view->setCurrentIndex(shown(folder));
    view->scrollTo(shown(personal), QAbstractItemView::PositionAtTop);
    wizard.onActivateTree(view->currentIndex());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [PERSONAL-FOLDER-TO-TICK]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The program's default language, as the main window installs it.
    QTranslator english;
    if (english.load(QStringLiteral("zorvel_en"),
                     QCoreApplication::applicationDirPath() + QStringLiteral("/Lang/zorvel")))
        QCoreApplication::installTranslator(&english);
    registerFormatPlugins();
    registerMailPlugins();
    registerLocationPlugins();
    initSkinPictures();
    // Set before the wizard is made, so it holds for whatever the wizard opens.
    IndexData::setReadOnlyModules(true);
    bool ok = true;
    {
        // The wizard gets a pointer to this list, so the list is declared first and outlives it.
        vfs::VFSLocQList locations;
        KXIndexWizard wizard(cmnt::IndexId(), &locations);
        wizard.show();
        settle(800);
        ok = save(&wizard, out, QStringLiteral("index-wizard-1-welcome")) && ok;
        wizard.on_btnNext_clicked();
        settle(200);
        ok = save(&wizard, out, QStringLiteral("index-wizard-2-path")) && ok;
        wizard.on_btnNext_clicked();
        // The drives come from the browse thread.
        QDeadlineTimer listed(8000);
        // A top-level item that is not a shortcut counts as a drive; the shortcuts alone do not
        // show that the listing has come.
        auto hasDrives = [&] {
            for (const VFSBrowseItem *c : wizard.locationModel()->rootItem()->children())
                if (!c->isShortcut())
                    return true;
            return false;
        };
        while (!hasDrives() && !listed.hasExpired())
            settle(50);
        // Only a message: the pictures are still taken and the exit code does not change. The same
        // goes for a folder that tick() cannot find.
        if (!hasDrives())
            std::fprintf(stderr, "no drives listed\n");
        settle(300);
        if (argc > 2)
            tick(wizard, QString::fromLocal8Bit(argv[2]));
        vfs::VFSLocQList alias;
        netlocation::applyChoice({}, QStringLiteral("\\\\fileserver\\projects\\"), alias);
        wizard.locationModel()->addShareAliasLocations(alias, wizard.indexId());
        settle(600);
        ok = save(&wizard, out, QStringLiteral("index-wizard-3-locations")) && ok;

        // The network form, as "Add net location" opens it, with an address typed.
        QTimer::singleShot(1200, [&] {
            // The timer is set before the button's slot is called, because the form is modal and
            // the code after that call waits until it closes. This runs 1.2 seconds later, inside
            // the form's own event loop.
            QWidget *form = QApplication::activeModalWidget();
            // The wizard itself does not count as the form. With no other modal window there is
            // nothing to save, and the run ends with 1.
            if (form && form != &wizard) {
                if (auto *address = form->findChild<QLineEdit *>(QStringLiteral("leAddres")))
                    address->setText(QStringLiteral("\\\\fileserver\\archive"));
                settle(200);
                ok = save(form, out, QStringLiteral("network-location")) && ok;
                // Ends the modal loop, so that on_btnAddNetLocation_clicked() returns and the run
                // goes on.
                form->close();
            } else {
                ok = false;
            }
        });
        wizard.on_btnAddNetLocation_clicked();

        // The file-type dialog with "Image Files" chosen.
        KXFileTypesWizard *types = wizard.fileTypesDialog();
        types->show();
        auto *combo = types->findChild<QComboBox *>(QStringLiteral("cbSaved"));
        const int images = combo->findText(QStringLiteral("Image Files"));
        // findText() gives -1 when the entry is missing; the dialog is then saved with the choice
        // it opened with.
        if (images >= 0) {
            combo->setCurrentIndex(images);
            types->maskChanged(QStringLiteral("Image Files"));
        }
        // Show the ticked masks.
        auto *masks = types->findChild<QTreeWidget *>(QStringLiteral("tvRegisterExtension"));
        // Brings the first row ticked in column 1 to the top and stops there; with no ticked row
        // the list stays where it is.
        for (int i = 0; i < masks->topLevelItemCount(); ++i) {
            if (masks->topLevelItem(i)->checkState(1) == Qt::Checked) {
                masks->scrollToItem(masks->topLevelItem(i), QAbstractItemView::PositionAtTop);
                break;
            }
        }
        settle(300);
        ok = save(types, out, QStringLiteral("file-types")) && ok;
        types->ok_clicked(false);

        wizard.on_btnNext_clicked();
        settle(200);
        ok = save(&wizard, out, QStringLiteral("index-wizard-4-run")) && ok;
        // The wizard is left by Cancel on its last page, after the picture, and not by its final
        // step.
        wizard.on_btnCancel_clicked();
    }
    // Browse listers work through providers made by the plug-in registry, so they are stopped
    // before the registry goes. The wizard and its model are already gone with the block above.
    BrowseTask::shutdown();
    VFSPluginRegistry::destroyInstance();
    return ok ? 0 : 1;
}
