#pragma once
// For the screenshot scenes only: with TROVAREX_SCREENSHOT_SCENE naming a menu scene
// ("index-menu"), the program opens that menu of the main window's menu bar, saves the
// screen area of the window and the open menu under the scene's name and quits.

#include <QString>

class QMainWindow;
class QMenu;

namespace screenshot {

void grabMenuLaterAndQuit(QMainWindow *window, QMenu *menu, const QString &name);

} // namespace screenshot
