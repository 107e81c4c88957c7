#!/usr/bin/env python3
"""The desktop program's walk of kept reports at start-up, against a local report service.

usage: report_walk_test.py KESTRAVACAD X_CLOSE_WINDOW   (on an X display: run_gui_test.sh)

For each answer of the service (201, 503, 422) starts the program with the setting
"reports/baseUrl" at a local stand-in (report_server.py) and a pending folder holding two good
reports, a broken one, "x.JSON" and "x.txt"; checks what reached the service and what is left,
then closes the window and expects a clean exit.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
START_LIMIT_S = 120.0
WALK_LIMIT_S = 60.0
FILES = {
    "report-1.json": '{"title":"one"}',
    "report-2.json": '{"title":"two"}',
    "report-3.json": '{"title":',
    "x.JSON": '{"title":"caps"}',
    "x.txt": '{"title":"text"}',
}


def requests(folder):
    try:
        with open(os.path.join(folder, "requests.jsonl"), encoding="utf-8") as handle:
            return [json.loads(line) for line in handle]
    except FileNotFoundError:
        return []


def window_shown(close_tool):
    found = subprocess.run([close_tool, "title", "KestravaCAD"], capture_output=True, text=True, check=False)
    return found.returncode == 0 and found.stdout.startswith("KestravaCAD")


def run_case(program, close_tool, mode, expect_titles, expect_left):
    failures = []
    with tempfile.TemporaryDirectory(prefix="kcad-report-walk-") as folder:
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "report_server.py"), folder],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            port = server.stdout.readline().split()[1]
            with open(os.path.join(folder, "answer-422.json"), "w", encoding="utf-8") as handle:
                handle.write('{"message":"Bad title"}')
            data = os.path.join(folder, "data")
            pending = os.path.join(data, "pending-reports")
            os.makedirs(pending)
            for name, text in FILES.items():
                with open(os.path.join(pending, name), "w", encoding="utf-8") as handle:
                    handle.write(text)
            config = os.path.join(folder, "config")
            os.makedirs(os.path.join(config, "KestravaCAD"))
            with open(os.path.join(config, "KestravaCAD", "KestravaCAD.conf"), "w", encoding="utf-8") as handle:
                handle.write(f"[reports]\nbaseUrl=http://127.0.0.1:{port}/{mode}\n\n[updates]\nautoCheck=false\n")
            environment = dict(os.environ, KESTRAVACAD_MCP="0", KESTRAVACAD_DATA_DIR=data,
                               XDG_CONFIG_HOME=config)
            app = subprocess.Popen([program], env=environment)
            try:
                started = time.time()
                while not window_shown(close_tool) and time.time() < started + START_LIMIT_S and app.poll() is None:
                    time.sleep(0.1)
                deadline = time.time() + WALK_LIMIT_S
                while (len(requests(folder)) < len(expect_titles) or sorted(os.listdir(pending)) != expect_left) \
                        and time.time() < deadline:
                    time.sleep(0.1)
                time.sleep(0.5)  # nothing more may happen after that
                seen = requests(folder)
                titles = sorted(json.loads(r["body"])["title"] for r in seen)
                if titles != expect_titles:
                    failures.append(f"{mode}: the service got {titles}, not {expect_titles}")
                if any(r["path"] != "/api/report" or r["headers"].get("user-agent") != "KestravaCAD/0.9.4"
                       for r in seen):
                    failures.append(f"{mode}: requests {seen}")
                left = sorted(os.listdir(pending))
                if left != expect_left:
                    failures.append(f"{mode}: left {left}, not {expect_left}")
                subprocess.run([close_tool, "close", "KestravaCAD"], check=False)
                try:
                    status = app.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    status = None
                if status != 0:
                    failures.append(f"{mode}: the program ended with {status} after its window was closed")
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
        finally:
            server.stdin.close()
            server.wait(timeout=10)
    return failures


def main():
    program, close_tool = sys.argv[1], sys.argv[2]
    failures = []
    # Sent reports and the broken one go; the others are never touched.
    failures += run_case(program, close_tool, "ok", ["one", "two"], ["x.JSON", "x.txt"])
    # Busy: the oldest report is tried, and nothing is deleted.
    failures += run_case(program, close_tool, "s503", ["one"], sorted(FILES))
    # Refused: deleted.
    failures += run_case(program, close_tool, "s422", ["one", "two"], ["x.JSON", "x.txt"])
    for failure in failures:
        print("FAIL:", failure)
    print("passed" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
