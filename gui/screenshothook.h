#pragma once
// For the screenshot scenes and the end-to-end tests only: with the environment
// variable TROVAREX_SCREENSHOT_DIR set, the program saves its splash as "splash.png"
// and, TROVAREX_SCREENSHOT_DELAY ms (default 1500) after its main window is up, the
// window as "main-window.png" into that folder, and then quits. Without the variable
// nothing happens.

#include <QString>

class QWidget;

namespace screenshot {

// The folder, or empty when the hook is off.
QString folder();
// Saves the widget as name.png in the folder; nothing when the hook is off.
void grab(QWidget *widget, const QString &name);
// Schedules the grab of the window and the end of the program.
void grabLaterAndQuit(QWidget *window, const QString &name);

} // namespace screenshot
