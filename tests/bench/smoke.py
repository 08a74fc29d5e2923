#!/usr/bin/env python3
"""trovarex-bench on a tiny folder: indexes it, queries it and checks the output form and
the exit codes of bad arguments. No timing is checked."""

import os
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import unquote

BENCH = None


def result_line(out):
    lines = [l for l in out.splitlines() if l.startswith("RESULT ")]
    return [dict((unquote(k), unquote(v)) for k, v in (f.split("=", 1) for f in l.split()[1:])) for l in lines]


class BenchSmoke(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="trx-bench-")
        root = self.tmp.name
        self.env = dict(os.environ)
        # Never the real user's folders.
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                         ("XDG_DATA_HOME", "home/.local/share"), ("XDG_CACHE_HOME", "home/.cache"),
                         ("XDG_RUNTIME_DIR", "run"), ("TMPDIR", "tmp")):
            path = os.path.join(root, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[var] = path
        self.docs = os.path.join(root, "docs")
        os.makedirs(os.path.join(self.docs, "sub"))
        files = {
            "a.txt": "the needle lies in the hay\n",
            "sub/b.txt": "another needle, twice: needle\n",
            "sub/c.txt": "nothing to find here\n",
            "notes.html": "<html><body><p>an html needle</p></body></html>\n",
        }
        for name, text in files.items():
            with open(os.path.join(self.docs, name), "w") as f:
                f.write(text)
        self.index = os.path.join(root, "idx")

    def tearDown(self):
        self.tmp.cleanup()

    def run_bench(self, *args):
        p = subprocess.run([BENCH, *args], env=self.env, capture_output=True, text=True, timeout=100)
        return p.returncode, p.stdout, p.stderr

    def test_index_then_query(self):
        rc, out, err = self.run_bench("index", self.docs, self.index)
        self.assertEqual(rc, 0, out + err)
        for label in ("files seen:", "files indexed:", "bytes read:", "seconds:", "files/s:", "MB/s:",
                      "index size:", "peak memory:"):
            self.assertIn(label, out)
        (res,) = result_line(out)
        self.assertEqual(res["mode"], "index")
        self.assertEqual(res["status"], "completed")
        self.assertEqual(int(res["files_seen"]), 4)
        self.assertEqual(int(res["files_indexed"]), 4)
        self.assertGreater(int(res["documents"]), 4)  # the folders have their documents too
        self.assertEqual(int(res["bytes"]), sum(os.path.getsize(os.path.join(d, f))
                                                for d, _, fs in os.walk(self.docs) for f in fs))
        self.assertGreater(int(res["index_bytes"]), 0)
        self.assertGreater(int(res["peak_rss_kib"]), 0)
        for key in ("seconds", "files_per_s", "mb_per_s"):
            float(res[key])

        rc, out, err = self.run_bench("query", self.index, "needle", "absentword", "needle hay")
        self.assertEqual(rc, 0, out + err)
        needle, absent, both = result_line(out)
        self.assertEqual((needle["mode"], needle["query"], needle["status"]), ("query", "needle", "finished"))
        self.assertEqual(int(needle["hits"]), 3)
        self.assertEqual(int(needle["content_hits"]), 3)
        self.assertEqual(int(absent["hits"]), 0)
        self.assertEqual(both["query"], "needle hay")
        self.assertEqual(int(both["hits"]), 3)  # any of the words
        for r in (needle, absent, both):
            for key in ("first_ms", "page_ms", "total_ms"):
                self.assertGreaterEqual(float(r[key]), 0.0)
        self.assertIn('query "needle": 3 hits (3 in content)', out)
        # The best hits of each query with relevance and path, best first at 100.
        blocks = {}
        for line in out.splitlines():
            if line.startswith("query "):
                current = blocks.setdefault(line.split('"')[1], [])
            elif line.startswith("  "):
                relevance, path = line.split(None, 1)
                current.append((float(relevance), path))
        self.assertEqual(sorted(p for _, p in blocks["needle"]),
                         sorted(os.path.join(self.docs, f) for f in ("a.txt", "notes.html", "sub/b.txt")))
        self.assertEqual(blocks["absentword"], [])
        self.assertEqual(blocks["needle hay"][0], (100.0, os.path.join(self.docs, "a.txt")))
        for shown in blocks.values():
            self.assertEqual([r for r, _ in shown], sorted((r for r, _ in shown), reverse=True))

    def test_every_hit_counted_past_one_run(self):
        # The task hands out at most 1000 hits a run; the count goes on past them.
        many = os.path.join(self.tmp.name, "many")
        os.makedirs(many)
        for i in range(1100):
            with open(os.path.join(many, "f%04d.txt" % i), "w") as f:
                f.write("haystack %d\n" % i)
        rc, out, err = self.run_bench("index", many, self.index)
        self.assertEqual(rc, 0, out + err)
        rc, out, err = self.run_bench("query", self.index, "haystack")
        self.assertEqual(rc, 0, out + err)
        (res,) = result_line(out)
        self.assertEqual((res["status"], int(res["hits"])), ("finished", 1100))

    def test_bad_arguments(self):
        os.makedirs(os.path.join(self.tmp.name, "full"))
        with open(os.path.join(self.tmp.name, "full", "x"), "w") as f:
            f.write("x")
        cases = [
            ((), "usage:"),
            (("index", self.docs), "usage:"),
            (("query", self.docs), "usage:"),
            (("frobnicate", self.docs, self.index), "usage:"),
            (("index", os.path.join(self.tmp.name, "missing"), self.index), "is not a folder"),
            (("index", self.docs, os.path.join(self.tmp.name, "full")), "not an empty folder"),
            (("index", self.docs, os.path.join(self.docs, "sub", "idx")), "must not lie inside"),
            (("query", os.path.join(self.tmp.name, "missing"), "needle"), "is not a folder"),
            (("query", self.docs, "needle"), "is not an index"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                rc, out, err = self.run_bench(*args)
                self.assertEqual(rc, 2, out + err)
                self.assertIn(message, err)
                self.assertNotIn("RESULT", out)
        # Nothing was created inside the indexed folder.
        self.assertFalse(os.path.exists(os.path.join(self.docs, "sub", "idx")))


if __name__ == "__main__":
    BENCH = sys.argv.pop(1)
    unittest.main(verbosity=2)
