#!/usr/bin/python3
"""The office corpus of make bench: what a desktop user's own folders hold.

Made once from the text corpus (build/bench/corpus) by LibreOffice, headless: documents
of 5 to 40 pages, a third each PDF, DOCX and ODT, plus spreadsheets (XLSX) and
presentations (PPTX), and an mbox of messages (Python's mailbox and email), some with one
of the documents attached. The text every item was made from is kept beside it
(sources.json), so the hits of a word can be counted against what the items hold.

    office_corpus.py make CORPUS OUT      makes OUT unless it is there and complete; the
                                          items are in OUT/items, their texts beside
    office_corpus.py expected OUT WORD... prints "word count" lines: the files holding it
                                          (the mbox is one file)

The sizes follow OFFICE_DOCS (600 documents), OFFICE_SHEETS (100), OFFICE_SLIDES (50),
OFFICE_MESSAGES (2000) and OFFICE_ATTACHMENTS (200). Standard library only.
"""

import email.message
import email.utils
import json
import mailbox
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

DOCS = int(os.environ.get("OFFICE_DOCS", "600"))
SHEETS = int(os.environ.get("OFFICE_SHEETS", "100"))
SLIDES = int(os.environ.get("OFFICE_SLIDES", "50"))
MESSAGES = int(os.environ.get("OFFICE_MESSAGES", "2000"))
ATTACHMENTS = int(os.environ.get("OFFICE_ATTACHMENTS", "200"))
PAGE_CHARS = 2500  # about one page of plain text in the default page style
BATCH = 50  # files per LibreOffice start
STAMP = "complete.json"  # written last: a folder without it is made again


def log(text):
    print(text, flush=True)


class Texts:
    """The corpus's text files one after another, wrapping round, cut into pieces."""

    def __init__(self, corpus):
        self.paths = []
        for folder, dirs, names in os.walk(corpus):
            dirs.sort()
            for name in sorted(names):
                self.paths.append(os.path.join(folder, name))
        if not self.paths:
            raise SystemExit("the text corpus %s is empty (make bench makes it first)" % corpus)
        self.next = 0

    def take(self, chars):
        out = []
        size = 0
        while size < chars:
            with open(self.paths[self.next % len(self.paths)], "rb") as f:
                text = f.read().decode("utf-8", errors="replace")
            self.next += 1
            # No control characters but line ends: the filters would drop them anyway.
            text = re.sub(r"[\x00-\x08\x0b-\x1f\x7f\ufffd]", " ", text)
            out.append(text[: chars - size])
            size += len(out[-1])
        return "\n".join(out)


def soffice(profile, target, files, outdir, infilter=None):
    """Converts files in batches into outdir with LibreOffice."""
    for i in range(0, len(files), BATCH):
        cmd = ["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + profile]
        if infilter:
            cmd.append("--infilter=" + infilter)
        cmd += ["--convert-to", target, "--outdir", outdir] + files[i:i + BATCH]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def flat_presentation(text, slides_of=12):
    """A flat OpenDocument presentation: a slide per dozen lines of the text."""
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    pages = []
    for n in range(0, max(len(lines), 1), slides_of):
        chunk = lines[n:n + slides_of]
        paras = "".join("<text:p>%s</text:p>" % escape(l) for l in chunk)
        pages.append(
            '<draw:page draw:name="p%d" draw:master-page-name="Default">'
            '<draw:frame svg:x="1cm" svg:y="1cm" svg:width="26cm" svg:height="17cm">'
            "<draw:text-box>%s</draw:text-box></draw:frame></draw:page>" % (n // slides_of + 1, paras))
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">'
            '<office:master-styles><style:master-page style:name="Default"/></office:master-styles>'
            "<office:body><office:presentation>%s</office:presentation></office:body></office:document>"
            % "".join(pages))


def sheet_csv(text, columns=8):
    """Rows of words: a line of the text is a row, its words the cells."""
    rows = []
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        cells = [" ".join(words[i::columns]) for i in range(min(columns, len(words)))]
        rows.append(",".join('"%s"' % c.replace('"', '""') for c in cells))
    return "\n".join(rows) + "\n"


def make(corpus, out):
    if os.path.exists(os.path.join(out, STAMP)):
        with open(os.path.join(out, STAMP)) as f:
            made = json.load(f)
        if made == sizes():
            log("  the office corpus is there: %s" % out)
            return
    if shutil.which("soffice") is None:
        raise SystemExit("soffice is not installed (Debian's libreoffice-writer-nogui, -calc-nogui, -impress-nogui)")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    top = out
    out = os.path.join(top, "items")
    os.makedirs(out)
    rng = random.Random(20261218)
    texts = Texts(corpus)
    sources = {}  # the item's path below out -> the text it was made from
    work = tempfile.mkdtemp(prefix="office-src-", dir=os.path.dirname(top))
    profile = os.path.join(work, "profile")
    try:
        def write_source(folder, name, text):
            """The file LibreOffice converts, in the work folder."""
            src = os.path.join(work, folder, name)
            os.makedirs(os.path.dirname(src), exist_ok=True)
            with open(src, "w", encoding="utf-8") as f:
                f.write(text)
            return src

        # Documents: a third each PDF, DOCX and ODT, 5 to 40 pages.
        kinds = [("pdf", "pdf"), ("docx", "docx:MS Word 2007 XML"), ("odt", "odt")]
        by_kind = {kind: [] for kind, _ in kinds}
        for i in range(DOCS):
            kind = kinds[i % 3][0]
            text = texts.take(rng.randint(5, 40) * PAGE_CHARS)
            by_kind[kind].append(write_source(kind, "doc%04d.txt" % i, text))
            sources["documents/%s/doc%04d.%s" % (kind, i, kind)] = text
        for kind, target in kinds:
            log("  %d %s documents" % (len(by_kind[kind]), kind.upper()))
            dest = os.path.join(out, "documents", kind)
            os.makedirs(dest, exist_ok=True)
            soffice(profile, target, by_kind[kind], dest, "Text (encoded):UTF8")

        # Spreadsheets from comma-separated rows, presentations from flat OpenDocument files.
        others = [("sheets", "sheet", SHEETS, 1, sheet_csv, ".csv", "xlsx", "Calc MS Excel 2007 XML",
                   "CSV:44,34,76,1"),
                  ("slides", "deck", SLIDES, 4, flat_presentation, ".fodp", "pptx",
                   "Impress MS PowerPoint 2007 XML", None)]
        for folder, stem, count, shrink, render, ext, kind, filter_name, infilter in others:
            made = []
            for i in range(count):
                text = texts.take(rng.randint(5, 40) * PAGE_CHARS // shrink)
                made.append(write_source(kind, "%s%04d%s" % (stem, i, ext), render(text)))
                sources["%s/%s%04d.%s" % (folder, stem, i, kind)] = text
            log("  %d %s files" % (len(made), kind.upper()))
            os.makedirs(os.path.join(out, folder))
            soffice(profile, "%s:%s" % (kind, filter_name), made, os.path.join(out, folder), infilter)

        for item in sources:
            if not os.path.isfile(os.path.join(out, item)):
                raise SystemExit("LibreOffice did not make %s" % item)

        # The mail: short bodies; every tenth message carries one of the documents.
        log("  an mbox of %d messages, %d with an attachment" % (MESSAGES, ATTACHMENTS))
        os.makedirs(os.path.join(out, "mail"))
        box = mailbox.mbox(os.path.join(out, "mail", "Inbox"), create=True)
        documents = sorted(k for k in sources if k.startswith("documents/"))
        step = max(1, MESSAGES // max(ATTACHMENTS, 1))
        attached = 0
        for i in range(MESSAGES):
            body = texts.take(rng.randint(300, 3000))
            msg = email.message.EmailMessage()
            msg["From"] = "Sender %d <sender%d@example.org>" % (i % 37, i % 37)
            msg["To"] = "reader@example.org"
            msg["Subject"] = "Message %d" % i
            msg["Date"] = email.utils.formatdate(1600000000 + i * 3600)
            msg["Message-ID"] = "<bench%d@example.org>" % i
            msg.set_content(body)
            sources["mail/Inbox#%d" % i] = body
            if attached < ATTACHMENTS and i % step == step - 1:
                doc = documents[(attached * 7) % len(documents)]
                with open(os.path.join(out, doc), "rb") as f:
                    data = f.read()
                kind = doc.rsplit(".", 1)[1]
                mime = {"pdf": ("application", "pdf"),
                        "docx": ("application", "vnd.openxmlformats-officedocument.wordprocessingml.document"),
                        "odt": ("application", "vnd.oasis.opendocument.text")}[kind]
                msg.add_attachment(data, maintype=mime[0], subtype=mime[1], filename=os.path.basename(doc))
                sources["mail/Inbox#%d/%s" % (i, os.path.basename(doc))] = sources[doc]
                attached += 1
            box.add(msg)
        box.flush()
        box.close()
        with open(os.path.join(top, "sources.json"), "w", encoding="utf-8") as f:
            json.dump(sources, f)
        with open(os.path.join(top, STAMP), "w") as f:
            json.dump(sizes(), f)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sizes():
    return {"docs": DOCS, "sheets": SHEETS, "slides": SLIDES, "messages": MESSAGES, "attachments": ATTACHMENTS}


def expected(out, words):
    """{word: the files whose text holds it as a whole word, any case}."""
    with open(os.path.join(out, "sources.json"), encoding="utf-8") as f:
        sources = json.load(f)
    counts = {}
    for word in words:
        pattern = re.compile(r"(?<!\w)%s(?!\w)" % re.escape(word), re.I)
        counts[word] = len({item.split("#", 1)[0] for item, text in sources.items() if pattern.search(text)})
    return counts


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "make":
        make(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "expected":
        for word, n in expected(sys.argv[2], sys.argv[3:]).items():
            print(word, n)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
