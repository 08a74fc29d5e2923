#!/bin/bash
# The home panel after the user picked the "contrast" skin: the choice is stored as
# "SKINS/currentskin" and the panel takes that skin, at 1400x900.
set -euo pipefail

home=$TRX_SCRATCH/contrast
mkdir -p "$home/.local/share/Trovarex" "$home/run" "$home/shots"
chmod 700 "$home/run"
cat > "$home/.local/share/Trovarex/user.ini" <<INI
[SIZE_POS]
width=1400
height=900
X=20
Y=20
maximized=false

[SKINS]
currentskin=contrast

[SETTINGS]
agentautostartup=false
INI
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config \
    XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0 \
    TROVAREX_SCREENSHOT_DIR=$home/shots TROVAREX_SCREENSHOT_DELAY=2000 \
    timeout 120 "$TRX_BIN/trovarex"
cp "$home/shots/main-window.png" "$TRX_SHOTS/home-panel-contrast-1400x900.png"
