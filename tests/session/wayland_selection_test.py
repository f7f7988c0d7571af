#!/usr/bin/env python3
"""The Wayland capture end to end, inside tests/harness/wayland-session (headless sway).

A resident ostrel is asked with `ostrel --translate-selection` to translate what is selected:
text wl-copy put in the primary selection, and text selected by keys in a native Wayland
editor window and in an X editor window of XWayland. The fake service must get that text,
the pop-up must show its scripted answer (its title names the answer's language) floating in
front, with the keyboard focus so that Esc closes it, and the regular clipboard must be what it was. The
pop-up is checked as a native Wayland window and as an X window of XWayland. An image-only
selection sends nothing and opens the empty window; 64 MB selections, in lines or in one
line, arrive cut to their start, without a hang.

  wayland_selection_test.py OSTREL_BINARY FAKE_SERVICE GTK_EDITOR QT_EDITOR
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

OSTREL, FAKE, GTK_EDITOR, QT_EDITOR = sys.argv[1:5]
MAX_TEXT = 5000  # characters the window takes
ANSWER = json.dumps([[["Hallo Welt", "Hello world"]], None, "de"])
TITLE = "\u041f\u0435\u0440\u0435\u0432\u043e\u0434 \u0441 "  # "Translate from " (Russian)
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


def missing(what):
    """A tool of the test desktop is missing: skipped (77), failed under CI."""
    print("missing: " + what + " (scripts/setup --test installs it)", file=sys.stderr)
    sys.exit(1 if os.environ.get("CI") else 77)


if not os.environ.get("OSTREL_XWAYLAND_DISPLAY"):
    missing("xhost, to reach XWayland")
if subprocess.run([GTK_EDITOR, "--check"], capture_output=True, timeout=30).returncode != 0:
    missing("GTK 3 for Python (python3-gi, gir1.2-gtk-3.0)")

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
    script = {"path": "/translate_a/single",
              "responses": [{"status": 200, "content_type": "application/json", "body": ANSWER}]}
    urllib.request.urlopen(urllib.request.Request(base + "/__fake/script",
                                                  data=json.dumps(script).encode("utf-8"),
                                                  method="POST"))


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


def windows(pid):
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True,
                                     timeout=5).stdout)
    found, stack = [], [(tree, False)]
    while stack:
        node, floating = stack.pop()
        if node.get("pid") == pid and node.get("visible"):
            found.append(dict(node, floating=floating))
        stack += [(n, False) for n in node.get("nodes", [])]
        stack += [(n, True) for n in node.get("floating_nodes", [])]
    return found


def start_resident(env):
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "ostrel", "TOstrelMainForm")
    p = start([OSTREL], env=env)
    wait_until(lambda: os.path.exists(socket) or p.poll() is not None, 20, "resident start")
    if p.poll() is not None:
        check(False, "the resident program ended")
        finish()
    return p


def stop_resident(p):
    p.terminate()
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        check(False, "the resident program did not end on SIGTERM")
        p.kill()
        p.wait()


def finish():
    for p in reversed(procs):
        stop(p)
    print("failures: %d" % len(failures))
    sys.exit(1 if failures else 0)


def press_escape():
    subprocess.run(["wtype", "-k", "Escape"], check=True, timeout=5)


def translate_and_show(resident, text, what):
    """--translate-selection sends `text`, the pop-up shows the answer with the focus, Esc
    closes it, and the clipboard is untouched throughout."""
    reset()
    translate_selection()
    wait_until(lambda: text in sent_texts(), 15, what + ": the selection reaches the service")
    shown = wait_until(lambda: [w for w in windows(resident.pid)
                                if w["name"].startswith(TITLE) and w["focused"]],
                       15, what + ": the pop-up shows the translation with the focus")
    # In front of the user's windows, not in a tile beside them.
    check(not shown or shown[0]["floating"], what + ": the pop-up was tiled, not floating")
    if shown:
        press_escape()
        wait_until(lambda: not windows(resident.pid), 10, what + ": Esc closes the pop-up")
    check(clipboard() == b"the user's clipboard", what + ": the clipboard changed: %r"
          % clipboard())
    print(what + ": done")


keep = start(["wl-copy", "--foreground"], stdin=subprocess.PIPE)
keep.stdin.write(b"the user's clipboard")
keep.stdin.close()
wait_until(lambda: clipboard() == b"the user's clipboard", 10, "clipboard set")

xdisplay = os.environ["OSTREL_XWAYLAND_DISPLAY"]
resident = start_resident(os.environ)

# Text: sent as it is, shown, the clipboard untouched.
selected = "Hello from a Wayland selection, \u00e9t\u00e9"
p = set_primary(selected.encode("utf-8"))
translate_and_show(resident, selected, "wl-copy text")
stop(p)

# Editors with their text selected by keys: a native Wayland window (Qt) hands its selection
# to the compositor itself, an X window (GTK) through XWayland.
editors = [("native Wayland editor", [QT_EDITOR], {"QT_QPA_PLATFORM": "wayland"}),
           ("XWayland editor", [GTK_EDITOR], {"GDK_BACKEND": "x11", "DISPLAY": xdisplay})]
for what, command, env in editors:
    typed = "Hello from the " + what
    editor = start(command + [what, typed], stdout=subprocess.PIPE, env=dict(os.environ, **env))
    check(editor.stdout.readline().strip() == b"ready", what + " did not start")
    wait_until(lambda: [w for w in windows(editor.pid) if w["focused"]], 10, what + " focused")
    subprocess.run(["wtype", "-M", "ctrl", "a", "-m", "ctrl"], check=True, timeout=5)
    wait_until(lambda: subprocess.run(["wl-paste", "--primary", "--no-newline"],
                                      capture_output=True, timeout=5).stdout == typed.encode(),
               10, what + ": the selection made by keys")
    translate_and_show(resident, typed, what)
    stop(editor)

# Image only: nothing sent, the empty window opens.
reset()
p = set_primary(b"\x89PNG\r\n\x1a\n" + bytes(64), "image/png")
translate_selection()
wait_until(lambda: windows(resident.pid), 15, "the empty window shows")
check(requests() == [], "an image-only selection sent %d requests" % len(requests()))
press_escape()
wait_until(lambda: not windows(resident.pid), 10, "Esc closes the empty window")
stop(p)

# 64 MB: cut to the window's bound at the selection's start, and the program still answers.
# One line with nowhere to wrap used to keep the window's layout busy for minutes.
line = ("0123456789abcdef" * 4).encode("ascii")
for name, big in [("lines", (line + b"\n") * (1024 * 1024)), ("one line", line * (1024 * 1024))]:
    reset()
    p = set_primary(big)
    started = time.monotonic()
    translate_selection()
    texts = wait_until(sent_texts, 20, "64 MB in %s: the selection reaches the service" % name)
    if texts:
        check(0 < len(texts[0]) <= MAX_TEXT, "64 MB in %s: sent %d bytes" % (name, len(texts[0])))
        check(big.decode("ascii").startswith(texts[0]),
              "64 MB in %s: the sent text is not the selection's start" % name)
    print("64 MB in %s: request after %.1f s" % (name, time.monotonic() - started))
    check(clipboard() == b"the user's clipboard", "the clipboard changed after 64 MB in " + name)
    stop(p)
stop_resident(resident)

# The pop-up as an X window of XWayland (Qt's xcb plugin), the capture still Wayland's.
resident = start_resident(dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=xdisplay))
p = set_primary(selected.encode("utf-8"))
translate_and_show(resident, selected, "pop-up under XWayland")
stop(p)
stop_resident(resident)

finish()
