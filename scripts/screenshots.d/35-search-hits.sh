#!/bin/bash
# A search from the real window: a folder of letters is indexed, the program starts over
# that index, a word is typed into its search bar and Enter pressed (xdotool), and the
# window is saved with the hits of the index on the file result page.
set -euo pipefail

home=$TRX_SCRATCH/search
mkdir -p "$home/run" "$home/docs" "$home/shots"
chmod 700 "$home/run"
for i in $(seq 1 12); do
    {
        echo "Harvest letter $i"
        echo
        echo "The orchard gave $((i * 7)) baskets of plums this week; batch $i of the marmalade"
        echo "was boiled, sealed and labelled for the lighthouse keeper's winter stores."
    } > "$home/docs/harvest-letter-$i.txt"
done
for i in $(seq 1 5); do
    echo "Minutes of meeting $i: the roof, the budget and the new ferry timetable." > "$home/docs/minutes-$i.txt"
done

# No update offer in the way: one was made just now.
# The index: its settings file, its folder and the working-index list under idx/state.
ASAN_OPTIONS=detect_leaks=0 timeout 120 "$TRX_BIN/trovarex-bench" index "$home/docs" "$home/idx" >/dev/null
data=$home/idx/state/data
cat >> "$data/Trovarex/user.ini" <<INI

[SIZE_POS]
width=1300
height=820
X=20
Y=20
maximized=false

[SETTINGS]
agentautostartup=false

[UPDATE]
last_manual_update=$(date +%Y-%m-%dT%H:%M:%S)
INI

HOME=$home XDG_DATA_HOME=$data XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run \
    ASAN_OPTIONS=detect_leaks=0 TROVAREX_SCREENSHOT_DIR=$home/shots TROVAREX_SCREENSHOT_DELAY=9000 \
    timeout 120 "$TRX_BIN/trovarex" &
program=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name "Kexora Home" | head -n 1)
sleep 1
xdotool windowfocus --sync "$window"
# Into the search bar (the window has the size and place of user.ini), then type.
xdotool mousemove --window "$window" 400 112 click 1
sleep 0.5
xdotool type --delay 60 "marmalade"
xdotool key Return
wait "$program"
cp "$home/shots/main-window.png" "$TRX_SHOTS/search-hits.png"
