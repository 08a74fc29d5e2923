#!/bin/bash
# The index wizard: each of its four pages for a new index (a folder ticked, a share
# alias added), the "Add network location" form and the file-type dialog.
set -euo pipefail
home=$TRX_SCRATCH/wizard
mkdir -p "$home/.local/share/Trovarex" "$home/run" "$home/Documents/Projects" "$home/Documents/Letters" \
    "$home/Music" "$home/Desktop"
chmod 700 "$home/run"
cp -r "$TRX_FIXTURES/rtf" "$home/Documents/Projects/notes"
cd "$home"
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run \
    ASAN_OPTIONS=detect_leaks=0 timeout 120 "$TRX_BIN/trx-wizardshot" "$TRX_SHOTS" Documents
