#!/bin/bash
# The search program's splash and main window, at 1400x900 and at its first-start
# restore size of 750x450. The program saves its own pictures and quits when
# TROVAREX_SCREENSHOT_DIR is set.
set -euo pipefail
. "$(dirname "$0")/home.bash"

shot() {
    local width=$1 height=$2 tag=$3
    local home=$TRX_SCRATCH/$tag
    scene_home "$home"
    scene_user_ini "$home" "$width" "$height"
    shoot_trovarex "$home" 2000
    cp "$home/shots/main-window.png" "$TRX_SHOTS/main-window-${width}x${height}.png"
    cp "$home/shots/splash.png" "$TRX_SHOTS/splash.png"
}

shot 1400 900 large
shot 750 450 small
