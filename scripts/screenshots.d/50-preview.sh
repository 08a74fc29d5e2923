#!/bin/bash
# The preview window of a letter with the query's hits marked on the text and on the
# scroll bar, the first hit current, and the named entities (addresses, websites, phone
# numbers) in the side panel.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/preview
scene_home "$home"
mkdir -p "$home/doc"
doc=$home/doc/harvest-letter.txt
{
    echo "Dear Ignatius,"
    echo
    echo "the orchard yielded marmalade plums again this year, and the lighthouse keeper"
    echo "asked for twelve jars of marmalade for the winter stores."
    echo
    echo "Please send the order to orders@harvest-coop.example.org or call +44 20 7946 0958."
    echo "The price list is on www.harvest-coop.example.org and the recipes are at"
    echo "https://recipes.example.net/marmalade."
    echo
    for i in $(seq 1 60); do
        echo "Week $i: picked $((i * 3)) baskets; marmalade batch $i boiled and sealed."
    done
    echo
    echo "Kind regards,"
    echo "Ann (ann.example@harvest-coop.example.org)"
} > "$doc"

in_home "$home" timeout 120 "$TRX_BIN/trx-previewshot" "$doc" "marmalade" "$TRX_SHOTS/preview.png"
