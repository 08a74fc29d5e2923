#!/bin/bash
# The web page: an info channel of "content.xml" in the data folder whose address is a page served by a
# loopback HTTP server started here (there is no internet). The program opens the last
# used page at start, here the channel, and saves the main window.
set -euo pipefail
. "$(dirname "$0")/home.bash"

home=$TRX_SCRATCH/web
site=$TRX_SCRATCH/site
content=$home/.local/share/Trovarex/content/default/en
scene_home "$home"
mkdir -p "$home/work" "$content/icons" "$site"

cat > "$site/index.html" <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Trovarex news</title>
<style>
body { font-family: sans-serif; margin: 0; color: #223; background: #f4f6fa; }
header { background: #2d5b8c; color: white; padding: 18px 32px; }
header h1 { margin: 0; font-size: 26px; }
main { padding: 8px 32px; max-width: 820px; }
article { background: white; border: 1px solid #d5dbe5; border-radius: 6px; padding: 4px 18px; margin: 14px 0; }
a { color: #2d5b8c; }
</style></head>
<body><header><h1>Trovarex news</h1>An info channel served from 127.0.0.1</header>
<main>
<article><h2>Search the mail stores too</h2>
<p>The agent now walks mail folders of the file-based stores and indexes every message with its attachments.</p>
<p><a href="second.html">Read more</a></p></article>
<article><h2>Faster indexing of large folders</h2>
<p>Indexing runs in the background at low priority and stops when the index drive runs out of space.</p></article>
</main></body></html>
HTML
sed -n '1,/<\/style>/p' "$site/index.html" > "$site/second.html"
cat >> "$site/second.html" <<'HTML'
<body><header><h1>Mail stores</h1>Read more</header>
<main><article><p>Mail folders of the file-based stores are walked like folders of the disk; every
message and its attachments are indexed and found with the files.</p>
<p><a href="index.html">Back to the news</a></p></article></main></body></html>
HTML

# The server writes its port once it listens.
python3 - "$site" "$home/port" <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$home/port" ] && break; sleep 0.1; done
port=$(cat "$home/port")

# The channel's toolbar pictures: a globe, drawn here.
python3 - "$content/icons/news.png" "$content/icons/news_over.png" <<'PY'
import math, struct, sys, zlib
def globe(path, ink, fill):
    size, ss, rows = 32, 4, []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            rgb, alpha = [0, 0, 0], 0
            for sy in range(ss):
                for sx in range(ss):
                    px = (x + (sx + 0.5) / ss - 16) / 13.0
                    py = (y + (sy + 0.5) / ss - 16) / 13.0
                    r, line = math.hypot(px, py), 0.11
                    hit = abs(r - 1) < line
                    if r < 1:
                        w = math.sqrt(max(0.0, 1 - py * py)) * 0.55
                        hit |= abs(py) < line / 1.3 or abs(abs(py) - 0.5) < line / 1.3
                        hit |= abs(px) < line / 1.3 or abs(abs(px) - w) < line / 1.3
                    colour = ink if hit else fill if r < 1 else None
                    if colour:
                        rgb = [a + b for a, b in zip(rgb, colour)]
                        alpha += 1
            row += bytes([round(v / alpha) if alpha else 0 for v in rgb] + [round(255 * alpha / (ss * ss))])
        rows.append(b"\0" + bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
globe(sys.argv[1], (0x2d, 0x5b, 0x8c), (0xdd, 0xec, 0xfa))
globe(sys.argv[2], (0x1f, 0x6f, 0xc0), (0xf2, 0xf8, 0xff))
PY
# The channel list and its pictures in the data folder, for the default skin in English.
cat > "$content/images.ini" <<INI
[IMAGES]
toolbar/news=$content/icons/news.png
toolbar/mouseover/news=$content/icons/news_over.png
INI
cat > "$content/content.xml" <<XML
<CONTENT><TOOLBAR>
<ITEM id="news" name="News" icon="news" url="http://127.0.0.1:$port/index.html"
      searchurl="http://127.0.0.1:$port/search" searchparam="q"><SEARCHURLPARAM name="q"/></ITEM>
</TOOLBAR></CONTENT>
XML
scene_user_ini "$home" 1200 800 '[PAGES]
lastpage=2'
# Chromium's sandbox does not start as root, where these scenes run.
(cd "$home/work" && shoot_trovarex "$home" 4000 QTWEBENGINE_DISABLE_SANDBOX=1)
cp "$home/shots/main-window.png" "$TRX_SHOTS/web-page.png"

# The web bar with the second page shown after the first (back enabled). The program
# keeps the bar hidden; the gallery brings it into view.
(cd "$home/work" && in_home "$home" env QTWEBENGINE_DISABLE_SANDBOX=1 \
    timeout 120 "$TRX_BIN/trx-webgallery" --out "$TRX_SHOTS/web-bar.png" \
    "http://127.0.0.1:$port/index.html" "http://127.0.0.1:$port/second.html")
