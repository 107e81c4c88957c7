#!/usr/bin/python3
"""Measures with Shapely how near a tool centre comes to a region's walls, as a reader that shares
no code with the program: every straight piece the centre travels is measured whole against the
walls (arcs come as fine chords), so no sample spacing hides a dip between samples.

Input: a JSON file {"cases": [{"region": [ring, ...], "pieces": {"name": [[x0, y0, x1, y1], ...],
...}}, ...]}; rings combine even-odd. Output, per case i and name: "i <name> <nearest distance of
any piece to the walls> <pieces not inside the region> <x> <y>", x and y being the point of the
nearest piece that comes closest.
"""
import json
import sys
from functools import reduce

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import nearest_points
from shapely.prepared import prep


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        cases = json.load(source)["cases"]
    for index, case in enumerate(cases):
        region = reduce(lambda a, b: a.symmetric_difference(b), (Polygon(r) for r in case["region"]))
        walls = region.boundary
        inside = prep(region.buffer(1e-7))
        for name, pieces in case["pieces"].items():
            nearest = 1e308
            where = (0.0, 0.0)
            outside = 0
            for x0, y0, x1, y1 in pieces:
                piece = Point(x0, y0) if (x0, y0) == (x1, y1) else LineString([(x0, y0), (x1, y1)])
                distance = walls.distance(piece)
                if distance < nearest:
                    nearest = distance
                    where = nearest_points(piece, walls)[0].coords[0]
                if not inside.contains(piece):
                    outside += 1
            print("%d %s %.9f %d %.4f %.4f" % (index, name, nearest, outside, where[0], where[1]))


if __name__ == "__main__":
    main()
