/*
 * Captures the program's windows for test runs, steered by environment variables that are read
 * again on every call. One path waits, grabs a window, writes its description and quits; the other
 * triggers a menu action and grabs the modal dialog it opens. The scene variable chooses between
 * them: the window path needs it empty, the dialog path needs it equal to the given name, so at
 * most one of them runs.
 */
#include "gui/shell/screenshothook.h"

#include "gui/shell/qkxhomemainwindow.h"

#include "search/searchengine.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace screenshot {

QString folder()
{
    return QString::fromLocal8Bit(qgetenv("TROVAREX_SCREENSHOT_DIR"));
}

void grab(QWidget *widget, const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString scene()
{
    return QString::fromLocal8Bit(qgetenv("TROVAREX_SCREENSHOT_SCENE"));
}

namespace {

int delay()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TROVAREX_SCREENSHOT_DELAY", &ok);
    // A missing or non-numeric value leaves ok false and gives 1500, as does a negative one; 0 is
    // accepted and means the next pass of the event loop.
    return ok && ms >= 0 ? ms : 1500;
}

} // namespace

void grabDialogLaterAndQuit(QAction *opener, const QString &name)
{
    if (folder().isEmpty() || !opener || scene() != name)
        return;
    // The action may be deleted during the delay; QPointer then turns null, and the timer quits
    // without opening anything.
    QPointer<QAction> action(opener);
    QTimer::singleShot(delay(), qApp, [action, name] {
        // The dialog runs its own loop: the grab is queued before it starts.
        QTimer::singleShot(500, qApp, [name] {
            // Runs about 500 ms after the trigger, inside the dialog's loop. With no modal dialog
            // open the widget is null, grab() saves nothing and the program still quits.
            grab(QApplication::activeModalWidget(), name);
            QCoreApplication::quit();
        });
        if (action)
            action->trigger();
        else
            QCoreApplication::quit();
    });
}

void describe(QWidget *window, const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty() || !window)
        return;
    QFile out(dir + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QStringList lines;
    if (auto *main = qobject_cast<QKXHomeMainWindow *>(window)) {
        if (main->searchEngine())
            lines << QStringLiteral("results %1").arg(main->searchEngine()->results(true).size());
    }
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (combo->isVisible() && !combo->objectName().isEmpty())
            lines << QStringLiteral("combo %1 %2").arg(combo->objectName(), combo->currentText());
    }
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() && !view->objectName().isEmpty())
            lines << QStringLiteral("view %1 %2").arg(view->objectName()).arg(view->model()->rowCount());
    }
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void grabLaterAndQuit(QWidget *window, const QString &name)
{
    if (folder().isEmpty() || !window || !scene().isEmpty())
        return;
    // The qualified name is needed because the new variable already hides the function within its
    // own initialiser.
    const int delay = screenshot::delay();
    QPointer<QWidget> target(window);
    QTimer::singleShot(delay, qApp, [target, name] {
        if (target) {
            grab(target, name);
            describe(target, name);
        }
        QCoreApplication::quit();
    });
}

} // namespace screenshot
