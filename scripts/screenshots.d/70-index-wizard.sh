#!/bin/bash
# The index wizard: each of its four pages for a new index (a folder ticked, a share
# alias added), the "Add network location" form and the file-type dialog.
set -euo pipefail
. "$(dirname "$0")/home.bash"
home=$TRX_SCRATCH/wizard
scene_home "$home"
mkdir -p "$home/Documents/Projects" "$home/Documents/Letters" "$home/Music" "$home/Desktop"
cp -r "$TRX_FIXTURES/rtf" "$home/Documents/Projects/notes"
cd "$home"
in_home "$home" timeout 120 "$TRX_BIN/trx-wizardshot" "$TRX_SHOTS" Documents
