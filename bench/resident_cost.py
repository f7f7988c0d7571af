#!/usr/bin/env python3
"""What the resident costs while it waits, side by side with a bare Qt tray program (the floor).

Run inside the test desktop, from the source folder, after a build:

  tests/harness/x-session -- bench/resident_cost.py build/test
  tests/harness/x-session -- bench/resident_cost.py build/test --settle 10 --idle 60 \
      --translations 50

For each program: start-up from exec to its tray icon registered with the StatusNotifierItem
host (the median of nine starts, the two programs taking turns), then after `settle` seconds
an idle window of `idle` seconds: context switches of all threads (/proc/PID/task/*/status),
CPU (/proc/PID/stat), the X server's context switches meanwhile, RSS and private dirty memory
(/proc/PID/smaps_rollup) and the shared objects mapped. Ostrel then translates `translations`
times (a selection in a small editor, the fake service answering on loopback) and is measured
again. Prints a Markdown table.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

TICK = os.sysconf("SC_CLK_TCK")


def die(message):
    sys.exit("resident_cost: " + message)


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            die("timed out waiting for " + what)
        time.sleep(0.02)


# --- /proc ------------------------------------------------------------------------------------


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def thread_switches(pid):
    """{thread name: context switches} over every thread of the process."""
    result = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        status = read(f"{task}/{tid}/status")
        name = read(f"{task}/{tid}/comm").strip() or tid
        count = sum(int(n) for n in re.findall(r"ctxt_switches:\s+(\d+)", status))
        key = name
        while key in result:  # two threads of one name stay apart
            key += "'"
        result[key] = count
    return result


def cpu_seconds(pid):
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def memory_kb(pid):
    text = read(f"/proc/{pid}/smaps_rollup")
    rss = re.search(r"^Rss:\s+(\d+)", text, re.M)
    dirty = re.search(r"^Private_Dirty:\s+(\d+)", text, re.M)
    return int(rss.group(1)) if rss else 0, int(dirty.group(1)) if dirty else 0


def shared_objects(pid):
    names = set()
    for line in read(f"/proc/{pid}/maps").splitlines():
        parts = line.split(maxsplit=5)
        if len(parts) == 6 and re.search(r"\.so(\.|$)", parts[5]):
            names.add(parts[5])
    return len(names)


def parent_of(pid):
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)
    return int(fields[1].split()[1]) if len(fields) == 2 else 0


def x_server_pid():
    """The Xvfb started by the test desktop this benchmark runs in: a child of one of our
    ancestors (other desktops may run beside it)."""
    ancestors = set()
    pid = os.getpid()
    while pid > 1:
        ancestors.add(pid)
        pid = parent_of(pid)
    for entry in os.listdir("/proc"):
        if entry.isdigit() and read(f"/proc/{entry}/comm").strip() in ("Xvfb", "Xorg", "X"):
            if parent_of(int(entry)) in ancestors:
                return int(entry)
    return None


def sample(pid, xpid):
    return {
        "time": time.monotonic(),
        "threads": thread_switches(pid),
        "cpu": cpu_seconds(pid),
        "x": sum(thread_switches(xpid).values()) if xpid else 0,
    }


# --- the tray host ----------------------------------------------------------------------------


class TrayHost:
    """Watches StatusNotifierItem registrations on the session bus (dbus-monitor)."""

    def __init__(self, watcher_path):
        self.watcher = None
        if not self.owned():
            if not os.path.exists(watcher_path):
                die("no tray host and no " + watcher_path)
            self.watcher = subprocess.Popen([watcher_path], stdout=subprocess.PIPE, text=True)
            if self.watcher.stdout.readline().strip() != "ready":
                die("the tray host did not start")
        self.lock = threading.Lock()
        self.registrations = []
        rule = ("type='signal',interface='org.kde.StatusNotifierWatcher',"
                "member='StatusNotifierItemRegistered'")
        self.monitor = subprocess.Popen(["dbus-monitor", "--session", rule],
                                        stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.listen, daemon=True).start()
        time.sleep(0.5)  # dbus-monitor subscribes after it starts

    @staticmethod
    def owned():
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.kde.StatusNotifierWatcher"],
            capture_output=True, text=True)
        return "boolean true" in answer.stdout

    def listen(self):
        for line in self.monitor.stdout:
            if "member=StatusNotifierItemRegistered" in line:
                with self.lock:
                    self.registrations.append(time.monotonic())

    def registered_after(self, start):
        with self.lock:
            later = [t for t in self.registrations if t >= start]
        return later[0] if later else None

    def close(self):
        self.monitor.terminate()
        if self.watcher:
            self.watcher.terminate()


# --- the fake service -------------------------------------------------------------------------


class Service:
    def __init__(self, source, folder):
        port_file = os.path.join(folder, "port")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(source, "tests/harness/fake_service.py"),
             "--port-file", port_file])
        wait_until(lambda: os.path.exists(port_file) and read(port_file).strip(), 10,
                   "the fake service")
        self.url = "http://127.0.0.1:" + read(port_file).strip()
        body = json.dumps({"path": "/translate_a/single", "responses": [{
            "status": 200, "content_type": "application/json",
            "body": "[[[\"Привет\",\"Hello\"]],null,\"en\"]"}]}).encode()
        urllib.request.urlopen(urllib.request.Request(self.url + "/__fake/script", body))

    def translations(self):
        with urllib.request.urlopen(self.url + "/__fake/requests") as answer:
            return sum(1 for r in json.load(answer) if r.get("path") == "/translate_a/single")

    def close(self):
        self.process.terminate()


# --- one program ------------------------------------------------------------------------------


def start_once(command, env, host):
    """Starts the program; returns it and the time from exec to its tray icon registered."""
    began = time.monotonic()
    process = subprocess.Popen(command, env=env)
    wait_until(lambda: host.registered_after(began) is not None, 30,
               command[0] + "'s tray icon")
    return process, host.registered_after(began) - began


def stop(process):
    process.terminate()
    process.wait()
    time.sleep(0.5)  # the tray host forgets the icon


def startup_medians(commands, env, host, rounds):
    """The median start-up time of each command over `rounds` starts. The programs take turns,
    so that a busy spell of a shared machine falls on both rather than on one of them."""
    times = [[] for _ in commands]
    for _ in range(rounds):
        for index, command in enumerate(commands):
            process, took = start_once(command, env, host)
            times[index].append(took)
            stop(process)
    return [sorted(t)[len(t) // 2] for t in times]


def measure(pid, settle, idle, xpid):
    time.sleep(settle)
    first = sample(pid, xpid)
    time.sleep(idle)
    last = sample(pid, xpid)
    seconds = last["time"] - first["time"]
    per_thread = {name: (count - first["threads"].get(name, 0)) / seconds
                  for name, count in last["threads"].items()}
    rss, dirty = memory_kb(pid)
    return {
        "switches": sum(per_thread.values()),
        "per_thread": per_thread,
        "cpu_per_minute": (last["cpu"] - first["cpu"]) * 60 / seconds,
        "x_switches": (last["x"] - first["x"]) / seconds if xpid else None,
        "rss_mb": rss / 1024,
        "dirty_mb": dirty / 1024,
        "objects": shared_objects(pid),
    }


def translate_many(ostrel, env, editor, service, count):
    for i in range(count):
        subprocess.run(["xdotool", "windowactivate", "--sync", editor], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([ostrel, "--translate-selection"], env=env, check=False)
        wait_until(lambda: service.translations() > i, 20, f"translation {i + 1}")
        time.sleep(0.3)  # the pop-up shows
        subprocess.run(["xdotool", "key", "Escape"], check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder (for example build/test)")
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--translations", type=int, default=50)
    parser.add_argument("--starts", type=int, default=9,
                        help="starts of each program for the start-up median, taking turns")
    parser.add_argument("--ostrel", help="another ostrel executable to measure (a baseline)")
    args = parser.parse_args()

    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args.build)
    floor = os.path.join(build, "bench/floor_tray")
    ostrel = os.path.abspath(args.ostrel) if args.ostrel else os.path.join(build, "src/app/ostrel")
    editor_program = os.path.join(build, "tests/capture/capture_test_editor")
    for path in (floor, ostrel, editor_program):
        if not os.path.exists(path):
            die("missing " + path + " (build first)")
    for tool in ("dbus-monitor", "dbus-send", "xdotool"):
        if shutil.which(tool) is None:
            die("needs " + tool)
    if "DISPLAY" not in os.environ:
        die("run inside tests/harness/x-session")

    folder = tempfile.mkdtemp(prefix="resident-cost-")
    host = TrayHost(os.path.join(build, "tests/ui/ostrel_sni_watcher"))
    service = Service(source, folder)
    xpid = x_server_pid()
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_RUNTIME_DIR=os.path.join(folder, "run"), OSTREL_SERVICE_URL=service.url)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    results = {}
    processes = []
    try:
        floor_startup, ostrel_startup = startup_medians([[floor], [ostrel]], env, host,
                                                        args.starts)
        process, _ = start_once([floor], env, host)
        processes.append(process)
        results["floor"] = dict(measure(process.pid, args.settle, args.idle, xpid),
                                startup=floor_startup)
        process.terminate()
        process.wait()

        process, _ = start_once([ostrel], env, host)
        processes.append(process)
        results["ostrel"] = dict(measure(process.pid, args.settle, args.idle, xpid),
                                 startup=ostrel_startup)
        if args.translations > 0:
            editor_process = subprocess.Popen(
                [editor_program, "resident-cost-editor", "Hello", "1",
                 os.path.join(folder, "keys")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(editor_process)
            editor = subprocess.run(
                ["xdotool", "search", "--sync", "--name", "^resident-cost-editor$"],
                capture_output=True, text=True, check=True).stdout.split()[0]
            translate_many(ostrel, env, editor, service, 1)
            results["first"] = measure(process.pid, args.settle, 1, xpid)
            translate_many(ostrel, env, editor, service, args.translations - 1)
            results["after"] = measure(process.pid, args.settle, args.idle, xpid)
    finally:
        for p in processes:
            if p.poll() is None:
                p.terminate()
                p.wait()
        service.close()
        host.close()
        shutil.rmtree(folder, ignore_errors=True)
    report(results, args)


def report(results, args):
    floor, ostrel = results["floor"], results["ostrel"]
    after = results.get("after")
    columns = ["floor", "Ostrel idle"] + ([f"Ostrel after {args.translations} translations"]
                                          if after else []) + ["target"]
    rows = [
        ("context switches per second, all threads", "switches", "{:.2f}", "≤ 2"),
        ("CPU per idle minute (s)", "cpu_per_minute", "{:.3f}", "≤ 0.05"),
        ("X server context switches per second", "x_switches", "{:.2f}", "≤ 1"),
        ("RSS (MB)", "rss_mb", "{:.1f}", f"≤ {floor['rss_mb'] + 7:.1f}"),
        ("private dirty (MB)", "dirty_mb", "{:.1f}", ""),
        ("shared objects mapped", "objects", "{}", "as few as the work needs"),
    ]
    print(f"\nidle window {args.idle:.0f} s after {args.settle:.0f} s settling\n")
    print("| | " + " | ".join(columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for label, key, form, target in rows:
        cells = [form.format(r[key]) if r[key] is not None else "n/a"
                 for r in ([floor, ostrel] + ([after] if after else []))]
        print(f"| {label} | " + " | ".join(cells) + f" | {target} |")
    ratio = ostrel["startup"] / floor["startup"]
    startup = [f"{floor['startup'] * 1000:.0f} ms", f"{ostrel['startup'] * 1000:.0f} ms "
               f"({ratio:.2f}×)"] + ([""] if after else [])
    print("| start-up, exec → tray icon registered | " + " | ".join(startup) + " | ≤ 1.3× |")
    if "first" in results:
        print(f"\nRSS after the first translation: {results['first']['rss_mb']:.1f} MB")
    print("\nOstrel's threads, context switches per second while idle:")
    for name, rate in sorted(ostrel["per_thread"].items(), key=lambda item: -item[1]):
        print(f"  {name:20s} {rate:7.2f}")


if __name__ == "__main__":
    main()
