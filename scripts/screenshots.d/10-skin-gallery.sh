#!/bin/bash
# The skinned widgets in their states (normal, mouse over, pressed, checked, disabled)
# under the default skin, and under the high-contrast skin for comparison.
set -euo pipefail
cd "$TRX_SCRATCH"
"$TRX_BIN/trx-skingallery" --skin default --out "$TRX_SHOTS/skin-gallery.png"
"$TRX_BIN/trx-skingallery" --skin contrast --out "$TRX_SHOTS/skin-gallery-contrast.png"
