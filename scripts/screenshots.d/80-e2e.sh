#!/bin/bash
# The whole product end to end (scripts/e2e): first start, wizard, indexing, search hits,
# preview, open, a file found after it was written. Its PNGs are named e2e-NN-*.png.
set -uo pipefail
TRX_SHOTS=$TRX_SHOTS ./scripts/e2e "$TRX_BIN"
code=$?
[ "$code" -eq 77 ] && exit 0
exit "$code"
