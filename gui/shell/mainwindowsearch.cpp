// What the main window does around searches: the update offer at start, the manual update
// check, the two questions the search tasks ask, and the priority of the direct search while it
// walks folders.

#include "gui/shell/qkxhomemainwindow.h"

#include "gui/shell/directsearchpriority.h"
#include "gui/update/updateschedule.h"

#include "search/corecomponents.h"
#include "search/directsearchtask.h"
#include "search/queryrefusal.h"
#include "search/searchtask.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// Set while the wildcard box is open: a second report meanwhile shows nothing.
bool g_wildcardBoxOpen = false;

} // namespace

void QKXHomeMainWindow::connectSearchTasks()
{
    m_directSearchPriority = new DirectSearchPriority(this);
    if (!m_coreComponents)
        return;
    if (SearchTask *task = m_coreComponents->searchTask()) {
        connect(task, &SearchTask::tooManyClauses, this, &QKXHomeMainWindow::onTooManyClauses, Qt::QueuedConnection);
        connect(this, &QKXHomeMainWindow::setProceed, task, &SearchTask::setProceed, Qt::DirectConnection);
        connect(task, &SearchTask::beginWithAsterix, this, &QKXHomeMainWindow::onBeginWithAsterix,
                Qt::QueuedConnection);
    }
    if (DirectSearchTask *task = m_coreComponents->directSearchTask()) {
        m_directSearchPriority->setPace([task = QPointer<DirectSearchTask>(task)](bool slow) {
            if (task)
                task->setSlowedDown(slow);
        });
        connect(task, &DirectSearchTask::beginWithAsterix, this, &QKXHomeMainWindow::onBeginWithAsterix,
                Qt::QueuedConnection);
        connect(task, &DirectSearchTask::directSearchStarted, this, &QKXHomeMainWindow::directSearch_OnWork,
                Qt::QueuedConnection);
        connect(task, &DirectSearchTask::directSearchResumed, this, &QKXHomeMainWindow::directSearch_OnWork,
                Qt::QueuedConnection);
        connect(task, &DirectSearchTask::directSearchPaused, this, &QKXHomeMainWindow::directSearch_OnRest,
                Qt::QueuedConnection);
        connect(task, &DirectSearchTask::directSearchFinished, this, &QKXHomeMainWindow::directSearchFinished,
                Qt::QueuedConnection);
    }
}

bool QKXHomeMainWindow::update_on_start()
{
    updateschedule::runAtStart(this);
    return true;
}

void QKXHomeMainWindow::checkupdate_triggered(bool)
{
    updateschedule::runManual(this);
}

void QKXHomeMainWindow::onTooManyClauses(const QString &subQuery)
{
    // The sub-query is the user's text: it must not turn into mark-up of the box.
    const QString text =
        tr("The executing of your (sub)query: <B>%1</B> may take a long time.<br>You can return to edititing query "
           "string and add some character before <B>*</B> or attempt execute this query.<br>Do you want to procede "
           "execution?")
            .arg(subQuery.toHtmlEscaped(), 0, QLatin1Char(' '));
    QMessageBox box(QMessageBox::Question, QObject::tr("Warning!"), text, QMessageBox::Yes | QMessageBox::No, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::RichText);
    const int answer = box.exec();
    emit setProceed(answer == QMessageBox::Yes);
}

void QKXHomeMainWindow::onBeginWithAsterix()
{
    if (g_wildcardBoxOpen)
        return;
    g_wildcardBoxOpen = true;
    // Plain text: the sentence holds the "*" the user typed, nothing of it is mark-up.
    QMessageBox box(QMessageBox::Critical, tr("Error") + QLatin1Char('!'),
                    queryrefusal::describe(queryrefusal::Reason::LeadingWildcard), QMessageBox::Close, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    g_wildcardBoxOpen = false;
}

void QKXHomeMainWindow::directSearch_OnWork()
{
    m_directSearchPriority->onWork();
}

void QKXHomeMainWindow::directSearch_OnRest()
{
    m_directSearchPriority->onRest();
}

void QKXHomeMainWindow::directSearchFinished(WalkFinishStatus)
{
    m_directSearchPriority->onRest();
}
