#!/bin/bash
# The about box, opened through the main window's Help menu. The program saves the
# dialog and quits when TROVAREX_SCREENSHOT_DIR and TROVAREX_SCREENSHOT_SCENE are set.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/about
scene_home "$home"
scene_user_ini "$home" 900 600
shoot_trovarex "$home" 1500 TROVAREX_SCREENSHOT_SCENE=about
cp "$home/shots/about.png" "$TRX_SHOTS/about.png"
