#!/bin/bash
# The agent in a system tray (Debian's trayer): its idle icon, and the
# tray menu opened by a right click. Writes agent-tray.png and agent-tray-menu.png.
set -euo pipefail
export HOME=$TRX_SCRATCH/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_RUNTIME_DIR=$TRX_SCRATCH/run
export QT_QPA_PLATFORM=xcb
# A sanitizer build reports Qt's own leaks at exit; they do not matter here.
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

trayer --edge top --align right --widthtype pixel --width 120 --height 40 --heighttype pixel \
    --SetDockType true --transparent false --tint 0xd8d8d8 --distance 0 &
tray=$!
agent=
cleanup() {
    [ -n "$agent" ] && kill "$agent" 2>/dev/null || true
    kill "$tray" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

"$TRX_BIN/trovarexagent" -no-update-index &
agent=$!
"$TRX_BIN/trovarex-pipe" wait-agent 60000 >/dev/null
sleep 2

# The tray sits in the top right corner of the screen.
read -r width _ < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }') || true
width=${width:-1600}
import -window root -crop 240x80+$((width - 240))+0 +repage "$TRX_SHOTS/agent-tray.png"

# Right click on the icon (trayer keeps it at its right end) opens the menu.
xdotool mousemove $((width - 20)) 20 click 3
sleep 1
import -window root -crop 460x240+$((width - 460))+0 +repage "$TRX_SHOTS/agent-tray-menu.png"
xdotool key Escape

"$TRX_BIN/trovarex-pipe" finish >/dev/null || true
wait "$agent" || true
agent=
