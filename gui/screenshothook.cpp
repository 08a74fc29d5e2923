/*
 * Saves widgets as PNG files when an environment variable names a folder; otherwise the grabbing
 * functions return without doing anything.
 */
#include "gui/screenshothook.h"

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

void grabLaterAndQuit(QWidget *window, const QString &name)
{
    if (folder().isEmpty() || !window)
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("TROVAREX_SCREENSHOT_DELAY", &ok);
    // A delay of 0 is accepted; a missing, non-numeric or negative value gives 1500.
    if (!ok || delay < 0)
        delay = 1500;
    // The window may be destroyed before the timer fires; the grab is then skipped, but the
    // program still quits.
    QPointer<QWidget> target(window);
    QTimer::singleShot(delay, qApp, [target, name] {
        if (target)
            grab(target, name);
        QCoreApplication::quit();
    });
}

} // namespace screenshot
