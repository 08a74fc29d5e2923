#!/bin/bash
# The main window over a freshly made index, three times: the status bar while a folder
# named "R&D <draft>" is indexed (the name shown as it is), the File menu open with a
# share alias current in the folder tree ("Delete net location" enabled), and the mail
# page with its own data cloud on the data-cloud tab.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/states
docs=$home/documents
scene_home "$home"
mkdir -p "$docs/R&D <draft>" "$docs/letters"
cat > "$home/.local/share/Trovarex/user.ini" <<INI
[SIZE_POS]
central_splitter\1\width=420
central_splitter\2\width=880
central_splitter\size=2
central_splitter_expanded=true

[SETTINGS]
agentautostartup=false
INI

i=0
for text in \
    "Invoice 2231 for the cider press repair: payment for parts and labour, receipt attached, delivery to the barn." \
    "Reminder: the invoice for the winter apples is due; payment by transfer, the receipt follows by post." \
    "Your invoice for twelve crates of pears has been paid; the receipt and the delivery note are attached." \
    "Please send a corrected invoice: the beehive rental, the honey jars and the delivery to the barn are missing." \
    "Invoice for the cider barrels: payment within thirty days, delivery to the barn on Friday, receipt on request." \
    "The orchard harvest was good: apples and pears filled the barn, and the cider press ran all week." \
    "Our orchard keeps apples, cherries and plums near the river; the cider from the apples is sweet." \
    "Pruning the orchard in winter: apples need light, pears need patience, cherries need nets."; do
    printf '%s\n' "$text" > "$docs/letters/letter$i.txt"
    i=$((i + 1))
done
printf 'Draft of the research plan for the orchard.\n' > "$docs/R&D <draft>/plan.txt"

in_home "$home" timeout 180 "$TRX_BIN/trx-homeshot" "$docs" "$home/shots"
cp "$home/shots/status-bar-indexing.png" "$TRX_SHOTS/main-window-status-bar-indexing.png"
cp "$home/shots/net-location-menu.png" "$TRX_SHOTS/main-window-net-location-menu.png"
cp "$home/shots/mail-data-cloud.png" "$TRX_SHOTS/mail-data-cloud.png"
