/*
 * Turns a foreground indexing state into what the tray shows. A pure function first maps the state
 * to a view of texts, action changes and message, and the presenter then carries that view out on
 * the icon, menu and movie. The movie drives the icon: each new frame is copied into it and
 * announced by a signal. The actions start without texts, so both retranslate() and apply() must
 * run before the menu is readable, and both again after a language change.
 */
#include "agent/traypresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMovie>

namespace {

// Qt looks texts up by context, so this one must match the context in the translation files; a
// text not found there comes back untranslated.
QString trayText(const char *text)
{
    return QCoreApplication::translate("QKXApplication", text);
}

} // namespace

QString trayAnimationFile(IndexState state)
{
    switch (state) {
    case IndexState::Active:
    case IndexState::Indexing:
    case IndexState::Resumed:
    case IndexState::Packing:
        return QStringLiteral(":/Resources/working.mng");
    case IndexState::Paused:
        return QStringLiteral(":/Resources/pause.mng");
    case IndexState::WaitingCompletion:
        return QStringLiteral(":/Resources/wait_response.mng");
    default:
        return QStringLiteral(":/Resources/actual.png");
    }
}

// Touches no widget, so the mapping can be checked without a tray. Pause and stop stay at Keep
// unless a case sets them.
TrayStateView trayStateView(IndexState state, const QString &stateText)
{
    TrayStateView v;
    v.animation = trayAnimationFile(state);
    v.pauseText = state == IndexState::Paused ? trayText("Continue indexing") : trayText("Pause indexing");
    v.stopText = isRunState(state) ? trayText("Stop indexing") : trayText("Update indexing");
    switch (state) {
    case IndexState::Disabled:
        // The action changes stay at Keep, since apply() stops after switching the whole menu off.
        v.menuEnabled = false;
        break;
    case IndexState::None:
        v.pause = TrayStateView::Disable;
        v.stop = TrayStateView::Enable;
        break;
    case IndexState::Active:
    case IndexState::Resumed:
    case IndexState::Paused:
        v.pause = TrayStateView::Enable;
        v.stop = TrayStateView::Enable;
        break;
    case IndexState::Indexing:
        v.pause = TrayStateView::Enable;
        v.stop = TrayStateView::Enable;
        v.message = trayText("Now indexing");
        break;
    case IndexState::Stopped:
    case IndexState::Aborted:
    case IndexState::Completed:
    case IndexState::Failed:
        v.pause = TrayStateView::Disable;
        v.stop = TrayStateView::Enable;
        // The caller's text comes before the standard one: Failed with "Disk full" shows "Disk
        // full", with an empty text "Indexing failed".
        if (!stateText.isEmpty())
            v.message = stateText;
        else if (state == IndexState::Completed)
            v.message = trayText("Indexing completed");
        else if (state == IndexState::Failed)
            v.message = trayText("Indexing failed");
        else if (state == IndexState::Aborted)
            v.message = trayText("Indexing aborted");
        else
            v.message = trayText("Indexing stopped");
        break;
    case IndexState::WaitingCompletion:
        v.pause = TrayStateView::Disable;
        v.stop = TrayStateView::Disable;
        break;
    default: // 1, 7, 11 to 14: the actions stay as they are
        break;
    }
    return v;
}

// The icon and the movie are children of this object. The menu has no parent, because a QMenu
// accepts only a widget as one, so the destructor deletes it. The order of the addAction calls is
// the order in the menu.
TrayPresenter::TrayPresenter(QObject *parent)
    : QObject(parent), m_menu(new QMenu), m_icon(new QSystemTrayIcon(this)), m_movie(new QMovie(this))
{
    m_movie->setFileName(QStringLiteral(":/Resources/actual.png"));
    m_animation = m_movie->fileName();
    connect(m_movie, &QMovie::frameChanged, this, &TrayPresenter::frameChanged);

    m_actStartUp = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_actShowMainWindow = m_menu->addAction(QString());
    m_actShowProgress = m_menu->addAction(QString());
    m_actPauseIndexing = m_menu->addAction(QString());
    m_actStopIndexing = m_menu->addAction(QString());
    m_actExitProgram = m_menu->addAction(QString());
    m_actStartUp->setCheckable(true);
    QFont bold = m_actShowProgress->font();
    bold.setWeight(75);
    m_actShowProgress->setFont(bold);
    m_icon->setContextMenu(m_menu);
}

// The icon refers to the menu, so it goes first instead of waiting for QObject to delete the
// children. Clearing m_icon lets frameChanged ignore a frame that still arrives.
TrayPresenter::~TrayPresenter()
{
    m_movie->stop();
    delete m_icon;
    m_icon = nullptr;
    delete m_menu;
}

void TrayPresenter::show()
{
    m_movie->start();
    // The first frame is there once the movie runs; a tray without an icon shows nothing.
    if (m_icon->icon().isNull())
        m_icon->setIcon(QIcon(m_movie->currentPixmap()));
    m_icon->show();
}

// The pause and stop texts are missing here because they depend on the state; apply() sets them.
void TrayPresenter::retranslate()
{
    m_actStartUp->setText(trayText("Auto start up"));
    m_actShowMainWindow->setText(trayText("%1 main window").arg(QStringLiteral("Trovarex")));
    m_actShowProgress->setText(trayText("Show indexing progress"));
    m_actExitProgram->setText(trayText("Exit"));
}

void TrayPresenter::setTrayAnimation(IndexState state)
{
    // start() does nothing on a running movie, so it has to be stopped before the file changes.
    m_movie->stop();
    m_animation = trayAnimationFile(state);
    m_movie->setFileName(m_animation);
    m_movie->start();
}

void TrayPresenter::apply(IndexState state, const QString &stateText)
{
    const TrayStateView v = trayStateView(state, stateText);
    setTrayAnimation(state);
    m_actPauseIndexing->setText(v.pauseText);
    m_actStopIndexing->setText(v.stopText);
    // The animation and the two texts above are already updated; the actions, tooltip and balloon
    // keep their last values until a later state enables the menu again.
    if (!v.menuEnabled) {
        m_menu->setEnabled(false);
        return;
    }
    if (!m_menu->isEnabled())
        m_menu->setEnabled(true);
    if (v.pause != TrayStateView::Keep)
        m_actPauseIndexing->setEnabled(v.pause == TrayStateView::Enable);
    if (v.stop != TrayStateView::Keep)
        m_actStopIndexing->setEnabled(v.stop == TrayStateView::Enable);
    // Without a message the previous tooltip stays: going from Indexing to Paused still shows "Now
    // indexing".
    if (!v.message.isEmpty()) {
        m_tooltip = v.message;
        m_balloonTitle = trayText("Progress information");
        m_balloonText = v.message;
        // Counted and recorded before the visibility test, so the values are right even where no
        // balloon can appear. Applying Indexing twice counts two.
        ++m_balloons;
        m_icon->setToolTip(m_tooltip);
        if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
            m_icon->showMessage(m_balloonTitle, m_balloonText, QSystemTrayIcon::Information, kBalloonMs);
    }
}

bool TrayPresenter::menuEnabled() const
{
    return m_menu->isEnabled();
}

// The frame number is not needed, as the movie already holds the current picture.
void TrayPresenter::frameChanged(int)
{
    if (!m_icon)
        return;
    m_icon->setIcon(QIcon(m_movie->currentPixmap()));
    emit iconChanged();
}
