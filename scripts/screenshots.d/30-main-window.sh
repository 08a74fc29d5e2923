#!/bin/bash
# The search program's splash and main window, at 1400x900 and at its first-start
# restore size of 750x450. The program saves its own pictures and quits when
# TROVAREX_SCREENSHOT_DIR is set.
set -euo pipefail

shot() {
    local width=$1 height=$2 tag=$3
    local home=$TRX_SCRATCH/$tag
    mkdir -p "$home/.local/share/Trovarex" "$home/run" "$home/shots"
    chmod 700 "$home/run"
    cat > "$home/.local/share/Trovarex/user.ini" <<INI
[SIZE_POS]
width=$width
height=$height
X=20
Y=20
maximized=false

[SETTINGS]
agentautostartup=false
INI
    HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
        XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 \
        TROVAREX_SCREENSHOT_DIR=$home/shots TROVAREX_SCREENSHOT_DELAY=2000 \
        timeout 120 "$TRX_BIN/trovarex"
    cp "$home/shots/main-window.png" "$TRX_SHOTS/main-window-${width}x${height}.png"
    cp "$home/shots/splash.png" "$TRX_SHOTS/splash.png"
}

shot 1400 900 large
shot 750 450 small
