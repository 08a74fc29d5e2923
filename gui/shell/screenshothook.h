#pragma once
// For the screenshot scenes and the end-to-end tests only: with the environment
// variable TROVAREX_SCREENSHOT_DIR set, the program saves its splash as "splash.png"
// and, TROVAREX_SCREENSHOT_DELAY ms (default 1500) after its main window is up, the
// window as "main-window.png" (and what it shows as "main-window.txt") into that folder,
// and then quits. Without the variable
// nothing happens. With TROVAREX_SCREENSHOT_SCENE naming a dialog ("about"), the program
// opens that dialog through its menu action instead and saves it under that name.

#include <QString>

class QAction;
class QWidget;

namespace screenshot {

// The folder, or empty when the hook is off.
QString folder();
// Saves the widget as name.png in the folder; nothing when the hook is off.
void grab(QWidget *widget, const QString &name);
// The dialog scene asked for, or empty.
QString scene();
// Writes name.txt beside the picture: the number of results the search engine shows, the
// text of every visible named combo box and the rows of every visible named item view,
// one per line ("results N", "combo NAME TEXT", "view NAME ROWS").
void describe(QWidget *window, const QString &name);
// Schedules the grab of the window (with its description) and the end of the program
// (not in a dialog scene).
void grabLaterAndQuit(QWidget *window, const QString &name);
// In the scene of that name: triggers the action later, saves the modal dialog it opens
// and ends the program.
void grabDialogLaterAndQuit(QAction *opener, const QString &name);

} // namespace screenshot
