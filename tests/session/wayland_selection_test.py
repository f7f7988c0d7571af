#!/usr/bin/env python3
"""The Wayland capture end to end, inside tests/harness/wayland-session (headless sway).

A resident ostrel is asked with `ostrel --translate-selection` to translate what wl-copy put
in the primary selection; the fake service must get that text, and the regular clipboard
must be what it was. An image-only selection sends nothing and opens the empty window; a
64 MB selection arrives cut, without a hang.

  wayland_selection_test.py OSTREL_BINARY FAKE_SERVICE
"""

import base64
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

OSTREL, FAKE = sys.argv[1], sys.argv[2]
MAX_TEXT = 1024 * 1024
procs = []
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    check(False, "timed out: " + what)
    return None


def start(args, **kw):
    p = subprocess.Popen(args, **kw)
    procs.append(p)
    return p


def stop(p):
    if p.poll() is None:
        p.kill()
    p.wait()


tmp = tempfile.mkdtemp()
port_file = os.path.join(tmp, "port")
start([sys.executable, FAKE, "--port-file", port_file])
wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 10, "fake service")
base = "http://127.0.0.1:" + open(port_file).read().strip()
os.environ["OSTREL_SERVICE_URL"] = base


def requests():
    with urllib.request.urlopen(base + "/__fake/requests") as r:
        return [q for q in json.load(r) if q["path"] == "/translate_a/single"]


def sent_texts():
    texts = []
    for q in requests():
        body = base64.b64decode(q["body_b64"]).decode("utf-8", "replace")
        texts += urllib.parse.parse_qs(body).get("q", [])
    return texts


def reset():
    urllib.request.urlopen(urllib.request.Request(base + "/__fake/reset", data=b"", method="POST"))


def set_primary(data, mime=None):
    """wl-copy serving the primary selection until stopped; returns its process."""
    args = ["wl-copy", "--foreground", "--primary"] + (["--type", mime] if mime else [])
    p = start(args, stdin=subprocess.PIPE)
    p.stdin.write(data)
    p.stdin.close()
    wait_until(lambda: subprocess.run(["wl-paste", "--primary", "--list-types"],
                                      capture_output=True, timeout=5).returncode == 0,
               10, "primary selection set")
    return p


def clipboard():
    r = subprocess.run(["wl-paste", "--no-newline"], capture_output=True, timeout=5)
    return r.stdout if r.returncode == 0 else None


def translate_selection():
    r = subprocess.run([OSTREL, "--translate-selection"], capture_output=True, timeout=10)
    check(r.returncode == 0, "--translate-selection failed: %r" % r.stderr)


def ostrel_windows(pid):
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True,
                                     timeout=5).stdout)
    found, stack = [], [tree]
    while stack:
        node = stack.pop()
        if node.get("pid") == pid and node.get("visible"):
            found.append(node)
        stack += node.get("nodes", []) + node.get("floating_nodes", [])
    return found


keep = start(["wl-copy", "--foreground"], stdin=subprocess.PIPE)
keep.stdin.write(b"the user's clipboard")
keep.stdin.close()
wait_until(lambda: clipboard() == b"the user's clipboard", 10, "clipboard set")

socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ostrel", "TOstrelMainForm")
resident = start([OSTREL])
wait_until(lambda: os.path.exists(socket) or resident.poll() is not None, 20, "resident start")
if resident.poll() is not None:
    check(False, "the resident program ended")
    for p in reversed(procs):
        stop(p)
    sys.exit(1)

# Text: sent as it is, the clipboard untouched.
selected = "Hello from a Wayland selection, \u00e9t\u00e9"
p = set_primary(selected.encode("utf-8"))
translate_selection()
wait_until(lambda: selected in sent_texts(), 15, "the selection reaches the service")
check(clipboard() == b"the user's clipboard", "the clipboard changed: %r" % clipboard())
stop(p)

# Image only: nothing sent, the empty window opens.
reset()
p = set_primary(b"\x89PNG\r\n\x1a\n" + bytes(64), "image/png")
translate_selection()
wait_until(lambda: ostrel_windows(resident.pid), 15, "the empty window shows")
check(requests() == [], "an image-only selection sent %d requests" % len(requests()))
stop(p)

# 64 MB: cut to the bound, and the program still answers.
reset()
big = ("0123456789abcdef" * 4 + "\n").encode("ascii") * (1024 * 1024)  # 65 MiB in lines
p = set_primary(big)
started = time.monotonic()
translate_selection()
texts = wait_until(sent_texts, 30, "the large selection reaches the service")
if texts:
    check(0 < len(texts[0]) <= MAX_TEXT, "sent %d bytes" % len(texts[0]))
    check(big.decode("ascii").startswith(texts[0]), "the sent text is not the selection's start")
print("64 MB selection: request after %.1f s" % (time.monotonic() - started))
check(clipboard() == b"the user's clipboard", "the clipboard changed after the large selection")
stop(p)

for p in reversed(procs):
    stop(p)
print("failures: %d" % len(failures))
sys.exit(1 if failures else 0)
