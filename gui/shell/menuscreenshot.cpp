/*
 * Opens a menu after one delay, grabs the screen after a second one and quits the application. The
 * window and the menu may be deleted during either wait, so both are held by guarded pointers, and
 * each way through the timers ends in quit().
 */
#include "gui/shell/menuscreenshot.h"
#include "gui/shell/screenshothook.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace screenshot {

void grabMenuLaterAndQuit(QMainWindow *window, QMenu *menu, const QString &name)
{
    if (folder().isEmpty() || !window || !menu || scene() != name)
        return;
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TROVAREX_SCREENSHOT_DELAY", &ok);
    QPointer<QMainWindow> target(window);
    QPointer<QMenu> shown(menu);
    // An unset, non-numeric or negative delay gives 1500 ms; 0 is accepted.
    QTimer::singleShot(ok && ms >= 0 ? ms : 1500, qApp, [target, shown, name] {
        if (!target || !shown) {
            QCoreApplication::quit();
            return;
        }
        target->menuBar()->setActiveAction(shown->menuAction());
        // A popup menu is a window of its own: the screen holds both.
        QTimer::singleShot(500, qApp, [target, shown, name] {
            if (target && shown && target->screen()) {
                // The popup may reach beyond the window's frame, so the grabbed area is the
                // smallest rectangle around both.
                const QRect area = target->frameGeometry().united(shown->geometry());
                const QPixmap picture =
                    target->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
                QDir().mkpath(folder());
                picture.save(folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
            }
            QCoreApplication::quit();
        });
    });
}

} // namespace screenshot
