#!/usr/bin/python3
"""How soon a new file becomes searchable while the indexer watches its folder.

The running agent `trovarexagent` (after its start-up update of a working index over the
folder) and Recoll's real-time monitor (`recollindex -m`, after its start-up pass) watch
the same folder in turn. Each round writes one new text file with a word of its own and
then asks the index again and again (`trovarex-bench query`, `recollq`) until the word is
found; a round's latency is the time from the write to the answer that finds it. The
report gives the median of the rounds (10 unless WATCH_ROUNDS says otherwise).

    watch_latency.py [BINDIR]    BINDIR: the release programs (build/release/bin)

Needs the release build and Debian's recollcmd (make bench installs both). Standard
library only. The table also goes to build/bench/watch-results.txt.
"""

import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import time
from urllib.parse import unquote

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build", "bench", "watch")
ROUNDS = int(os.environ.get("WATCH_ROUNDS", "10"))
LIMIT = float(os.environ.get("WATCH_LIMIT_S", "120"))  # a round gives up after this
SEED_FILES = 200


def log(text):
    print(text, flush=True)


def letters(n, width=6):
    out = ""
    for _ in range(width):
        out += chr(ord("a") + n % 26)
        n //= 26
    return out


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())


def make_folder(docs):
    if os.path.isdir(docs):
        shutil.rmtree(docs)
    for i in range(SEED_FILES):
        write_file(os.path.join(docs, "d%d" % (i // 50), "seed%d.txt" % i),
                   "seedword%s and some ordinary words of a note\n" % letters(i))


def measure(name, docs, found):
    """Rounds of write-then-ask; latencies in seconds (None when a round gave up)."""
    rng = random.Random(20261217)
    out = []
    for r in range(ROUNDS):
        word = "watchprobe" + letters(rng.randrange(26 ** 6))
        path = os.path.join(docs, "new", "%s-%d.txt" % (name, r))
        start = time.monotonic()
        write_file(path, "a new note with %s in it\n" % word)
        latency = None
        while time.monotonic() - start < LIMIT:
            if found(word):
                latency = time.monotonic() - start
                break
        out.append(latency)
        log("  %s round %d: %s" % (name, r + 1, "%.2f s" % latency if latency is not None else "not found"))
        time.sleep(1.0)  # changes of one round never run into the next
    return out


# ---- trovarex

def trovarex_rounds(bindir, docs):
    bench = os.path.join(bindir, "trovarex-bench")
    agent = os.path.join(bindir, "trovarexagent")
    pipe = os.path.join(bindir, "trovarex-pipe")
    index = os.path.join(WORK, "trovarex-index")
    if os.path.isdir(index):
        shutil.rmtree(index)
    # The index of the folder, registered as the only working index of a private state
    # folder that the agent then uses as its own.
    subprocess.run([bench, "index", docs, index], check=True, stdout=subprocess.DEVNULL)
    state = os.path.join(index, "state")
    run = os.path.join(WORK, "run")
    if os.path.isdir(run):
        shutil.rmtree(run)
    os.makedirs(run, mode=0o700)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(state, "data"),
               XDG_CONFIG_HOME=os.path.join(state, "config"), XDG_CACHE_HOME=os.path.join(state, "cache"),
               XDG_RUNTIME_DIR=run, QT_QPA_PLATFORM="offscreen")

    def found(word):
        out = subprocess.run([bench, "query", index, word], capture_output=True, text=True, env=env).stdout
        for line in out.splitlines():
            if line.startswith("RESULT "):
                fields = dict(f.split("=", 1) for f in line.split()[1:])
                return int(unquote(fields.get("hits", "0"))) > 0
        return False

    # The pipe client listens as the search program from before the agent's start, so
    # the end of the agent's start-up update is seen.
    listener = subprocess.Popen([pipe, "--listen", "wait-agent", "60000", "wait-state", "9", "300000"],
                                env=env, stdout=subprocess.PIPE, text=True)
    proc = subprocess.Popen([agent], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if listener.wait(timeout=400) != 0:
            raise SystemExit("trovarexagent did not finish its start-up update")
        return measure("trovarex", docs, found)
    finally:
        subprocess.run([pipe, "finish"], env=env, stdout=subprocess.DEVNULL)
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()


# ---- recoll

RECOLL_CONF = """topdirs = {docs}
idxniceprio = 0
monioniceclass = 2
systemfilecommand = file -b --mime-type
loglevel = 2
"""


def recoll_rounds(docs):
    conf = os.path.join(WORK, "recoll-conf")
    if os.path.isdir(conf):
        shutil.rmtree(conf)
    os.makedirs(conf)
    with open(os.path.join(conf, "recoll.conf"), "w") as f:
        f.write(RECOLL_CONF.format(docs=docs))
    home = os.path.join(WORK, "recoll-home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, RECOLL_CONFDIR=conf, HOME=home)
    env.pop("DISPLAY", None)

    def found(word):
        out = subprocess.run(["recollq", "-c", conf, "-b", word], capture_output=True, text=True, env=env).stdout
        return any(line.startswith("file://") for line in out.splitlines())

    # The same start as the agent's: a full pass first, then the monitor.
    subprocess.run(["recollindex", "-c", conf, "-z"], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    proc = subprocess.Popen(["recollindex", "-c", conf, "-m", "-D", "-x"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 300
        while not found("seedword" + letters(SEED_FILES - 1)) and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(2.0)  # the monitor's watches are in place
        return measure("recoll", docs, found)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()


def summary(values):
    done = [v for v in values if v is not None]
    if not done:
        return "not found"
    text = "%.2f" % statistics.median(done)
    if len(done) < len(values):
        text += " (%d of %d found)" % (len(done), len(values))
    return text


def found_count(values):
    return "%d of %d" % (len([v for v in values if v is not None]), len(values))


def main():
    bindir = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "bin")
    for program in ("trovarexagent", "trovarex-pipe", "trovarex-bench"):
        if not os.access(os.path.join(bindir, program), os.X_OK):
            raise SystemExit("%s is not built in %s" % (program, bindir))
    if shutil.which("recollindex") is None:
        raise SystemExit("recollindex is not installed (Debian's recollcmd)")
    os.makedirs(WORK, exist_ok=True)
    docs = os.path.join(WORK, "docs")
    make_folder(docs)
    log("Watching %s: trovarexagent (%d rounds)" % (docs, ROUNDS))
    ours = trovarex_rounds(bindir, docs)
    make_folder(docs)
    log("Watching %s: recollindex -m (%d rounds)" % (docs, ROUNDS))
    theirs = recoll_rounds(docs)

    lines = [
        "Time from writing a new file into a watched, indexed folder (%d files) until a query "
        "finds it; median of %d rounds, seconds:" % (SEED_FILES, ROUNDS),
        "",
        "| %-24s | %22s | %22s |" % ("", "trovarexagent", "recollindex -m"),
        "|%s|%s|%s|" % ("-" * 26, "-" * 24, "-" * 24),
        "| %-24s | %22s | %22s |" % ("new file searchable (s)", summary(ours), summary(theirs)),
        "| %-24s | %22s | %22s |" % ("new files found", found_count(ours), found_count(theirs)),
    ]
    report = "\n".join(lines)
    with open(os.path.join(ROOT, "build", "bench", "watch-results.txt"), "w") as f:
        f.write(report + "\n")
    log("")
    log(report)
    # A file the running agent never finds is a fault of ours, not a slow round.
    missed = [str(r + 1) for r, v in enumerate(ours) if v is None]
    if missed:
        raise SystemExit("trovarexagent did not find the new file of round(s) %s within %.0f s"
                         % (", ".join(missed), LIMIT))


if __name__ == "__main__":
    main()
