#!/bin/bash
# The index dialogs: index selection, the update list, the clear question and the
# heavy-file parameters, in English and (the parameters) in Russian.
set -euo pipefail
home=$TRX_SCRATCH/u
mkdir -p "$home/.local/share/Trovarex" "$home/run" "$home/en" "$home/ru"
chmod 700 "$home/run"
run() {
    HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run \
        ASAN_OPTIONS=detect_leaks=0 timeout 120 "$TRX_BIN/trx-indexdialogshot" "$@"
}
run "$home/en" en
run "$home/ru" ru
for f in select-index update-indices yes-no indexing-params; do
    cp "$home/en/$f.png" "$TRX_SHOTS/$f.png"
done
cp "$home/ru/indexing-params.png" "$TRX_SHOTS/indexing-params-ru.png"
