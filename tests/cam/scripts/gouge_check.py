#!/usr/bin/python3
"""Checks posted programs for cuts into the part and rapids into material, as a reader that
shares no code with the program that wrote them: LinuxCNC's rs274 reads each program into its
canonical moves, every tool position is sampled at most every 0.25 mm along them, the part's
height seen from above is rasterised with numpy from its STL file, and the stock is a height grid
that every feed move lowers. A feed or rapid position whose tool has part material within its
radius higher than its cutting surface fails, and so does a rapid whose tool meets stock that
the moves before it have left (0.01 mm of tolerance, across and in height).

Input: a JSON file {"cases": [case, ...]}, or "-" for one case per line of standard input, each
checked as soon as it comes (the cases can be made while the first are checked). A case: "name";
"program" (the G-code file); "part" (an STL file); "to_work" ([dx, dy, dz] added to the STL's points to give work coordinates);
"stock" ([x0, y0, z0, x1, y1, z1], the stock box in work coordinates); "tools" ({"<number>":
{"diameter", "shape": "flat" | "ball" | "bull" | "cone", "corner_radius", "tip_angle",
"tip_diameter"}}, millimetres and degrees); optionally "layout" (anything: printed with a failure).
The program starts with the tool well above the work (machine zero, 508 mm up). A tool is known
by its T word, or on a controller without tool changes by a "T<number>" in a message.

Output, per case and in their order: "<name> ok <feed mm> <rapid mm> <positions>" or "<name> FAIL
<what>", the failure followed by lines starting with two blanks (the move, the layout). Up to four
cases are checked at once, each in a process of its own.
"""
import json
import math
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import warnings

warnings.filterwarnings("ignore")

import numpy as np  # noqa: E402
from scipy.spatial import cKDTree  # noqa: E402
from stl import mesh  # noqa: E402

STEP = 0.25          # the longest distance between two sampled tool positions, mm
TOLERANCE = 0.01     # across and in height, mm
STOCK_CELL = 0.2     # the stock's grid, mm
MACHINE_TOP = 20.0   # machine zero above the work zero, inches (the interpreter's parameter unit)
CALL = re.compile(r"\b(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED|SELECT_TOOL|CHANGE_TOOL|"
                  r"USE_LENGTH_UNITS|MESSAGE)\((.*)\)")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


class Failure(Exception):
    pass


# --- reading the program -------------------------------------------------------------------------

def interpret(program, tools, folder):
    """The interpreter's canonical calls for the program, or a Failure with its complaint. Its tool
    table is shared through a file in the home folder, so each run gets a home of its own."""
    table = os.path.join(folder, "tools.tbl")
    with open(table, "w", encoding="ascii") as out:
        for number, tool in sorted(tools.items(), key=lambda item: int(item[0])):
            out.write("T%d P%d D%.6f Z0 ;\n" % (int(number), int(number), tool["diameter"] / 25.4))
    variables = os.path.join(folder, "offsets.var")
    with open(variables, "w", encoding="ascii") as out:
        out.write("5220\t1\n5221\t0\n5222\t0\n5223\t%f\n" % -MACHINE_TOP)
    calls = os.path.join(folder, "calls.txt")
    run = subprocess.run(["/usr/bin/rs274", "-t", table, "-v", variables, "-g", program, calls],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300,
                         cwd=folder, env=dict(os.environ, LC_ALL="C", HOME=folder))
    complaint = (run.stdout + run.stderr).replace("executing", "").strip()
    if run.returncode != 0 or complaint:
        raise Failure("rs274 refused the program: %s" % (complaint or "status %d" % run.returncode))
    with open(calls, encoding="utf-8", errors="replace") as source:
        return source.read().splitlines()


class Moves:
    """The program's moves in order, as arrays: kind (0 rapid, 1 feed), start and end points, arc
    centre and turns (0 for a straight move; positive counter-clockwise), tool number (-1: none),
    and the canonical call of each. Millimetres, work coordinates."""

    def __init__(self, lines):
        scale = 1.0
        tool = selected = -1
        at = (0.0, 0.0, MACHINE_TOP * 25.4)
        rows = []
        self.calls = []
        for line in lines:
            found = CALL.search(line)
            if not found:
                continue
            call, text = found.group(1), found.group(2)
            if call == "USE_LENGTH_UNITS":
                scale = 25.4 if "INCH" in text else 1.0
                continue
            if call == "MESSAGE":
                named = re.search(r"\bT(\d+)\b", text)
                if named:
                    tool = int(named.group(1))
                continue
            numbers = [float(n) for n in NUMBER.findall(text)]
            if call == "SELECT_TOOL":
                selected = int(numbers[0]) if numbers else -1
                continue
            if call == "CHANGE_TOOL":
                tool = selected  # its own number is the tool's place in the table
                continue
            if call == "ARC_FEED":
                end = (numbers[0] * scale, numbers[1] * scale, numbers[5] * scale)
                rows.append((1, *at, *end, numbers[2] * scale, numbers[3] * scale, int(numbers[4]), tool))
            else:
                end = (numbers[0] * scale, numbers[1] * scale, numbers[2] * scale)
                rows.append((0 if call == "STRAIGHT_TRAVERSE" else 1, *at, *end, 0.0, 0.0, 0, tool))
            self.calls.append(line.strip())
            at = end
        table = np.array(rows, dtype=float).reshape(-1, 11)
        self.kind = table[:, 0].astype(int)
        self.start = table[:, 1:4]
        self.end = table[:, 4:7]
        self.centre = table[:, 7:9]
        self.turns = table[:, 9].astype(int)
        self.tool = table[:, 10].astype(int)
        self.count = len(rows)

    def straight_up(self):
        """Rapids straight up from where the tool is."""
        flat = np.hypot(self.end[:, 0] - self.start[:, 0], self.end[:, 1] - self.start[:, 1]) < 1e-9
        return (self.kind == 0) & (self.turns == 0) & flat & (self.end[:, 2] >= self.start[:, 2])

    def samples(self):
        """Tool positions along every move, each move's start and end included, at most STEP apart:
        x, y, z and the move of each, in program order."""
        arc = self.turns != 0
        s, e = self.start, self.end
        length = np.linalg.norm(e - s, axis=1)
        sweep = np.zeros(self.count)
        r0 = r1 = a0 = np.zeros(self.count)
        if arc.any():
            c = self.centre
            a0 = np.arctan2(s[:, 1] - c[:, 1], s[:, 0] - c[:, 0])
            a1 = np.arctan2(e[:, 1] - c[:, 1], e[:, 0] - c[:, 0])
            r0 = np.hypot(s[:, 0] - c[:, 0], s[:, 1] - c[:, 1])
            r1 = np.hypot(e[:, 0] - c[:, 0], e[:, 1] - c[:, 1])
            ccw = self.turns > 0
            sweep = np.where(ccw, a1 - a0, a0 - a1) % (2 * math.pi)
            sweep = np.where(sweep <= 1e-9, 2 * math.pi, sweep) + 2 * math.pi * np.maximum(np.abs(self.turns) - 1, 0)
            sweep = np.where(arc, np.where(ccw, sweep, -sweep), 0.0)
            length = np.where(arc, np.hypot(np.abs(sweep) * np.maximum(r0, r1), e[:, 2] - s[:, 2]), length)
        steps = np.maximum(np.where(arc, 2, 1), np.ceil(length / STEP)).astype(np.int64)
        move = np.repeat(np.arange(self.count), steps + 1)
        first = np.concatenate([[0], np.cumsum(steps + 1)[:-1]])
        t = (np.arange(len(move)) - first[move]) / steps[move]
        x = s[move, 0] + (e[move, 0] - s[move, 0]) * t
        y = s[move, 1] + (e[move, 1] - s[move, 1]) * t
        z = s[move, 2] + (e[move, 2] - s[move, 2]) * t
        on_arc = arc[move] & (t < 1.0)
        if on_arc.any():
            m = move[on_arc]
            angle = a0[m] + sweep[m] * t[on_arc]
            radius = r0[m] + (r1[m] - r0[m]) * t[on_arc]
            x[on_arc] = self.centre[m, 0] + radius * np.cos(angle)
            y[on_arc] = self.centre[m, 1] + radius * np.sin(angle)
        return x, y, z, move


# --- the tool --------------------------------------------------------------------------------------

def surface(tool, d):
    """The cutting surface's height above the tip at distance d from the axis."""
    r = tool["diameter"] / 2.0
    shape = tool.get("shape", "flat")
    d = np.minimum(d, r)
    if shape == "ball":
        return r - np.sqrt(np.maximum(0.0, r * r - d * d))
    if shape == "bull":
        c = min(max(tool.get("corner_radius", 0.0), 0.0), r)
        e = np.maximum(0.0, d - (r - c))
        return c - np.sqrt(np.maximum(0.0, c * c - e * e))
    if shape == "cone":
        half = math.radians(tool.get("tip_angle", 118.0) / 2.0)
        tip = max(tool.get("tip_diameter", 0.0), 0.0) / 2.0
        return np.maximum(0.0, d - tip) / math.tan(half)
    return np.zeros_like(d)


def reach(tool, h):
    """How far from the axis the tool meets material standing h above its tip (-1: nowhere)."""
    r = tool["diameter"] / 2.0
    shape = tool.get("shape", "flat")
    h = np.asarray(h, dtype=float)
    if shape == "ball":
        out = np.sqrt(np.maximum(0.0, r * r - np.maximum(0.0, r - h) ** 2))
    elif shape == "bull":
        c = min(max(tool.get("corner_radius", 0.0), 0.0), r)
        out = (r - c) + np.sqrt(np.maximum(0.0, c * c - np.maximum(0.0, c - h) ** 2))
    elif shape == "cone":
        half = math.radians(tool.get("tip_angle", 118.0) / 2.0)
        tip = max(tool.get("tip_diameter", 0.0), 0.0) / 2.0
        out = np.minimum(r, tip + np.maximum(0.0, h) * math.tan(half))
    else:
        out = np.full(h.shape, r)
    return np.where(h > 0.0, out, -1.0)


# --- the part seen from above ----------------------------------------------------------------------

class Part:
    """The part's top over a grid of cells: each cell holds the highest triangle over its centre
    (minus infinity where there is none). A cell counts as material only at its centre, which lies
    inside the part, so a tool is only ever told it cuts what is truly there."""

    def __init__(self, path, to_work, x0, y0, x1, y1):
        # As fine as 0.05 mm while the grid keeps under about 600 000 cells.
        self.cell = min(0.1, max(0.05, math.sqrt((x1 - x0) * (y1 - y0) / 6.0e5)))
        self.x0, self.y0 = x0, y0
        self.nx = int(math.ceil((x1 - x0) / self.cell))
        self.ny = int(math.ceil((y1 - y0) / self.cell))
        self.heights = np.full((self.ny, self.nx), -np.inf, dtype=np.float32)
        triangles = mesh.Mesh.from_file(path).vectors.astype(float) + np.asarray(to_work, dtype=float)
        flat = {}  # level -> the row spans of its level triangles
        for tri in triangles:
            spans = self._spans(tri)
            if spans is None:
                continue
            if np.ptp(tri[:, 2]) < 1e-9:
                flat.setdefault(round(float(tri[0, 2]), 9), []).append(spans)
            else:
                self._fill_sloped(tri, spans)
        for level, parts in flat.items():
            # Each span adds one at its first column and takes it away after its last: the running
            # sum along a row counts the spans over each cell. Only the level's own box is counted.
            rows = np.concatenate([p[0] for p in parts])
            first = np.concatenate([p[1] for p in parts])
            last = np.concatenate([p[2] for p in parts])
            r0, c0 = rows.min(), first.min()
            height, width = rows.max() - r0 + 1, last.max() - c0 + 2
            at = (rows - r0) * width
            count = (np.bincount(at + first - c0, minlength=height * width) -
                     np.bincount(at + last + 1 - c0, minlength=height * width)).reshape(height, width)
            covered = np.cumsum(count, axis=1)[:, :-1] > 0
            block = self.heights[r0:r0 + height, c0:c0 + width - 1]
            np.maximum(block, np.float32(level), out=block, where=covered)
        self._prepare_levels()

    def _spans(self, tri):
        """The cells whose centres the triangle covers seen from above, as row spans (rows, first
        and last columns); None when it covers none."""
        xs, ys = tri[:, 0], tri[:, 1]
        area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0])
        if abs(area) < 1e-12:
            return None  # a wall seen edge on
        c = self.cell
        i0 = max(0, int(math.ceil((xs.min() - self.x0) / c - 0.5)))
        i1 = min(self.nx - 1, int(math.floor((xs.max() - self.x0) / c - 0.5)))
        j0 = max(0, int(math.ceil((ys.min() - self.y0) / c - 0.5)))
        j1 = min(self.ny - 1, int(math.floor((ys.max() - self.y0) / c - 0.5)))
        if i1 < i0 or j1 < j0:
            return None
        # Row by row, the span of x inside all three edges' half-planes.
        rows = np.arange(j0, j1 + 1)
        y = self.y0 + (rows + 0.5) * c
        lo = np.full(len(y), -np.inf)
        hi = np.full(len(y), np.inf)
        sign = 1.0 if area > 0 else -1.0
        for k in range(3):
            px, py, qx, qy = xs[k], ys[k], xs[(k + 1) % 3], ys[(k + 1) % 3]
            # sign * ((qx - px) * (y - py) - (qy - py) * (x - px)) >= 0, as a * x + b >= 0
            a = -sign * (qy - py)
            b = sign * ((qx - px) * (y - py) + (qy - py) * px)
            if abs(a) < 1e-15:
                hi = np.where(b >= -1e-12, hi, -np.inf)
            elif a > 0:
                lo = np.maximum(lo, -b / a - 1e-9)
            else:
                hi = np.minimum(hi, -b / a + 1e-9)
        first = np.maximum(np.ceil((np.maximum(lo, -1e12) - self.x0) / c - 0.5), i0).astype(np.int64)
        last = np.minimum(np.floor((np.minimum(hi, 1e12) - self.x0) / c - 0.5), i1).astype(np.int64)
        keep = first <= last
        if not keep.any():
            return None
        return rows[keep], first[keep], last[keep]

    def _fill_sloped(self, tri, spans):
        """Raises the cells under a sloped triangle to its plane's height at their centres."""
        rows, first, last = spans
        i0, i1 = int(first.min()), int(last.max())
        j0, j1 = int(rows.min()), int(rows.max())
        columns = np.arange(i0, i1 + 1)
        mask = np.zeros((j1 - j0 + 1, i1 - i0 + 1), dtype=bool)
        mask[rows - j0] = (columns[None, :] >= first[:, None]) & (columns[None, :] <= last[:, None])
        c = self.cell
        nx_, ny_, nz_ = np.cross(tri[1] - tri[0], tri[2] - tri[0])
        x = self.x0 + (columns + 0.5) * c
        y = self.y0 + (np.arange(j0, j1 + 1) + 0.5) * c
        z = tri[0, 2] - (nx_ * (x[None, :] - tri[0, 0]) + ny_ * (y[:, None] - tri[0, 1])) / nz_
        block = self.heights[j0:j1 + 1, i0:i1 + 1]
        np.maximum(block, z.astype(np.float32), out=block, where=mask)

    def _prepare_levels(self):
        h = self.heights
        solid = np.isfinite(h)
        # Heights held to a 0.005 mm step, rounded down (a cell never counts higher than it is).
        q = (np.floor(h / np.float32(0.005) + np.float32(1e-3)) * np.float32(0.005)).astype(np.float32)
        self.quantised = q
        padded = np.pad(q, 1, constant_values=-np.inf)
        lowest_neighbour = np.minimum(np.minimum(padded[:-2, 1:-1], padded[2:, 1:-1]),
                                      np.minimum(padded[1:-1, :-2], padded[1:-1, 2:]))
        edge = solid & (lowest_neighbour < q)
        j, i = np.nonzero(edge)
        self.edge_points = np.column_stack([self.x0 + (i + 0.5) * self.cell, self.y0 + (j + 0.5) * self.cell])
        self.edge_top = q[j, i]
        self.edge_bottom = lowest_neighbour[j, i]
        # Every height of the part borders another somewhere (the grid reaches past the part), as
        # the higher or the lower side.
        heights = np.concatenate([self.edge_top, self.edge_bottom])
        self.levels = np.unique(heights[np.isfinite(heights)])[::-1]
        self.trees = {}

    def tree(self, level):
        """The cells at or above `level` that border lower ones, for nearest-cell questions."""
        if level not in self.trees:
            chosen = (self.edge_bottom < level - 1e-9) & (self.edge_top >= level - 1e-9)
            points = self.edge_points[chosen]
            self.trees[level] = cKDTree(points) if len(points) else None
        return self.trees[level]

    def hits(self, x, y, z, tool):
        """Per position: whether a part cell stands within the tool's reach higher than its cutting
        surface there (TOLERANCE across and in height)."""
        hit = np.zeros(len(x), dtype=bool)
        if len(x) == 0:
            return hit
        radius = tool["diameter"] / 2.0
        i = np.floor((x - self.x0) / self.cell).astype(np.int64)
        j = np.floor((y - self.y0) / self.cell).astype(np.int64)
        on_grid = (i >= 0) & (i < self.nx) & (j >= 0) & (j < self.ny)
        own = np.full(len(x), -np.inf)
        own[on_grid] = self.quantised[j[on_grid], i[on_grid]]
        own_distance = np.hypot(x - (self.x0 + (i + 0.5) * self.cell), y - (self.y0 + (j + 0.5) * self.cell))
        for level in self.levels:
            below = np.nonzero(z < level - TOLERANCE)[0]
            if len(below) == 0:
                break  # the levels go down: no position is below the next one either
            limit = reach(tool, level - z[below] - TOLERANCE) - TOLERANCE
            distance = np.where(own[below] >= level - 1e-9, own_distance[below], np.inf)
            tree = self.tree(level)
            if tree is not None:
                found, _ = tree.query(np.column_stack([x[below], y[below]]), distance_upper_bound=radius + 1.0)
                distance = np.minimum(distance, found)
            hit[below[distance < limit]] = True
        return hit


# --- the stock -------------------------------------------------------------------------------------

class Stock:
    """The stock box as heights over square cells, lowered by feed positions. Cuts are kept until a
    rapid seems to meet the stock, then made, and the rapid asked again."""

    def __init__(self, box, margin):
        c = self.cell = STOCK_CELL
        x0, y0, _, x1, y1, top = box
        self.pad = int(math.ceil(margin / c)) + 2
        self.x0 = x0 - self.pad * c
        self.y0 = y0 - self.pad * c
        self.nx = int(math.ceil((x1 - x0) / c)) + 2 * self.pad
        self.ny = int(math.ceil((y1 - y0) / c)) + 2 * self.pad
        xs = self.x0 + (np.arange(self.nx) + 0.5) * c
        ys = self.y0 + (np.arange(self.ny) + 0.5) * c
        inside = ((ys >= y0) & (ys <= y1))[:, None] & ((xs >= x0) & (xs <= x1))[None, :]
        self.flat = np.where(inside, top, -1e9).astype(float).reshape(-1)
        self.highest = top
        self.footprints = {}

    def footprint(self, tool, shrink):
        key = (tool["number"], shrink)
        if key not in self.footprints:
            r = tool["diameter"] / 2.0 - shrink
            n = int(math.ceil(max(r, 0.0) / self.cell)) + 1
            dj, di = np.mgrid[-n:n + 1, -n:n + 1]
            d = np.hypot(di, dj) * self.cell
            keep = d <= r
            offsets = (dj[keep] * self.nx + di[keep]).astype(np.int64)
            self.footprints[key] = (offsets, surface(tool, d[keep] + shrink))
        return self.footprints[key]

    def index(self, x, y):
        """The cells of the positions, and which of them lie where the grid can hold a tool."""
        i = np.floor((x - self.x0) / self.cell).astype(np.int64)
        j = np.floor((y - self.y0) / self.cell).astype(np.int64)
        usable = (i >= self.pad) & (i < self.nx - self.pad) & (j >= self.pad) & (j < self.ny - self.pad)
        return np.where(usable, j * self.nx + i, 0), usable

    def cut(self, tool, x, y, z):
        cells, usable = self.index(x, y)
        cells, z = cells[usable], z[usable]
        if len(cells) == 0:
            return
        order = np.lexsort((z, cells))
        cells, z = cells[order], z[order]
        first = np.concatenate([[True], cells[1:] != cells[:-1]])
        cells, z = cells[first], z[first]  # the lowest position over each cell
        offsets, lift = self.footprint(tool, 0.0)
        for offset, dz in zip(offsets, lift):
            target = cells + offset
            self.flat[target] = np.minimum(self.flat[target], z + dz)

    def hits(self, x, y, z, tool):
        """Per position: whether stock stands above the tool's cutting surface, the tool taken a
        cell and a half thinner for the grid's coarseness."""
        hit = np.zeros(len(x), dtype=bool)
        cells, usable = self.index(x, y)
        low = np.nonzero(usable & (z < self.highest + TOLERANCE))[0]
        if len(low) == 0:
            return hit
        offsets, lift = self.footprint(tool, 1.5 * self.cell + TOLERANCE)
        cells = cells[low]
        for start in range(0, len(low), 256):
            part = slice(start, start + 256)
            above = self.flat[cells[part, None] + offsets[None, :]] > z[low][part, None] + lift[None, :] + TOLERANCE
            hit[low[part]] = above.any(axis=1)
        return hit


# --- one case --------------------------------------------------------------------------------------

def describe(moves, what, x, y, z, move):
    return "%s at X%.4f Y%.4f Z%.4f (T%d)\n  move %d: %s" % (what, x, y, z, moves.tool[move], move,
                                                            moves.calls[move])


def check(case, folder):
    tools = {int(k): dict(v, number=int(k)) for k, v in case["tools"].items()}
    moves = Moves(interpret(case["program"], case["tools"], folder))
    box = case["stock"]
    margin = max(t["diameter"] for t in tools.values()) / 2.0 + 2.0
    part = Part(case["part"], case.get("to_work", [0, 0, 0]), box[0] - margin, box[1] - margin,
                box[3] + margin, box[4] + margin)
    x, y, z, move = moves.samples()
    kind = moves.kind[move]
    up = moves.straight_up()[move]  # straight up from where it is, a tool meets nothing
    number = moves.tool[move]
    unknown = ~np.isin(number, list(tools)) & (z < box[5] + TOLERANCE)
    if unknown.any():
        k = int(np.argmax(unknown))
        raise Failure(describe(moves, "a move below the stock's top without a known tool", x[k], y[k], z[k], move[k]))

    # The part: every position but those straight up, tool by tool; the first hit fails.
    first = None
    for n, tool in tools.items():
        chosen = np.nonzero((number == n) & ~up)[0]
        hit = chosen[part.hits(x[chosen], y[chosen], z[chosen], tool)]
        if len(hit) and (first is None or hit[0] < first):
            first = hit[0]
    if first is not None:
        what = "a feed move cuts into the part" if kind[first] == 1 else "a rapid move meets the part"
        raise Failure(describe(moves, what, x[first], y[first], z[first], move[first]))

    # The stock: rapids in order, against the cuts of the feeds before them.
    stock = Stock(box, margin)
    done = 0  # positions before this one have cut the stock
    rapids = np.nonzero((moves.kind == 0) & ~moves.straight_up())[0]
    bounds = np.searchsorted(move, np.arange(moves.count + 1))
    for m in rapids:
        lo, hi = bounds[m], bounds[m + 1]
        n = moves.tool[m]
        if n not in tools:
            continue
        hit = stock.hits(x[lo:hi], y[lo:hi], z[lo:hi], tools[n])
        if hit.any():
            feeds = np.arange(done, lo)
            feeds = feeds[(kind[feeds] == 1) & np.isin(number[feeds], list(tools))]
            for t in np.unique(number[feeds]):
                chosen = feeds[number[feeds] == t]
                stock.cut(tools[int(t)], x[chosen], y[chosen], z[chosen])
            done = lo
            hit = stock.hits(x[lo:hi], y[lo:hi], z[lo:hi], tools[n])
        if hit.any():
            k = lo + int(np.argmax(hit))
            raise Failure(describe(moves, "a rapid move meets the stock", x[k], y[k], z[k], m))

    length = np.sqrt(np.diff(x) ** 2 + np.diff(y) ** 2 + np.diff(z) ** 2)
    same = np.diff(move) == 0
    feed = float(np.sum(length[same & (kind[1:] == 1)]))
    rapid = float(np.sum(length[same & (kind[1:] == 0)]))
    return feed, rapid, len(x)


def report(case):
    """The checker's lines for one case, in a folder of this process's own."""
    folder = WORKER_FOLDER or tempfile.mkdtemp(prefix="kcad-gouge-")
    try:
        feed, rapid, positions = check(case, folder)
        return "%s ok %.3f %.3f %d\n" % (case["name"], feed, rapid, positions)
    except Failure as failure:
        text = str(failure).split("\n")
        lines = ["%s FAIL %s" % (case["name"], text[0])] + text[1:]
        if "layout" in case:
            lines.append("  layout: %s" % json.dumps(case["layout"]))
        return "\n".join(lines) + "\n"


WORKER_FOLDER = None


def start_worker(root):
    global WORKER_FOLDER
    WORKER_FOLDER = tempfile.mkdtemp(prefix="worker-", dir=root)


# The grids of each case are freshly allocated arrays of a few megabytes: kept in the heap rather
# than mapped and unmapped for each, they cost no page faults after the first case.
HEAP = {"MALLOC_MMAP_THRESHOLD_": "33554432", "MALLOC_TRIM_THRESHOLD_": "1073741824",
        "MALLOC_TOP_PAD_": "268435456"}


def cases_from(argument):
    """The cases of the input file, or, for "-", one case per line of standard input as it comes."""
    if argument != "-":
        with open(argument, encoding="utf-8") as source:
            yield from json.load(source)["cases"]
        return
    for line in sys.stdin:
        if line.strip():
            yield json.loads(line)


def main():
    if any(os.environ.get(key) != value for key, value in HEAP.items()):
        os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, **HEAP))
    cases = cases_from(sys.argv[1])
    workers = max(1, min(4, len(os.sched_getaffinity(0))))
    with tempfile.TemporaryDirectory(prefix="kcad-gouge-") as root:
        if workers == 1:
            start_worker(root)
            answers = map(report, cases)
            for answer in answers:
                sys.stdout.write(answer)
                sys.stdout.flush()
        else:
            with multiprocessing.get_context("fork").Pool(workers, start_worker, (root,)) as pool:
                for answer in pool.imap(report, cases):
                    sys.stdout.write(answer)
                    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
