#!/bin/bash
# The agent in a system tray (Debian's trayer) after its start-up update of one index:
# the icon, the tray menu opened by a right click, and the indexing-progress window
# opened by a left click. Writes agent-tray.png, agent-tray-menu.png and
# agent-progress.png.
set -euo pipefail
export HOME=$TRX_SCRATCH/home
export XDG_RUNTIME_DIR=$TRX_SCRATCH/run
export QT_QPA_PLATFORM=xcb
# A sanitizer build reports Qt's own leaks at exit; they do not matter here.
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# One working index over the documents, made (still empty) by trovarex-bench in its own
# state folder, which the agent then uses as its data folder; the agent's start-up
# update indexes what comes after.
index=$HOME/Indexes/documents
"$TRX_BIN/trovarex-bench" index "$HOME/Documents" "$index" >/dev/null
mkdir -p "$HOME/Documents/letters"
cp "$TRX_FIXTURES/pdf/lo_pages.pdf" "$HOME/Documents/harvest.pdf"
cp "$TRX_FIXTURES/rtf/lo_cyr.rtf" "$HOME/Documents/letters/letter.rtf"
for i in $(seq 1 40); do
    printf 'Note %d about the garden, the orchard and the harvest.\n' "$i" > "$HOME/Documents/letters/note$i.txt"
done
export XDG_DATA_HOME=$index/state/data XDG_CONFIG_HOME=$index/state/config XDG_CACHE_HOME=$index/state/cache

trayer --edge top --align right --widthtype pixel --width 120 --height 40 --heighttype pixel \
    --SetDockType true --transparent false --tint 0xd8d8d8 --distance 0 &
tray=$!
agent=
listener=
cleanup() {
    [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
    [ -n "$agent" ] && kill "$agent" 2>/dev/null || true
    kill "$tray" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

# The search program's side listens from before the start, so the end of the update is seen.
"$TRX_BIN/trovarex-pipe" --listen wait-agent 60000 wait-state 9 120000 >/dev/null &
listener=$!
"$TRX_BIN/trovarexagent" &
agent=$!
wait "$listener" || true
listener=
sleep 2

read -r width _ < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }') || true
width=${width:-1600}
import -window root -crop 240x80+$((width - 240))+0 +repage "$TRX_SHOTS/agent-tray.png"

# Right click on the icon (trayer keeps it at its right end) opens the menu.
xdotool mousemove $((width - 20)) 20 click 3
sleep 1
import -window root -crop 460x240+$((width - 460))+0 +repage "$TRX_SHOTS/agent-tray-menu.png"
xdotool key Escape
sleep 0.5

# A left click shows the progress window.
xdotool mousemove $((width - 20)) 20 click 1
sleep 2
win=$(xdotool search --name "^Indexing progress$" | head -1)
import -window "$win" "$TRX_SHOTS/agent-progress.png"

"$TRX_BIN/trovarex-pipe" finish >/dev/null || true
wait "$agent" || true
agent=
