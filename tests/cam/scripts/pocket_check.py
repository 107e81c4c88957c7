#!/usr/bin/python3
"""Measures pocket toolpaths against their regions with Shapely, as a reader that shares no code
with the program: the area a tool of a given radius covers moving along given paths, and how near
given points come to the region's walls.

Input: a JSON file {"cases": [{"region": [ring, ...], "shrink": d, "cover": {"radius": r, "paths":
[path, ...]}, "points": {"name": [point, ...], ...}}, ...]}; rings combine even-odd, points are
[x, y]; the optional "shrink" first takes the region d inward (Shapely's own round buffer).
Output, per case i: "i cover <area>" and "i uncovered <largest uncovered piece's area>" when asked,
and "i <name> <nearest distance> <points outside>".
"""
import json
import sys
from functools import reduce

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely.prepared import prep


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        cases = json.load(source)["cases"]
    for index, case in enumerate(cases):
        region = reduce(lambda a, b: a.symmetric_difference(b), (Polygon(r) for r in case["region"]))
        if "shrink" in case:
            region = region.buffer(-case["shrink"], resolution=64)
        walls = region.boundary
        if "cover" in case:
            radius = case["cover"]["radius"]
            swept = unary_union([
                (LineString(path) if len(path) > 1 else Point(path[0])).buffer(radius, resolution=64)
                for path in case["cover"]["paths"]
            ])
            print("%d cover %.6f" % (index, swept.intersection(region).area))
            left = region.difference(swept)
            pieces = getattr(left, "geoms", [left])
            print("%d uncovered %.6f" % (index, max((p.area for p in pieces), default=0.0)))
        inside = prep(region.buffer(1e-7))
        for name, points in case.get("points", {}).items():
            nearest = min((walls.distance(Point(p)) for p in points), default=1e308)
            outside = sum(1 for p in points if not inside.contains(Point(p)))
            print("%d %s %.9f %d" % (index, name, nearest, outside))


if __name__ == "__main__":
    main()
