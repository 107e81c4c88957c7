"""The session the identity check records: its input files and its MCP messages, in order. The
calls cover sketches, features, sheet metal, exchange, scans, CAM with posting, assemblies and
saved projects, then every tool once with arguments it must refuse."""
import json
import math
import struct

PROTOCOL = "2025-06-18"


# ---------------------------------------------------------------------------------------------
# Input files

def box_triangles(x0, y0, z0, x1, y1, z1, cells):
    """A closed box as triangles, each side cut into cells x cells squares, wound outwards."""
    corners = [(x0, y0, z0), (x1, y1, z1)]
    triangles = []

    def side(origin, u, v):
        for i in range(cells):
            for j in range(cells):
                def at(a, b):
                    return tuple(origin[k] + u[k] * a / cells + v[k] * b / cells for k in range(3))
                p, q, r, s = at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)
                triangles.append((p, q, r))
                triangles.append((p, r, s))

    dx, dy, dz = x1 - x0, y1 - y0, z1 - z0
    side((x0, y0, z0), (0, dy, 0), (dx, 0, 0))  # bottom, outwards -z
    side((x0, y0, z1), (dx, 0, 0), (0, dy, 0))  # top
    side((x0, y0, z0), (dx, 0, 0), (0, 0, dz))  # front, -y
    side((x0, y1, z0), (0, 0, dz), (dx, 0, 0))  # back
    side((x0, y0, z0), (0, 0, dz), (0, dy, 0))  # left, -x
    side((x1, y0, z0), (0, dy, 0), (0, 0, dz))  # right
    del corners
    return triangles


def cylinder_triangles(radius, height, sides, rings):
    triangles = []
    for ring in range(rings):
        z0, z1 = height * ring / rings, height * (ring + 1) / rings
        for k in range(sides):
            a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
            p = (radius * math.cos(a0), radius * math.sin(a0))
            q = (radius * math.cos(a1), radius * math.sin(a1))
            triangles.append(((p[0], p[1], z0), (q[0], q[1], z0), (q[0], q[1], z1)))
            triangles.append(((p[0], p[1], z0), (q[0], q[1], z1), (p[0], p[1], z1)))
    for k in range(sides):
        a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        p = (radius * math.cos(a0), radius * math.sin(a0))
        q = (radius * math.cos(a1), radius * math.sin(a1))
        triangles.append(((0, 0, 0), (q[0], q[1], 0), (p[0], p[1], 0)))
        triangles.append(((0, 0, height), (p[0], p[1], height), (q[0], q[1], height)))
    return triangles


def normal(t):
    u = [t[1][k] - t[0][k] for k in range(3)]
    v = [t[2][k] - t[0][k] for k in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(c * c for c in n)) or 1.0
    return [c / length for c in n]


def binary_stl(triangles):
    data = b"identity check".ljust(80, b" ") + struct.pack("<I", len(triangles))
    for t in triangles:
        data += struct.pack("<12fH", *normal(t), *t[0], *t[1], *t[2], 0)
    return data


def ascii_stl(triangles):
    lines = ["solid part"]
    for t in triangles:
        lines.append(" facet normal %.6f %.6f %.6f" % tuple(normal(t)))
        lines.append("  outer loop")
        for p in t:
            lines.append("   vertex %.6f %.6f %.6f" % p)
        lines.append("  endloop")
        lines.append(" endfacet")
    lines.append("endsolid part")
    return ("\n".join(lines) + "\n").encode()


def indexed(triangles):
    points, faces, index = [], [], {}
    for t in triangles:
        face = []
        for p in t:
            key = tuple(round(c, 9) for c in p)
            if key not in index:
                index[key] = len(points)
                points.append(key)
            face.append(index[key])
        faces.append(face)
    return points, faces


def obj(triangles):
    points, faces = indexed(triangles)
    lines = ["v %.6f %.6f %.6f" % p for p in points] + ["f %d %d %d" % tuple(i + 1 for i in f) for f in faces]
    return ("\n".join(lines) + "\n").encode()


def ply_ascii(triangles):
    points, faces = indexed(triangles)
    head = ["ply", "format ascii 1.0", "element vertex %d" % len(points), "property float x",
            "property float y", "property float z", "element face %d" % len(faces),
            "property list uchar int vertex_indices", "end_header"]
    body = ["%.6f %.6f %.6f" % p for p in points] + ["3 %d %d %d" % tuple(f) for f in faces]
    return ("\n".join(head + body) + "\n").encode()


def ply_binary(triangles):
    points, faces = indexed(triangles)
    head = ["ply", "format binary_big_endian 1.0", "element vertex %d" % len(points), "property float x",
            "property float y", "property float z", "element face %d" % len(faces),
            "property list uchar int vertex_indices", "end_header"]
    data = ("\n".join(head) + "\n").encode()
    for p in points:
        data += struct.pack(">3f", *p)
    for f in faces:
        data += struct.pack(">B3i", 3, *f)
    return data


def xyz_cloud():
    """Points on the faces of a 20 x 20 x 10 box, 1 mm apart, with a little waviness."""
    lines = []
    for i in range(21):
        for j in range(21):
            lines.append("%.4f %.4f %.4f" % (i, j, 10 + 0.01 * math.sin(i)))
            lines.append("%.4f %.4f %.4f" % (i, j, 0))
    for i in range(21):
        for k in range(1, 10):
            lines.append("%d %d %d" % (i, 0, k))
            lines.append("%d %d %d" % (i, 20, k))
            lines.append("%d %d %d" % (0, i, k))
            lines.append("%d %d %d" % (20, i, k))
    return ("\n".join(lines) + "\n").encode()


def dxf():
    entities = [
        ("LINE", [(8, "0"), (10, 0), (20, 0), (30, 0), (11, 40), (21, 0), (31, 0)]),
        ("LINE", [(8, "0"), (10, 40), (20, 0), (30, 0), (11, 40), (21, 25), (31, 0)]),
        ("LINE", [(8, "0"), (10, 40), (20, 25), (30, 0), (11, 0), (21, 25), (31, 0)]),
        ("LINE", [(8, "0"), (10, 0), (20, 25), (30, 0), (11, 0), (21, 0), (31, 0)]),
        ("CIRCLE", [(8, "0"), (10, 20), (20, 12.5), (30, 0), (40, 5)]),
        ("ARC", [(8, "0"), (10, 8), (20, 8), (30, 0), (40, 3), (50, 0), (51, 180)]),
    ]
    lines = ["0", "SECTION", "2", "ENTITIES"]
    for kind, codes in entities:
        lines += ["0", kind]
        for code, value in codes:
            lines += [str(code), str(value)]
    lines += ["0", "ENDSEC", "0", "EOF"]
    return ("\n".join(lines) + "\n").encode()


def svg():
    return (b'<svg xmlns="http://www.w3.org/2000/svg" width="60mm" height="40mm" viewBox="0 0 60 40">'
            b'<rect x="5" y="5" width="50" height="30"/>'
            b'<circle cx="30" cy="20" r="8"/>'
            b'<path d="M 10 10 L 20 10 Q 25 15 20 20 C 15 25 12 22 10 20 Z"/>'
            b'<polygon points="40,10 50,10 45,18"/></svg>')


def fixtures():
    cube = box_triangles(0, 0, 0, 20, 20, 10, 1)
    fine = box_triangles(0, 0, 0, 20, 20, 10, 4)
    cylinder = cylinder_triangles(8, 20, 48, 6)
    open_cube = cube[:-1]
    return {
        "cube.stl": binary_stl(cube),
        "cube_ascii.stl": ascii_stl(cube),
        "open_cube.stl": binary_stl(open_cube),
        "fine_box.stl": binary_stl(fine),
        "cylinder.stl": binary_stl(cylinder),
        "cylinder.obj": obj(cylinder),
        "fine_box.ply": ply_ascii(fine),
        "fine_box_be.ply": ply_binary(fine),
        "cloud.xyz": xyz_cloud(),
        "plate.dxf": dxf(),
        "shapes.svg": svg(),
        "broken.stl": b"solid x\n facet normal 0 0 1\n outer loop\n vertex 0 0\n",
        "empty.stl": b"",
        "not_json.json": b"{ not json",
        "picture.png": png(),
    }


# ---------------------------------------------------------------------------------------------
# The calls

def calls_of(work):
    inp = work + "/in/"
    out = work + "/out/"
    calls = []

    def c(_tool, **args):
        calls.append((_tool, args))

    # Sketches: every entity kind, constraints, editing operations and patterns.
    c("create_sketch", plane="XY")
    c("add_rectangle", sketch="Sketch1", x1=0, y1=0, x2=60, y2=40)
    c("add_circle", sketch="Sketch1", cx=30, cy=20, diameter=12)
    c("add_line", sketch="Sketch1", x1=-10, y1=-10, x2=70, y2=-10, construction=True)
    c("add_arc", sketch="Sketch1", cx=10, cy=10, radius=4, start_angle=0, sweep_angle=90)
    c("add_arc", sketch="Sketch1", x1=45, y1=10, x2=50, y2=15, x3=55, y3=10)
    c("add_point", sketch="Sketch1", x=5, y=35)
    c("add_polygon", sketch="Sketch1", cx=48, cy=28, sides=6, across_flats=6)
    c("add_slot", sketch="Sketch1", x1=8, y1=28, x2=20, y2=28, width=4)
    c("add_spline", sketch="Sketch1", points="0,50; 10,55; 20,50; 30,58")
    c("add_text", sketch="Sketch1", text="Kx", x=2, y=-30, height=8)
    c("get_sketch", sketch="Sketch1")
    c("add_constraint", sketch="Sketch1", type="coincident", a="Rectangle1.bottom_left", b="Origin")
    c("add_constraint", sketch="Sketch1", type="horizontal", a="Line1")
    c("add_constraint", sketch="Sketch1", type="diameter", a="Circle1", value=12)
    c("add_constraint", sketch="Sketch1", type="distance", a="Circle1.center", b="Rectangle1.bottom_left", value=36)
    c("edit_constraint", sketch="Sketch1", constraint="Diameter1", value=14)
    c("move_dimension", sketch="Sketch1", constraint="Diameter1", x=40, y=30)
    c("add_constraint", sketch="Sketch1", type="radius", a="Circle1", value=3)
    c("delete_constraint", sketch="Sketch1", constraint="Distance1")
    c("move_sketch_point", sketch="Sketch1", point="Point1", x=6, y=34)
    c("set_construction", sketch="Sketch1", entity="Point1", construction=True)
    c("edit_sketch_entity", sketch="Sketch1", entity="Slot1", width=5)
    c("edit_sketch_entity", sketch="Sketch1", entity="Polygon1", sides=8)
    c("edit_sketch_entity", sketch="Sketch1", entity="Text1", text="KV", bold=True)
    c("test_inspect_sketch", sketch="Sketch1")
    c("create_sketch", plane="XZ", name="Profile")
    c("add_line", sketch="Profile", x1=0, y1=0, x2=30, y2=0)
    c("add_line", sketch="Profile", x1=30, y1=0, x2=30, y2=20)
    c("add_line", sketch="Profile", x1=30, y1=20, x2=0, y2=20)
    c("add_line", sketch="Profile", x1=0, y1=20, x2=0, y2=0)
    c("add_line", sketch="Profile", x1=-5, y1=10, x2=40, y2=10)
    c("trim", sketch="Profile", entity="Line5", x=-2, y=10)
    c("extend", sketch="Profile", entity="Line5", x=39, y=10)
    c("sketch_fillet", sketch="Profile", corner="Line1.end", radius=3)
    c("sketch_chamfer", sketch="Profile", corner="Line3.end", distance=2)
    c("offset", sketch="Profile", entities="Line1", distance=2, x=15, y=5)
    c("mirror", sketch="Profile", entities="Line2", line="Line4")
    c("move_entities", sketch="Profile", entities="Line5", x=1, y=0)
    c("group", sketch="Profile", entities="Line1; Line2")
    c("ungroup", sketch="Profile", entities="Line1")
    c("delete_sketch_entity", sketch="Profile", entity="Line5")
    c("get_sketch", sketch="Profile")
    c("create_sketch", plane="XY", name="Pattern")
    c("add_circle", sketch="Pattern", cx=5, cy=5, radius=1)
    c("sketch_pattern_rectangular", sketch="Pattern", entities="Circle1", count=3, spacing=4, count2=2, spacing2=6)
    c("sketch_pattern_circular", sketch="Pattern", entities="Circle1", count=4, angle=360, center="Origin")
    c("add_line", sketch="Pattern", x1=0, y1=-20, x2=30, y2=-20, construction=True)
    c("add_circle", sketch="Pattern", cx=0, cy=-20, radius=0.5)
    c("sketch_pattern_path", sketch="Pattern", entities="Circle", path="Line1", count=4)
    c("edit_sketch_pattern", sketch="Pattern", pattern="Pattern1", count=4)
    c("add_text", sketch="Pattern", text="AB", x=0, y=20, height=5)
    c("text_to_outlines", sketch="Pattern", entity="Text1")
    c("add_rectangle", sketch="Pattern", x1=40, y1=0, x2=50, y2=10)
    c("explode", sketch="Pattern", entity="Rectangle1")
    c("get_sketch", sketch="Pattern")
    c("undo")
    c("redo")
    c("set_parameter", name="width", expression="50 mm", comment="plate width")
    c("set_parameter", name="depth", expression="width / 2")
    c("set_parameter", name="bad", expression="width +")
    c("rename_parameter", name="depth", to="plate_depth")
    c("delete_parameter", name="plate_depth")
    c("test_inspect_document")

    # Solids: extrudes of every kind, edits, finishing features, holes and threads.
    c("create_sketch", plane="XY", name="Base")
    c("add_rectangle", sketch="Base", x1=0, y1=0, x2=80, y2=50)
    c("extrude", sketch="Base", distance=20)
    c("get_body", body="Body1", elements="edges", limit=6)
    c("fillet", body="Body1", edges="Body1/Edge(Extrude1.side.Rectangle1.left, Extrude1.side.Rectangle1.top)", radius=3)
    c("chamfer", body="Body1", edges="Body1/Edge(Extrude1.side.Rectangle1.bottom, Extrude1.side.Rectangle1.left)", distance=2)
    c("edit_feature", feature="Fillet1", radius=4)
    c("create_sketch", on="Body1/Extrude1.end", name="Top")
    c("add_circle", sketch="Top", cx=0, cy=0, radius=8)
    c("extrude", sketch="Top", distance=-6, operation="cut")
    c("edit_feature", feature="Extrude2", distance=-8)
    c("edit_feature", feature="Extrude2", extent="symmetric")
    c("undo")
    c("create_sketch", on="Body1/Extrude1.end", name="BossSketch")
    c("add_rectangle", sketch="BossSketch", x1=20, y1=5, x2=30, y2=15)
    c("extrude", sketch="BossSketch", distance=5, name="Boss")
    c("extrude", sketch="Base", distance=10, thickness=2, body="Thin", name="ThinWall")
    c("extrude", sketch="Base", distance=5, distance2=5, extent="two_sides", body="Twin")
    c("get_body", body="Body1", elements="faces", limit=5)
    c("create_sketch", on="Body1/Extrude1.start", name="Holes")
    c("add_point", sketch="Holes", x=-10, y=-20)
    c("add_point", sketch="Holes", x=-30, y=-20)
    c("hole", sketch="Holes", target="Body1", diameter=5, depth=10)
    c("edit_hole", feature="Hole1", kind="counterbore", counterbore_diameter=9, counterbore_depth=3)
    c("create_sketch", on="Body1/Extrude1.start", name="Tapped")
    c("add_point", sketch="Tapped", x=-60, y=-20)
    c("hole", sketch="Tapped", target="Body1", size="M6", through=True)
    c("edit_hole", feature="Hole2", modeled=True)
    c("edit_hole", feature="Hole2", kind="countersink", countersink_diameter=12)
    c("create_box", width=20, depth=20, height=30, x=120, name="Post")
    c("get_body", body="Post", elements="faces")
    c("create_sketch", on="Post/Post.top", name="PostTop")
    c("add_circle", sketch="PostTop", cx=0, cy=0, radius=6)
    c("extrude", sketch="PostTop", distance=15, operation="join", target="Post", name="Pin")
    c("get_body", body="Post", elements="faces")
    c("thread", body="Post", face="Post/Pin.side.Circle1", size="M12", length=10)
    c("edit_thread", feature="Thread1", modeled=True)
    c("edit_thread", feature="Thread1", length=12, modeled=False)
    c("shell", body="Thin", faces="Thin/ThinWall.end", thickness=1)
    c("create_box", width=30, depth=30, height=30, x=-100, name="Cup")
    c("shell", body="Cup", faces="Cup/Cup.top", thickness=2)
    c("edit_feature", feature="Shell2", thickness=3)
    c("measure", first="Body1/Extrude1.start", second="Body1/Extrude1.end")
    c("measure", first="Post", second="Body1")
    c("create_sketch", plane="XZ", name="Ring")
    c("add_rectangle", sketch="Ring", x1=40, y1=0, x2=50, y2=10)
    c("add_line", sketch="Ring", x1=0, y1=0, x2=0, y2=20, construction=True)
    c("revolve", sketch="Ring", axis="Ring/Line1")
    c("edit_revolve", feature="Revolve1", angle=180, symmetric=True)
    c("revolve", sketch="Ring", axis="Z", angle=0)
    c("create_sketch", plane="YZ", name="SweepProfile")
    c("add_circle", sketch="SweepProfile", cx=0, cy=0, radius=2)
    c("create_sketch", plane="XY", name="SweepPath")
    c("add_line", sketch="SweepPath", x1=0, y1=0, x2=30, y2=0)
    c("add_arc", sketch="SweepPath", cx=30, cy=10, radius=10, start_angle=-90, sweep_angle=90)
    c("sweep", sketch="SweepProfile", path="SweepPath/Line1; SweepPath/Arc1")
    c("edit_sweep", feature="Sweep1", follow=False)
    c("add_plane", kind="offset", references="XY", distance=40, name="High")
    c("create_sketch", on="High", name="LoftTop")
    c("add_circle", sketch="LoftTop", cx=200, cy=0, radius=5)
    c("create_sketch", plane="XY", name="LoftBottom")
    c("add_rectangle", sketch="LoftBottom", x1=190, y1=-10, x2=210, y2=10)
    c("loft", sections="LoftBottom; LoftTop")
    c("edit_loft", feature="Loft1", ruled=True)
    c("edit_plane", plane="High", distance=45)
    c("add_plane", kind="angle", references="Body1/Extrude1.side.Rectangle1.left", angle=30)
    c("add_plane", kind="midplane", references="Body1/Extrude1.start; Body1/Extrude1.end")
    c("pattern_rectangular", features="Hole1", direction="X", count=3, spacing=-15, target="Body1")
    c("edit_pattern_rectangular", feature="RectangularPattern1", count=2)
    c("pattern_circular", features="Pin", axis="Z", count=3, angle=90, target="Post")
    c("mirror_features", features="Extrude2", plane="YZ", target="Body1")
    c("mirror_body", source="Post", plane="YZ")
    c("combine", target="Body1", tools="Body3", operation="cut", keep=True)
    c("split_body", tool="Section1", target="Cup")
    c("pattern_bodies", bodies="Twin", pattern="rectangular", direction="Y", count=2, spacing=80)
    c("edit_pattern", pattern_set="Pattern1", count=3)
    c("create_sketch", plane="XY", name="Projected")
    c("project", sketch="Projected", references="Body1/Extrude1.side.Rectangle1.left")
    c("delete_faces", faces="Post/Pin.end", target="Post")
    c("suppress_feature", feature="Chamfer1", suppressed=True)
    c("suppress_feature", feature="Chamfer1", suppressed=False)
    c("roll_back", to="Fillet1")
    c("get_body", body="Body1")
    c("roll_back", to="")
    c("move_step", step="Chamfer1", before="Fillet1")
    c("undo")
    c("delete_object", object="Twin", with_dependents=True)
    c("undo")
    c("set_visibility", object="Thin", visible=False)
    c("list_materials")
    c("set_material", objects="Body1", material="aluminum_6061")
    c("set_appearance", targets="Post", appearance="#3366cc")
    c("rename_object", object="Post", name="Column")
    c("undo")
    c("set_units", length="in")
    c("get_body", body="Post")
    c("get_sketch", sketch="Base")
    c("set_units", length="mm")
    c("get_body", body="Body1", elements="faces")
    c("get_body", body="Post", elements="edges")
    c("test_inspect_document")

    # Assemblies.
    c("make_component", bodies="Post", name="Pillar")
    c("add_instance", component="Pillar", x=0, y=100, z=0)
    c("add_instance", component="Pillar", x=50, y=100, z=0, axis="Z", angle=45)
    c("move_instance", instance="Pillar:2", x=60)
    c("ground_instance", instance="Pillar:1", grounded=True)
    c("add_connection", type="fixed", first="Pillar:1", second="Pillar:2")
    c("edit_connection", connection="Connection1", offset=5)
    c("add_connection", type="hinge", first="Pillar:2", second="Pillar:3")
    c("pattern_instances", instances="Pillar:1", pattern="rectangular", direction="X", count=2, spacing=40)
    c("edit_component", component="Pillar")
    c("edit_component", component="")
    c("test_inspect_document")

    # Sheet metal.
    c("create_sketch", plane="XY", name="SheetProfile")
    c("add_line", sketch="SheetProfile", x1=300, y1=50, x2=300, y2=0)
    c("add_line", sketch="SheetProfile", x1=300, y1=0, x2=330, y2=0)
    c("sheet_flange", sketch="SheetProfile", thickness=2, bend_radius=2, width=40, body="Sheet")
    c("edit_sheet_flange", feature="Flange1", thickness=1.5)
    c("get_body", body="Sheet", elements="edges")
    c("edge_flange", edge="Sheet/Edge(Flange1.side.Line2, Flange1.tip.end)", length=10, target="Sheet")
    c("hem", edge="Sheet/Edge(Flange1.side.Line1, Flange1.tip.start)", length=5, target="Sheet")
    c("sheet_rules", target="Sheet", k_factor=0.4)
    c("edit_sheet_rules", feature="SheetMetal1", bend_table="90, 2, 3.4")
    c("unfold", target="Sheet")
    c("fold", target="Sheet")
    c("edit_fold", feature="Fold1", open=False)
    c("open_flat_pattern", body="Sheet")
    c("export_flat", body="Sheet", path=out + "flat.dxf")
    c("export_flat", body="Sheet", path=out + "flat.svg", unit="in")
    c("create_sketch", plane="XY", name="Plate")
    c("add_rectangle", sketch="Plate", x1=400, y1=0, x2=460, y2=40)
    c("sheet_flange", sketch="Plate", thickness=1, body="Plate1")
    c("get_body", body="Plate1", elements="edges")
    c("edge_flange", edge="Plate1/Edge(Flange2.end, Flange2.side.Rectangle1.top)", length=12, target="Plate1")
    c("open_flat_pattern", body="Plate1")
    c("export_flat", body="Plate1", path=out + "plate_flat.dxf")
    c("test_inspect_document")

    # Exchange: models out and back in, drawings in and sketches out.
    c("export_model", path=out + "all.stl")
    c("export_model", path=out + "body1_ascii.stl", bodies="Body1", binary=False, unit="in")
    c("export_model", path=out + "body1.step", bodies="Body1")
    c("export_model", path=out + "coarse.stl", bodies="Body1; Post", deflection=0.5)
    c("export_model", path=out + "feet.stl", bodies="Post", unit="ft")
    c("import_model", path=out + "body1.step")
    c("import_model", path=inp + "cube.stl")
    c("import_model", path=inp + "cube_ascii.stl", unit="in")
    c("import_model", path=inp + "open_cube.stl")
    c("import_model", path=inp + "broken.stl")
    c("import_model", path=inp + "empty.stl")
    c("import_model", path=inp + "missing.stl")
    c("import_model", path=inp + "cylinder.stl", unit="cm")
    c("import_model", path=out + "coarse.stl")
    c("import_model", path=out + "body1_ascii.stl", unit="in")
    c("import_model", path=inp + "plate.dxf")
    c("create_sketch", plane="XY", name="Imported")
    c("import_drawing", sketch="Imported", path=inp + "plate.dxf")
    c("import_drawing", sketch="Imported", path=inp + "shapes.svg", place="corner", x=100, y=0)
    c("import_drawing", sketch="Imported", path=inp + "plate.dxf", scale=2, construction=True)
    c("import_drawing", sketch="Imported", path=inp + "missing.dxf")
    c("import_drawing", sketch="Imported", path=out + "flat.dxf", x=-200)
    c("get_sketch", sketch="Imported")
    c("export_sketch", sketch="Imported", path=out + "imported.dxf")
    c("export_sketch", sketch="Imported", path=out + "imported.svg", construction=True)
    c("export_sketch", sketch="Sketch1", path=out + "sketch1.dxf", unit="in")
    c("test_inspect_document")

    # Scans: every reader, repairs, sections, fits, deviation and every writer.
    c("import_scan", path=inp + "fine_box.stl")
    c("import_scan", path=inp + "fine_box.ply", name="PlyBox")
    c("import_scan", path=inp + "fine_box_be.ply", name="PlyBig")
    c("import_scan", path=inp + "cylinder.obj")
    c("import_scan", path=inp + "cloud.xyz", unit="mm")
    c("import_scan", path=inp + "cube_ascii.stl", unit="cm", name="Small")
    c("import_scan", path=inp + "cylinder.stl", name="CylinderStl")
    c("import_scan", path=inp + "open_cube.stl")
    c("import_scan", path=inp + "broken.stl")
    c("import_scan", path=inp + "empty.stl")
    c("import_scan", path=inp + "missing.stl")
    c("import_scan", path=out + "all.stl", name="AllBodies")
    c("import_scan", path=out + "body1_ascii.stl", unit="in", name="AsciiBody")
    c("repair_scan", scan="fine_box", operation="decimate", share=50)
    c("repair_scan", scan="fine_box", operation="smooth", iterations=2, strength=30)
    c("repair_scan", scan="fine_box", operation="refine", size=4)
    c("repair_scan", scan="open_cube", operation="fill_holes")
    c("repair_scan", scan="PlyBox", operation="clean")
    c("repair_scan", scan="cloud", operation="mesh")
    c("repair_scan", scan="CylinderStl", operation="decimate", triangles=200)
    c("scan_regions", scan="PlyBig", sensitivity=50)
    c("extract_scan", scan="PlyBig", kind="plane", region=1)
    c("extract_scan", scan="cylinder", kind="cylinder", point="8, 0, 10")
    c("extract_scan", scan="CylinderStl", kind="auto", triangle=5)
    c("move_scan", scan="PlyBox", x=5, rotate_z=10)
    c("align_scan", scan="PlyBox", reset=True)
    c("align_scan", scan="PlyBig", primary="Plane1", primary_to="XY")
    c("section_scan", scan="PlyBig", plane="XY", offset=5)
    c("section_scan", scan="CylinderStl", plane="XZ", arcs=True)
    c("outline_scan", scan="cylinder", plane="XY")
    c("scan_to_body", scan="Small")
    c("scan_to_body", scan="open_cube")
    c("create_box", width=20, depth=20, height=10, x=0, y=0, z=0, name="Gauge")
    c("add_deviation", scan="fine_box", body="Gauge", tolerance=0.1)
    c("edit_deviation", deviation="Deviation1", tolerance=0.05)
    c("export_scan", scan="fine_box", path=out + "fine_box.stl")
    c("export_scan", scan="PlyBig", path=out + "plybig.ply")
    c("export_scan", scan="cylinder", path=out + "cylinder.obj")
    c("export_scan", scan="cloud", path=out + "cloud.xyz")
    c("export_scan", scan="PlyBox", path=out + "plybox.stl")
    c("export_scan", scan="AsciiBody", path=out + "asciibody.stl")
    c("import_scan", path=out + "plybig.ply", name="PlyAgain")
    c("import_scan", path=out + "cylinder.obj", name="ObjAgain")
    c("import_scan", path=out + "cloud.xyz", name="CloudAgain")
    c("import_scan", path=out + "fine_box.stl", name="StlAgain")
    c("test_inspect_document")

    # CAM: libraries, machines, setups, operations of several strategies, posting.
    c("import_tool_library", path=inp + "fusion_export.json")
    c("import_tool_library", path=inp + "not_json.json")
    c("import_tool_library", path=inp + "fusion_export.json", replace=True)
    c("list_tool_libraries")
    c("list_tool_libraries", library="Shop")
    c("list_machines")
    c("list_posts")
    c("save_machine", machine=lambda replies: machine_from(replies))
    c("list_machines")
    c("create_sketch", plane="XY", name="CamBase")
    c("add_rectangle", sketch="CamBase", x1=600, y1=0, x2=680, y2=50)
    c("extrude", sketch="CamBase", distance=15, name="Stock", body="Block")
    c("create_sketch", on="Block/Stock.end", name="CamPocket")
    c("add_rectangle", sketch="CamPocket", x1=-20, y1=-10, x2=20, y2=10)
    c("extrude", sketch="CamPocket", distance=-5, operation="cut", name="PocketCut")
    c("create_sketch", on="Block/Stock.end", name="CamHoles")
    c("add_point", sketch="CamHoles", x=-32, y=-17)
    c("add_point", sketch="CamHoles", x=32, y=17)
    c("hole", sketch="CamHoles", target="Block", diameter=6, depth=8)
    c("add_setup", machine="generic-linuxcnc-mill", bodies="Block")
    c("add_operation", setup="Setup1", strategy="facing", library="Shop", tool=5)
    c("add_operation", setup="Setup1", strategy="pocket", library="Shop", tool=5, geometry="Block/PocketCut.end")
    c("add_operation", setup="Setup1", strategy="adaptive", library="Shop", tool=7, geometry="Block/PocketCut.end")
    c("add_operation", setup="Setup1", strategy="contour", library="Shop", tool=5, geometry="Block/Stock.end", tabs=True)
    c("add_operation", setup="Setup1", strategy="drilling", library="Shop", tool=9, geometry="Block/Hole1.wall", cycle="peck")
    c("add_operation", setup="Setup1", strategy="chamfer", library="Shop", tool=11, geometry="Block/Stock.end", chamfer_width=0.5)
    c("add_operation", setup="Setup1", strategy="trace", library="Shop", tool=7, geometry="Block/PocketCut.end", depth=0.5)
    c("add_operation", setup="Setup1", strategy="pocket", library="Shop", tool=99, geometry="Block/PocketCut.end")
    c("add_operation", setup="Setup1", strategy="pocket", library="Shop", tool=5, geometry="Block/Stock.start; x")
    c("edit_operation", operation="Pocket1", stepover=40, stepdown=2)
    c("edit_operation", operation="Contour1", side="inside")
    c("edit_operation", operation="Facing1", rpm=9000, feed=900, coolant="mist")
    c("get_operation", operation="Pocket1")
    c("get_operation", operation="Drilling1")
    c("get_operation", operation="Adaptive1")
    c("post_setup", setup="Setup1")
    c("post_setup", setup="Setup1", path=out + "setup1.ngc")
    c("edit_setup", setup="Setup1", work_offset="G55", program_name="1234", stock="box", stock_side=2)
    c("post_setup", setup="Setup1", path=out + "setup1_g55.ngc")
    c("add_setup", machine="generic-grbl-router", bodies="Block", name="Router")
    c("add_operation", setup="Router", strategy="contour", library="Shop", tool=5, geometry="Block/Stock.end")
    c("post_setup", setup="Router", path=out + "router.nc")
    c("add_setup", machine="generic-linuxcnc-mill", bodies="Block", post="fanuc", name="Fanuc")
    c("add_operation", setup="Fanuc", strategy="pocket", library="Shop", tool=5, geometry="Block/PocketCut.end")
    c("add_operation", setup="Fanuc", strategy="drilling", library="Shop", tool=9, geometry="Block/Hole1.wall")
    c("post_setup", setup="Fanuc", path=out + "fanuc.nc")
    c("delete_object", object="Adaptive1")
    c("undo")
    c("test_inspect_document")

    # Projects: saved, opened, saved again; the project's bytes are kept.
    c("save_project", path=out + "whole.ksd")
    c("save_project")
    c("new_project")
    c("open_project", path=out + "whole.ksd")
    c("test_inspect_document")
    c("get_body", body="Body1")
    c("post_setup", setup="Setup1", path=out + "setup1_reopened.ngc")
    c("save_project", path=out + "again.ksd")
    c("save_footprint", sketch="Pattern", name="identity_pads", description="pads")
    c("list_footprints")
    c("create_sketch", plane="XY", name="Board")
    c("place_footprint", sketch="Board", footprint="identity_pads", x=10, y=10, angle=90)
    c("delete_footprint", name="identity_pads")
    c("insert_canvas", path=inp + "picture.png", plane="XY", width=100, name="Photo")
    c("edit_canvas", canvas="Photo", opacity=50)
    c("calibrate_canvas", canvas="Photo", x1=0, y1=0, x2=10, y2=0, distance=20)
    c("save_project", path=out + "with_canvas.ksd")
    c("make_component", bodies="Gauge", name="Linked")
    c("link_to_file", component="Linked", path=out + "whole.ksd")
    c("update_links", component="Linked")
    c("embed", component="Linked")
    c("save_project", path=out + "final.ksd")
    c("new_project")
    c("undo")
    c("new_project")
    c("open_project", path=out + "final.ksd")
    c("test_inspect_document")
    c("open_project", path=inp + "not_json.json")
    c("open_project", path=inp + "missing.ksd")
    # Sections, in a small document of their own.
    c("save_project", path=out + "final.ksd")
    c("new_project")
    c("create_box", width=40, depth=30, height=20)
    c("add_section", references="XZ", distance=10)
    c("edit_section", section="Section1", distance=12, tilt=5)
    c("add_section", references="Box1/Box1.top", distance=-5, name="Cut")
    c("edit_section", section="Cut", flip=True)
    c("split_body", tool="Section1", target="Box1")
    c("test_inspect_document")
    c("save_project", path=out + "sections.ksd")
    return calls


def machine_from(replies):
    """The first machine list_machines answered, saved again under an id of its own."""
    listed = json.loads(replies["list_machines"])
    machine = dict(listed["machines"][0])
    machine["id"] = "identity-mill"
    machine["name"] = "Identity mill"
    return machine


def refusals(tools):
    """Every tool once with an argument nobody knows, once with none, and with its first three
    arguments of a kind no tool takes."""
    calls = []
    for tool in tools:
        name = tool["name"]
        if name in ("new_project", "undo", "redo", "test_add_boxes", "test_add_box", "screenshot"):
            continue
        calls.append((name, {"zz_unknown": 1}))
        properties = list(tool.get("inputSchema", {}).get("properties", {}))
        if tool.get("inputSchema", {}).get("required"):
            calls.append((name, {}))
        for key in properties[:3]:
            calls.append((name, {key: [1]}))
            calls.append((name, {key: "\u0001"}))
    return calls


def handshake():
    """What a client says first: initialize, the notification, a ping and the tool list."""
    return [
        {"jsonrpc": "2.0", "method": "initialize",
         "params": {"protocolVersion": PROTOCOL, "capabilities": {}, "clientInfo": {"name": "identity", "version": "1"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
        {"jsonrpc": "2.0", "method": "ping"},
        {"jsonrpc": "2.0", "method": "tools/list"},
    ]


def shop_library():
    """The tool library the CAM calls machine with, as the program stores one."""
    def tool(number, kind, diameter, description, **geometry):
        return {"description": description, "geometry": dict({"diameter": diameter, "flutes": 3}, **geometry),
                "id": "t%d" % number, "number": number, "type": kind, "unit": "mm",
                "presets": [{"name": "Aluminium", "rpm": 8000.0, "feed": 800.0, "plungeFeed": 200.0,
                             "coolant": "flood"}]}
    return json.dumps({"format": "kestravacad-tools", "version": 1, "name": "Shop", "holders": [], "tools": [
        tool(5, "flat end mill", 6.0, "6 mm flat end mill", fluteLength=20.0),
        tool(7, "flat end mill", 3.0, "3 mm flat end mill", fluteLength=12.0),
        tool(9, "drill", 6.0, "6 mm drill", tipAngle=118.0),
        tool(11, "chamfer mill", 8.0, "90 degree chamfer mill", tipAngle=90.0),
    ]}, indent=1).encode()


def png():
    """A 4 x 2 RGB picture for the canvas."""
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = bytes(sum(([40 * x, 100, 200] for x in range(4)), []))
    rows = (b"\0" + row) * 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
