#!/bin/bash
# The agent's question about a file that ran past its index's time limit, shown through
# the agent's test hook (nothing answers it). Writes agent-timelimit.png.
set -euo pipefail
export HOME=$TRX_SCRATCH/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_RUNTIME_DIR=$TRX_SCRATCH/run
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

TROVAREX_TEST_HOOKS=1 TROVAREX_TEST_SHOW=timelimit "$TRX_BIN/trovarexagent" -no-update-index &
agent=$!
trap 'kill "$agent" 2>/dev/null || true' EXIT
"$TRX_BIN/trovarex-pipe" wait-agent 60000 >/dev/null
# Wait for the question itself (a loaded machine may take a while), then for its paint.
win=$(timeout 60 xdotool search --sync --onlyvisible --name "^Warning$" | head -1)
sleep 2
import -window "$win" "$TRX_SHOTS/agent-timelimit.png"
"$TRX_BIN/trovarex-pipe" finish >/dev/null || true
wait "$agent" || true
