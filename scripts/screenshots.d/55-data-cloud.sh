#!/bin/bash
# The data cloud of a real search over a freshly made index of a few letters: the query
# word on green first, the words around the hits sized by weight, one word pointed at
# (underlined, its companions tinted).
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/cloud
scene_home "$home"
mkdir -p "$home/docs"
i=0
for text in \
    "The orchard harvest was good: apples and pears filled the barn, and the cider press ran all week." \
    "Our orchard keeps apples, cherries and plums near the river; the cider from the apples is sweet." \
    "An old orchard of pears along the river meadow, with beehives and a cider cellar." \
    "Pruning the orchard in winter: apples need light, pears need patience, cherries need nets." \
    "The river flooded the lower orchard; the apples survived, the beehives were moved uphill." \
    "Cider tasting at the orchard barn: apples, pears and honey from the beehives." \
    "A report on engines and gears, nothing about fruit."; do
    printf '%s\n' "$text" > "$home/docs/letter$i.txt"
    i=$((i + 1))
done

in_home "$home" timeout 120 "$TRX_BIN/trx-cloudshot" "$home/docs" "orchard" "apples" "$TRX_SHOTS/data-cloud.png"
