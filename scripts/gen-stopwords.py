#!/usr/bin/env python3
"""Writes gui/cloud/resources/stopwords/stopwords.txt, the data cloud's stop words.

The words are the Snowball project's stop-word lists (BSD-3-Clause) for Dutch, English,
French, German, Italian, Portuguese, Spanish and Russian, as Debian's postgresql-15
package ships them in /usr/share/postgresql/15/tsearch_data/*.stop; THIRD-PARTY.md names
the source. Format: UTF-8 with a byte-order mark, CRLF line ends, one lower-case word a
line, each word once, in the order of the languages above.

Run from the top of the repository: python3 scripts/gen-stopwords.py [tsearch_data folder]
"""
import os
import sys

LANGUAGES = ["dutch", "english", "french", "german", "italian", "portuguese", "spanish", "russian"]
SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/postgresql/15/tsearch_data"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui", "cloud", "resources", "stopwords",
                   "stopwords.txt")


def main():
    seen = set()
    words = []
    for lang in LANGUAGES:
        with open(os.path.join(SOURCE, lang + ".stop"), encoding="utf-8") as f:
            for line in f:
                parts = line.split()
                if not parts:
                    continue
                word = parts[0].lower()
                if word not in seen:
                    seen.add(word)
                    words.append(word)
    with open(OUT, "w", encoding="utf-8-sig", newline="") as f:
        for w in words:
            f.write(w + "\r\n")
    print(f"{len(words)} words written to {os.path.relpath(OUT)}")


if __name__ == "__main__":
    main()
