#!/bin/bash
# The main window with its "Index" menu open: "Stop indexing" disabled at start, the
# three index submenus. The program opens the menu, saves the screen area of the window
# and the menu and quits when TROVAREX_SCREENSHOT_DIR and TROVAREX_SCREENSHOT_SCENE are set.
set -euo pipefail

home=$TRX_SCRATCH/index-menu
mkdir -p "$home/.local/share/Trovarex" "$home/run" "$home/shots"
chmod 700 "$home/run"
cat > "$home/.local/share/Trovarex/user.ini" <<INI
[SIZE_POS]
width=900
height=600
X=20
Y=20
maximized=false

[SETTINGS]
agentautostartup=false
INI
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
    XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 \
    TROVAREX_SCREENSHOT_DIR=$home/shots TROVAREX_SCREENSHOT_DELAY=1500 \
    TROVAREX_SCREENSHOT_SCENE=index-menu \
    timeout 120 "$TRX_BIN/trovarex"
cp "$home/shots/index-menu.png" "$TRX_SHOTS/main-window-index-menu.png"
