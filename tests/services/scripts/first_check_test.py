#!/usr/bin/env python3
"""The desktop program's first automatic update check, timed on the real clock.

usage: first_check_test.py KESTRAVACAD X_CLOSE_WINDOW   (on an X display: run_gui_test.sh)

Starts a local update service (update_server.py) and the program with KESTRAVACAD_UPDATE_URL at
it and automatic checks on (the default), and measures when the first request arrives: 15 s after
the window shows (its event loop may be busy a little longer), with the user agent
"KestravaCAD/<version> update-check". Then closes the window and expects a clean exit.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST_CHECK_S = 15.0
# How late the check may come after the window showed, on a busy machine or under the sanitizers.
LATE_ALLOWANCE_S = 20.0
# How long the window may take to show.
START_LIMIT_S = 120.0


def main():
    program, close_tool = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="kcad-first-check-") as folder:
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "update_server.py"), folder],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            port = server.stdout.readline().split()[1]
            environment = dict(os.environ, KESTRAVACAD_UPDATE_URL=f"http://127.0.0.1:{port}",
                               KESTRAVACAD_MCP="0", KESTRAVACAD_DATA_DIR=os.path.join(folder, "data"))
            started = time.time()
            app = subprocess.Popen([program], env=environment)
            try:
                return measure(folder, started, app, close_tool)
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
        finally:
            server.stdin.close()
            server.wait(timeout=10)


def window_shown(close_tool):
    """Whether the program's window is on the display."""
    found = subprocess.run([close_tool, "title", "KestravaCAD"], capture_output=True, text=True, check=False)
    return found.returncode == 0 and found.stdout.startswith("KestravaCAD")


def first_request(log):
    """The first request the service logged, once its line is written whole; None before. The
    service makes the file before it writes the line: a look in between finds it empty."""
    try:
        with open(log, encoding="utf-8") as handle:
            line = handle.readline()
    except FileNotFoundError:
        return None
    return json.loads(line) if line.endswith("\n") else None


def measure(folder, started, app, close_tool):
    log = os.path.join(folder, "requests.jsonl")
    # The window showed after the start of the last look that missed it and before the end of the
    # look that found it: on a loaded machine one look at the display can take a good part of a second.
    missed = started
    seen = False
    while time.time() < started + START_LIMIT_S and app.poll() is None:
        looked = time.time()
        if window_shown(close_tool):
            seen = True
            break
        missed = looked
        time.sleep(0.1)
    shown = time.time()
    if not seen:
        print(f"FAIL: the window did not show (program exit: {app.poll()})")
        return 1
    if os.path.exists(log):
        print(f"FAIL: a check came before the window showed, {shown - started:.2f} s after start")
        return 1
    deadline = shown + FIRST_CHECK_S + LATE_ALLOWANCE_S + 10
    first = first_request(log)
    while first is None and time.time() < deadline and app.poll() is None:
        time.sleep(0.05)
        first = first_request(log)
    if first is None:
        print(f"FAIL: no update check within {deadline - shown:.0f} s of the window showing")
        return 1
    earliest = first["time"] - shown
    latest = first["time"] - missed
    print(f"window shown {missed - started:.2f} to {shown - started:.2f} s after the start; first check "
          f"{earliest:.2f} to {latest:.2f} s after that: {first['path']} ({first['agent']})")
    failures = []
    if latest < FIRST_CHECK_S - 0.05:
        failures.append(f"the first check came at most {latest:.2f} s after the window showed")
    if earliest > FIRST_CHECK_S + LATE_ALLOWANCE_S:
        failures.append(f"the first check came at least {earliest:.2f} s after the window showed")
    if first["path"] != "/api/releases/latest":
        failures.append(f"asked for {first['path']}")
    if first["agent"] != "KestravaCAD/0.9.4 update-check":
        failures.append(f"user agent {first['agent']!r}")
    subprocess.run([close_tool, "close", "KestravaCAD"], check=False)
    try:
        status = app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        status = None
    if status != 0:
        failures.append(f"the program ended with {status} after its window was closed")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{0 if failures else 1} passed, {len(failures) and 1} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
