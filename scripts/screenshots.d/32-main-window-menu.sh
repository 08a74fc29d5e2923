#!/bin/bash
# The main window with its "Index" menu open: "Stop indexing" disabled at start, the
# three index submenus. The program opens the menu, saves the screen area of the window
# and the menu and quits when TROVAREX_SCREENSHOT_DIR and TROVAREX_SCREENSHOT_SCENE are set.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/index-menu
scene_home "$home"
scene_user_ini "$home" 900 600
shoot_trovarex "$home" 1500 TROVAREX_SCREENSHOT_SCENE=index-menu
cp "$home/shots/index-menu.png" "$TRX_SHOTS/main-window-index-menu.png"
