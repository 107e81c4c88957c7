#!/usr/bin/python3
"""Checks with Shapely that adaptive links run through cleared space only: the tool's discs swept
along every cut (and the entry) so far, shrunk by the tool's radius less a margin, must hold every
sample of the next link.

Input: a JSON file {"radius": r, "margin": m, "steps": [{"sweep": [[x, y], ...]} or {"link":
[[x, y], ...]}, ...]}, in toolpath order. Output: "links <samples checked> <samples outside>".
"""
import json
import sys

from shapely.geometry import LineString, Point
from shapely.prepared import prep


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        data = json.load(source)
    radius = data["radius"]
    margin = data["margin"]
    swept = None
    safe = None
    checked = 0
    outside = 0
    for step in data["steps"]:
        if "sweep" in step:
            path = step["sweep"]
            disc = (LineString(path) if len(path) > 1 else Point(path[0])).buffer(radius, resolution=32)
            swept = disc if swept is None else swept.union(disc)
            safe = None
        else:
            if safe is None:
                safe = prep(swept.buffer(-(radius - margin), resolution=32))
            for p in step["link"]:
                checked += 1
                if not safe.contains(Point(p)):
                    outside += 1
    print("links %d %d" % (checked, outside))


if __name__ == "__main__":
    main()
