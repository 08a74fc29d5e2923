#!/bin/bash
# The index dialogs: index selection, the update list, the clear question and the
# heavy-file parameters, in English and (the parameters) in Russian.
set -euo pipefail
. "$(dirname "$0")/home.bash"
home=$TRX_SCRATCH/u
scene_home "$home"
mkdir -p "$home/en" "$home/ru"
run() {
    in_home "$home" timeout 120 "$TRX_BIN/trx-indexdialogshot" "$@"
}
run "$home/en" en
run "$home/ru" ru
for f in select-index update-indices yes-no indexing-params; do
    cp "$home/en/$f.png" "$TRX_SHOTS/$f.png"
done
cp "$home/ru/indexing-params.png" "$TRX_SHOTS/indexing-params-ru.png"
