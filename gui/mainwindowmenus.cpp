// The "&Index" menu of the main window: its entries, the three submenus that list the
// working indexes each time they are highlighted, and the entries that hand over to the
// home panel's index actions.
#include "gui/qkxhomemainwindow.h"
#include "gui/qkxhomemainwindowskinnedpart.h"

#include "core/settingsfiles.h"
#include "indexing/indexpool.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaMethod>

namespace {

// Looks the text up under the window class's name, so these free functions share its translations.
QString trWindow(const char *text)
{
    return QCoreApplication::translate("QKXHomeMainWindow", text);
}

// The home panel's index actions come with the index dialogs; until the panel has a
// slot of that name the entry does nothing.
bool invokePanel(QObject *panel, const char *name, QGenericArgument a0, QGenericArgument a1 = QGenericArgument())
{
    if (!panel)
        return false;
    // A defaulted second argument has null data, which tells a one-argument call from a
    // two-argument one.
    const int wanted = a1.data() ? 2 : 1;
    const QMetaObject *meta = panel->metaObject();
    // Starts at methodOffset(), so only methods declared by the panel's own class are considered,
    // not inherited ones. Name and argument count are compared but not types: the slot must take
    // exactly the types given in Q_ARG. The direct call finishes before this returns, which keeps
    // the callers' locals behind Q_ARG valid.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.parameterCount() == wanted)
            return method.invoke(panel, Qt::DirectConnection, a0, a1);
    }
    return false;
}

} // namespace

void QKXHomeMainWindow::buildIndexMenu()
{
    // Entries are created without text; retranslateIndexMenu() supplies it. The order of these
    // calls is the order in the menu.
    m_actionStopIndexing = m_menuIndex->addAction(QString());
    m_actionStopIndexing->setEnabled(false);
    m_actionCreateIndex = m_menuIndex->addAction(QString());
    m_menuManageIndex = m_menuIndex->addMenu(QString());
    // A submenu's own action is kept because its hovered signal is what triggers the refill.
    m_actionManageIndex = m_menuManageIndex->menuAction();
    m_actionSelectIndex = m_menuIndex->addAction(QString());
    m_actionUpdateIndex = m_menuIndex->addAction(QString());
    m_menuClearIndex = m_menuIndex->addMenu(QString());
    m_actionClearIndex = m_menuClearIndex->menuAction();
    m_menuIndexParams = m_menuIndex->addMenu(QString());
    m_actionIndexParams = m_menuIndexParams->menuAction();
}

void QKXHomeMainWindow::retranslateIndexMenu()
{
    // Uses the pointers set by buildIndexMenu(), which must have run. It only sets texts, so it
    // can be repeated after a language change.
    m_actionStopIndexing->setText(trWindow("&Stop indexing"));
    m_actionCreateIndex->setText(trWindow("C&reate index"));
    m_menuManageIndex->setTitle(trWindow("&Manage index"));
    m_actionSelectIndex->setText(trWindow("S&elect index"));
    m_actionUpdateIndex->setText(trWindow("&Update index"));
    m_menuClearIndex->setTitle(trWindow("&Clear index"));
    m_menuIndexParams->setTitle(trWindow("Indexing &parameters"));
}

void QKXHomeMainWindow::connectIndexActions()
{
    // Slots are found by signature at run time, so the window does not depend on the panel
    // declaring them. The menu must be built and the panel must exist by now.
    const struct
    {
        QAction *action;
        const char *slot;
    } toPanel[] = {{m_actionStopIndexing, "stopIndexing_triggered(bool)"},
                   {m_actionCreateIndex, "createIndex_triggered(bool)"},
                   {m_actionSelectIndex, "selectIndex_triggered(bool)"},
                   {m_actionUpdateIndex, "updateIndex_triggered(bool)"}};
    for (const auto &c : toPanel) {
        // Gives -1 when the panel has no such slot; the entry is then left unconnected.
        const int slot = m_homePanel->metaObject()->indexOfSlot(c.slot);
        if (slot >= 0)
            connect(c.action, QMetaMethod::fromSignal(&QAction::triggered), m_homePanel,
                    m_homePanel->metaObject()->method(slot));
    }
    // Highlighting the submenu's entry refills it, so it shows the pool as it is at that moment.
    connect(m_actionManageIndex, &QAction::hovered, this, &QKXHomeMainWindow::manageIndexHovered);
    connect(m_actionClearIndex, &QAction::hovered, this, &QKXHomeMainWindow::clearIndexHovered);
    connect(m_actionIndexParams, &QAction::hovered, this, &QKXHomeMainWindow::indexParamsHovered);
}

void QKXHomeMainWindow::fillIndexMenu(QMenu *menu, void (QKXHomeMainWindow::*chosen)(bool))
{
    // Clearing first keeps repeated highlighting from adding the same indexes again; the menu
    // deletes the entries it owns.
    menu->clear();
    IndexPool *pool = IndexPool::instance();
    const int count = pool->count();
    for (int i = 0; i < count; ++i) {
        const IndexDataCPtr index = pool->at(i);
        if (!index)
            continue;
        QAction *entry = menu->addAction(index->settingsPath());
        // The entry carries the identifier rather than the pool position, so a change of the pool
        // while the menu is open cannot redirect it to another index.
        entry->setData(cmnt::indexIdToVariant(index->id()));
        connect(entry, &QAction::triggered, this, chosen);
    }
}

void QKXHomeMainWindow::manageIndexHovered()
{
    fillIndexMenu(m_menuManageIndex, &QKXHomeMainWindow::manageIndexTriggered);
}

void QKXHomeMainWindow::clearIndexHovered()
{
    fillIndexMenu(m_menuClearIndex, &QKXHomeMainWindow::clearIndexTriggered);
}

void QKXHomeMainWindow::indexParamsHovered()
{
    fillIndexMenu(m_menuIndexParams, &QKXHomeMainWindow::indexParamsTriggered);
}

void QKXHomeMainWindow::manageIndexTriggered(bool)
{
    // sender() is set only while a signal is being delivered; called directly, the slot finds no
    // entry and returns.
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    const cmnt::IndexId id = cmnt::indexIdFromVariant(entry->data());
    invokePanel(m_homePanel, "manageIndex_triggered", Q_ARG(cmnt::IndexId, id));
}

void QKXHomeMainWindow::clearIndexTriggered(bool)
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    const cmnt::IndexId id = cmnt::indexIdFromVariant(entry->data());
    // The identifier goes to the panel without a look at the pool, as in manageIndexTriggered().
    invokePanel(m_homePanel, "clearIndex_triggered", Q_ARG(cmnt::IndexId, id));
}

void QKXHomeMainWindow::indexParamsTriggered(bool)
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    // The index may have left the pool since the submenu was filled.
    const IndexDataCPtr index = IndexPool::instance()->find(cmnt::indexIdFromVariant(entry->data()));
    if (!index)
        return;
    // This action also needs the settings path, which is why the index is looked up. Both values
    // are held in locals because Q_ARG stores only their addresses.
    const QString path = index->settingsPath();
    const cmnt::IndexId id = index->id();
    invokePanel(m_homePanel, "paramsIndex_triggered", Q_ARG(QString, path), Q_ARG(cmnt::IndexId, id));
}

void QKXHomeMainWindow::on_addNetworkAliases_triggered()
{
}
