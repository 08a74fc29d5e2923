#!/bin/bash
# The file result page over a real index: a folder of letters and notes is indexed,
# searched for "marmalade", and the page shows the hits with their snippets and relevance
# bars, the first hit's text in the preview pane and the folder tree with the searched
# folder checked and its hit counts. Then the same page with the advanced-search tab and
# with the query-builder tab.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/results
docs=$home/documents/orchard
scene_home "$home"
mkdir -p "$docs/letters" "$docs/notes"
cat > "$home/.local/share/Trovarex/user.ini" <<INI
[SIZE_POS]
central_splitter\1\width=470
central_splitter\2\width=930
central_splitter\size=2
central_splitter_expanded=true

[SETTINGS]
agentautostartup=false
INI

cat > "$docs/letters/harvest-letter.txt" <<TXT
Dear Ignatius,

the orchard yielded marmalade plums again this year, and the lighthouse keeper asked
for twelve jars of marmalade for the winter stores. Please send the order by Friday.
TXT
cat > "$docs/letters/thank-you.txt" <<TXT
Thank you for the basket of quinces. My grandmother turned them into a dark marmalade
that kept the whole village in good spirits through February.
TXT
cat > "$docs/notes/recipe-bitter-orange.txt" <<TXT
Bitter orange marmalade: slice twelve Seville oranges thinly, soak overnight, boil
with sugar until the set point, pour into warm jars.
TXT
cat > "$docs/notes/stock-list.txt" <<TXT
Stores for the winter: apples (four crates), pears (two crates), marmalade (thirty jars),
plum jam (eighteen jars), honey (six pots).
TXT
cat > "$docs/notes/weather.txt" <<TXT
Frost on the lower meadow, the well is frozen and the geese stay in the barn.
TXT
{
    echo "<html><head><title>Market day</title></head><body>"
    echo "<h1>Market day</h1><p>Our stall sells apple juice, plum marmalade and fresh bread.</p>"
    echo "</body></html>"
} > "$docs/market-day.html"

in_home "$home" timeout 180 "$TRX_BIN/trx-resultshot" "$docs" "marmalade" "$home/shots"
cp "$home/shots/result-page.png" "$TRX_SHOTS/result-page.png"
cp "$home/shots/advanced-search.png" "$TRX_SHOTS/advanced-search.png"
cp "$home/shots/query-builder.png" "$TRX_SHOTS/query-builder.png"
