#!/usr/bin/env python3
"""Before/after identity check of what a client sees: drives the stdio test server through a fixed
session of MCP calls over every subsystem and keeps its replies, the project files it saved, the
programs it posted and the files it exported; `compare` then says where two recordings differ.

    identity_check.py record SERVER OUT    record a session (SERVER: kcad_mcp_stdio_test_server)
    identity_check.py compare BEFORE AFTER  exit 0 when the two recordings are byte-identical

Meant for a refactoring that must not change behaviour: record with the build before it, record
with the build after it, compare. Not a CI test: the recording changes with every fault mended.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile

# Every path the session names lies in this folder, so that replies naming paths compare equal.
WORK = "/tmp/kcad-identity-work"
HERE = os.path.dirname(os.path.abspath(__file__))
FUSION_LIBRARY = os.path.join(HERE, "..", "..", "cam", "data", "fusion_export.json")

sys.path.insert(0, HERE)
import identity_session  # noqa: E402  (the calls, kept apart from the driving)


def write_fixtures():
    """The input files of the session: meshes, point sets, drawings and a tool library."""
    inputs = os.path.join(WORK, "in")
    os.makedirs(inputs)
    for name, data in identity_session.fixtures().items():
        with open(os.path.join(inputs, name), "wb") as out:
            out.write(data)
    shutil.copy(FUSION_LIBRARY, os.path.join(inputs, "fusion_export.json"))
    os.makedirs(os.path.join(WORK, "out"))
    os.makedirs(os.path.join(WORK, "data", "tools"))
    with open(os.path.join(WORK, "data", "tools", "Shop.json"), "wb") as out:
        out.write(identity_session.shop_library())


class Server:
    def __init__(self, program):
        env = dict(os.environ, KESTRAVACAD_DATA_DIR=os.path.join(WORK, "data"), LC_ALL="C")
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env)
        self.next_id = 1

    def send(self, message):
        """Sends one JSON-RPC message and gives back its reply line (None for a notification)."""
        if "id" not in message and not message.get("method", "").startswith("notifications/"):
            message = dict(message, id=self.next_id)
            self.next_id += 1
        self.process.stdin.write(json.dumps(message, sort_keys=False).encode() + b"\n")
        self.process.stdin.flush()
        if "id" not in message:
            return None
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the server ended at " + json.dumps(message)[:200])
        return line

    def close(self):
        self.process.stdin.close()
        return self.process.wait()


def record(program, out):
    if os.path.exists(WORK):
        shutil.rmtree(WORK)
    write_fixtures()
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    server = Server(program)
    calls = 0
    replies_by_tool = {}
    with open(os.path.join(out, "replies.jsonl"), "wb") as replies:
        def exchange(message):
            reply = server.send(message)
            if reply is not None:
                replies.write(json.dumps(message).encode() + b"\n")
                replies.write(reply)
            return reply

        tools = []
        for message in identity_session.handshake():
            reply = exchange(message)
            if message["method"] == "tools/list":
                tools = json.loads(reply)["result"]["tools"]
        session = identity_session.calls_of(WORK) + identity_session.refusals(tools)
        for tool, arguments in session:
            if callable(arguments):
                arguments = arguments(replies_by_tool)
            else:
                arguments = {key: value(replies_by_tool) if callable(value) else value
                             for key, value in arguments.items()}
            reply = json.loads(exchange({"jsonrpc": "2.0", "method": "tools/call",
                                         "params": {"name": tool, "arguments": arguments}}))
            calls += 1
            result = reply.get("result") or {}
            replies_by_tool[tool] = "".join(item.get("text", "") for item in result.get("content", []))
    status = server.close()
    # Everything the session wrote: projects, programs, exports, the data folder's libraries.
    for folder in ("out", "data"):
        shutil.copytree(os.path.join(WORK, folder), os.path.join(out, folder))
    with open(os.path.join(out, "summary.txt"), "w") as summary:
        summary.write("tool calls %d\nserver exit %d\n" % (calls, status))
    print("recorded %d tool calls into %s (server exit %d)" % (calls, out, status))
    return 0 if status == 0 else 1


def files_below(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = path
    return found


def zip_members(path):
    try:
        with zipfile.ZipFile(path) as archive:
            return {info.filename: archive.read(info.filename) for info in archive.infolist()}
    except zipfile.BadZipFile:
        return None


def comparable(path):
    """What of a file must stay the same: a project's members (names and bytes, not the archive's
    times nor the build that kept its results), a STEP file without the time it was written, any
    other file's bytes."""
    data = open(path, "rb").read()
    if path.endswith(".ksd"):
        members = zip_members(path)
        if members is not None:
            # Kept results name the build that made them (a hash of the core's sources), which
            # any change to a source changes by design.
            if "built/bodies.json" in members:
                members["built/bodies.json"] = re.sub(rb'"build":\s*"[0-9a-f]*"', b'"build":""',
                                                      members["built/bodies.json"])
            return members
    if path.endswith((".step", ".stp")):
        return re.sub(rb"(FILE_NAME\('[^']*',)'[^']*'", rb"\1''", data, count=1)
    return data


def compare(before, after):
    differences = 0
    old_lines = open(os.path.join(before, "replies.jsonl"), "rb").read().split(b"\n")
    new_lines = open(os.path.join(after, "replies.jsonl"), "rb").read().split(b"\n")
    for index in range(0, max(len(old_lines), len(new_lines)), 2):
        old = old_lines[index:index + 2]
        new = new_lines[index:index + 2]
        if old != new:
            differences += 1
            if differences <= 20:
                print("reply differs for", (old or new)[0][:300].decode(errors="replace"))
                print("  before:", old[1][:600].decode(errors="replace") if len(old) > 1 else "(none)")
                print("  after: ", new[1][:600].decode(errors="replace") if len(new) > 1 else "(none)")
    old_files = files_below(before)
    new_files = files_below(after)
    for name in sorted(set(old_files) | set(new_files)):
        if name in ("replies.jsonl", "summary.txt"):
            continue
        if name not in old_files or name not in new_files:
            differences += 1
            print("only", "after:" if name in new_files else "before:", name)
            continue
        old_bytes = comparable(old_files[name])
        new_bytes = comparable(new_files[name])
        if old_bytes == new_bytes:
            continue
        differences += 1
        print("file differs:", name)
        if isinstance(old_bytes, dict) and isinstance(new_bytes, dict):
            for member in sorted(set(old_bytes) | set(new_bytes)):
                if old_bytes.get(member) != new_bytes.get(member):
                    print("  member differs:", member)
    calls = open(os.path.join(before, "summary.txt")).read().strip().replace("\n", ", ")
    print("%s; %d files; %s" % (calls, len(old_files) - 2,
                                "identical" if differences == 0 else "%d differences" % differences))
    return 0 if differences == 0 else 1


def main(argv):
    if len(argv) == 4 and argv[1] == "record":
        return record(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    print(__doc__.strip().split("\n\n")[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
