#!/bin/bash
# The folder tree: checks, result counters, indexed, partly indexed and not indexed
# folders, and a folder whose listing is still pending.
set -euo pipefail
cd "$TRX_SCRATCH"
HOME=$TRX_SCRATCH ASAN_OPTIONS=detect_leaks=0 "$TRX_BIN/trx-browsegallery" --out "$TRX_SHOTS/location-tree.png"
