// Shows the folder tree over a small folder of its own and saves a picture of it: checked
// and partly checked folders, result counters, indexed (black), partly indexed (italic)
// and not indexed (grey) folders, and a folder whose listing is still pending (clock).
//   trx-browsegallery --out tree.png
#include "gui/browse/browsetask.h"
#include "gui/browse/qkxtreeview.h"
#include "gui/browse/vfsbrowsemodel.h"
#include "vfs/locationplugins.h"
#include "vfs/vfsregistry.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Looks only at direct children that the model has already listed, so a folder must be expanded
// and settled before its children can be found; null when there is no match.
VFSBrowseItem *childNamed(VFSBrowseItem *parent, const QString &name)
{
    for (VFSBrowseItem *c : parent->children())
        if (c->name() == name)
            return c;
    return nullptr;
}

bool settled(VFSBrowseModel &m, VFSBrowseItem *keepLoading)
{
    // Walks the items listed so far with a stack of its own; keepLoading is the one item that may
    // go on loading.
    QList<VFSBrowseItem *> stack{m.rootItem()};
    while (!stack.isEmpty()) {
        VFSBrowseItem *i = stack.takeLast();
        if (i->isLoading() && i != keepLoading)
            return false;
        stack += i->children();
    }
    return true;
}

void settle(VFSBrowseModel &m, VFSBrowseItem *keepLoading = nullptr)
{
    // One quiet look is not enough, since a finished listing may be followed by another. Three in
    // a row, 30 ms apart, are required, and a loading item sets the count back to 0. qWait keeps
    // events running, so that results can arrive meanwhile.
    for (int quiet = 0; quiet < 3;) {
        QTest::qWait(30);
        quiet = settled(m, keepLoading) ? quiet + 1 : 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString out = QStringLiteral("browse-tree.png");
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--out"));
    if (at >= 0 && at + 1 < args.size())
        out = args.at(at + 1);

    QTemporaryDir dir;
    for (const char *p : {"Documents/Letters", "Documents/Reports 2025", "Documents/Reports 2026", "Mail/Inbox",
                          "Mail/Sent", "Music/Albums", "Pictures/Holidays", "Projects/trovarex/src",
                          "Projects/website", "Downloads"})
        QDir(dir.path()).mkpath(QString::fromLatin1(p));

    registerLocationPlugins();
    VFSPluginRegistry::instance();
    vfs::VFSLoc root;
    root.setPath(QStringLiteral("file"), dir.path());
    {
        // The inner block makes the view and then the model go away before the browse task and the
        // plug-in registry are shut down below.
        VFSBrowseModel model(nullptr, {}, root);
        model.setColumnCount(2);
        model.setHeaderLabels({QObject::tr("Path"), QObject::tr("Results")});
        QKXTreeView view;
        view.setBrowseModel(&model);
        view.resize(420, 330);
        view.header()->resizeSection(0, 300);
        view.show();
        settle(model);

        VFSBrowseItem *top = model.rootItem();
        VFSBrowseItem *documents = childNamed(top, "Documents");
        VFSBrowseItem *projects = childNamed(top, "Projects");
        VFSBrowseItem *mail = childNamed(top, "Mail");
        VFSBrowseItem *pictures = childNamed(top, "Pictures");
        if (!documents || !projects || !mail || !pictures)
            return 1;
        for (VFSBrowseItem *open : {documents, projects}) {
            // The view shows the rows of its filter, so an index of the model has to be mapped
            // first.
            view.expand(view.filter()->mapFromSource(model.indexOf(open)));
            settle(model);
        }
        // Can be found only now, after Projects was expanded and its listing settled.
        if (VFSBrowseItem *trovarex = childNamed(projects, "trovarex")) {
            view.expand(view.filter()->mapFromSource(model.indexOf(trovarex)));
            settle(model);
        }

        // Indexing states: Mail indexed, Documents partly, the rest not.
        for (VFSBrowseItem *i : top->children())
            i->setIndexingState(0);
        // Has to follow the loop that sets the top folders to 0, which would otherwise undo these
        // states.
        mail->setIndexingState(2);
        documents->setIndexingState(1);
        if (VFSBrowseItem *reports = childNamed(documents, "Reports 2026"))
            reports->setIndexingState(2);
        // 2 is Qt::Checked. Mail is checked itself, while in Documents only one subfolder is.
        model.setData(model.indexOf(mail), 2, Qt::CheckStateRole);
        if (VFSBrowseItem *reports = childNamed(documents, "Reports 2026"))
            model.setData(model.indexOf(reports), 2, Qt::CheckStateRole);

        // Hits counted per folder.
        for (int i = 0; i < 7; ++i) {
            vfs::VFSLoc hit = mail->location();
            // The seven hits lie in Mail/Inbox, and the three of the next loop in
            // Documents/Reports 2026.
            hit.append(vfs::VFSLocElement(QByteArray(), "Inbox"));
            model.newResultReceived(hit);
        }
        for (int i = 0; i < 3; ++i) {
            vfs::VFSLoc hit = documents->location();
            hit.append(vfs::VFSLocElement(QByteArray(), "Reports 2026"));
            model.newResultReceived(hit);
        }

        // A listing that has not come back yet shows the clock.
        BrowseTask::instance()->pause();
        // With the task paused this request stays unanswered. settle would keep waiting while the
        // item is loading, so a fixed 50 ms gives the view time to repaint before the picture is
        // taken.
        model.requestChildren(pictures, 200);
        QTest::qWait(50);
        view.grab().save(out);
        BrowseTask::instance()->stopBrowsing();
        BrowseTask::instance()->resume();
    }
    BrowseTask::shutdown();
    VFSPluginRegistry::destroyInstance();
    return 0;
}
