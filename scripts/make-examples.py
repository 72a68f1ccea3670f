#!/usr/bin/env python3
"""Writes the example scenes of examples/ (and, with --torus U V FILE, a torus of any size)."""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent / "examples"


def write_arr(path, polygons):
    """polygons: list of (is_hole, points); every block is written closed, two decimals."""
    lines = []
    for hole, pts in polygons:
        if hole:
            lines.append("Hole")
        pts = list(pts) + [pts[0]]
        text = ["%.2f/%.2f/%.2f" % p for p in pts]
        lines.append("{" + text[0])
        lines.extend(text[1:])
        lines.append("}")
    Path(path).write_text("\n".join(lines) + "\n")


def write_obj(path, comment, vertices, faces):
    out = ["# " + comment, "# %d vertices, %d faces" % (len(vertices), len(faces))]
    out += ["v %.6f %.6f %.6f" % v for v in vertices]
    out += ["f " + " ".join(str(i + 1) for i in f) for f in faces]
    Path(path).write_text("\n".join(out) + "\n")


def demo_scene():
    """A cube of edge 2 with a square tube through it, and above it a slab of 4 x 5 x 1."""
    a, b = 0.67, 1.33
    return [
        (False, [(0, 0, 0), (0, 2, 0), (2, 2, 0), (2, 0, 0)]),
        (True, [(a, a, 0), (b, a, 0), (b, b, 0), (a, b, 0)]),
        (False, [(2, 0, 2), (2, 2, 2), (0, 2, 2), (0, 0, 2)]),
        (True, [(a, b, 2), (b, b, 2), (b, a, 2), (a, a, 2)]),
        (False, [(0, 0, 2), (0, 2, 2), (0, 2, 0), (0, 0, 0)]),
        (False, [(0, 2, 2), (2, 2, 2), (2, 2, 0), (0, 2, 0)]),
        (False, [(2, 2, 2), (2, 0, 2), (2, 0, 0), (2, 2, 0)]),
        (False, [(2, 0, 2), (0, 0, 2), (0, 0, 0), (2, 0, 0)]),
        (False, [(a, a, 2), (b, a, 2), (b, a, 0), (a, a, 0)]),
        (False, [(b, a, 2), (b, b, 2), (b, b, 0), (b, a, 0)]),
        (False, [(b, b, 2), (a, b, 2), (a, b, 0), (b, b, 0)]),
        (False, [(a, b, 2), (a, a, 2), (a, a, 0), (a, b, 0)]),
        (False, [(0, 0, 3), (0, 5, 3), (4, 5, 3), (4, 0, 3)]),
        (False, [(4, 0, 4), (4, 5, 4), (0, 5, 4), (0, 0, 4)]),
        (False, [(0, 0, 4), (0, 5, 4), (0, 5, 3), (0, 0, 3)]),
        (False, [(0, 5, 4), (4, 5, 4), (4, 5, 3), (0, 5, 3)]),
        (False, [(4, 5, 4), (4, 0, 4), (4, 0, 3), (4, 5, 3)]),
        (False, [(4, 0, 4), (0, 0, 4), (0, 0, 3), (4, 0, 3)]),
    ]


def box(x0, y0, z0, x1, y1, z1):
    """The six faces of a box, counter-clockwise seen from outside."""
    v = lambda i, j, k: (x1 if i else x0, y1 if j else y0, z1 if k else z0)
    return [
        [v(0, 0, 0), v(0, 1, 0), v(1, 1, 0), v(1, 0, 0)],  # bottom
        [v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)],  # top
        [v(0, 0, 0), v(1, 0, 0), v(1, 0, 1), v(0, 0, 1)],  # y = y0
        [v(0, 1, 0), v(0, 1, 1), v(1, 1, 1), v(1, 1, 0)],  # y = y1
        [v(0, 0, 0), v(0, 0, 1), v(0, 1, 1), v(0, 1, 0)],  # x = x0
        [v(1, 0, 0), v(1, 1, 0), v(1, 1, 1), v(1, 0, 1)],  # x = x1
    ]


def frames_scene():
    """Three square frames (faces with a hole) behind one another, and a bar piercing none of them."""
    polys = []
    for k, (dx, dz) in enumerate([(0, 0), (1.2, 1.5), (2.4, 3.0)]):
        y = -2.0 * k + 0.0  # no negative zero in the file
        outer = [(dx, y, dz), (dx + 3, y, dz), (dx + 3, y, dz + 3), (dx, y, dz + 3)]
        inner = [(dx + 0.8, y, dz + 0.8), (dx + 0.8, y, dz + 2.2), (dx + 2.2, y, dz + 2.2), (dx + 2.2, y, dz + 0.8)]
        # The frames face +y, towards the default view; their holes wind the other way.
        polys.append((False, outer[::-1]))
        polys.append((True, inner[::-1]))
    for face in box(-1.0, -5.0, 1.2, 5.5, -4.6, 1.6):
        polys.append((False, face))
    return polys


def torus(u_steps, v_steps, big=3.0, small=1.0):
    verts = []
    for i in range(u_steps):
        for j in range(v_steps):
            u = 2 * math.pi * i / u_steps
            w = 2 * math.pi * j / v_steps
            r = big + small * math.cos(w)
            verts.append((r * math.cos(u), r * math.sin(u), small * math.sin(w)))
    idx = lambda i, j: (i % u_steps) * v_steps + (j % v_steps)
    faces = [[idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1)] for i in range(u_steps) for j in range(v_steps)]
    return verts, faces


def blocks():
    """A small town of blocks of different heights on a 4 x 3 grid, as one OBJ mesh."""
    heights = [[1.0, 2.5, 1.5, 3.0], [2.0, 0.8, 3.5, 1.2], [1.4, 2.8, 1.0, 2.2]]
    verts, faces = [], []
    for r, row in enumerate(heights):
        for c, h in enumerate(row):
            for face in box(c * 1.6, r * 1.6, 0, c * 1.6 + 1.2, r * 1.6 + 1.2, h):
                ids = []
                for p in face:
                    if p not in verts:
                        verts.append(p)
                    ids.append(verts.index(p))
                faces.append(ids)
    return verts, faces


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--torus":
        u, v = int(sys.argv[2]), int(sys.argv[3])
        verts, faces = torus(u, v)
        write_obj(sys.argv[4], "torus %d x %d" % (u, v), verts, faces)
        return
    write_arr(HERE / "demo.arr", demo_scene())
    write_arr(HERE / "frames.arr", frames_scene())
    verts, faces = torus(48, 24)
    write_obj(HERE / "torus.obj", "torus of radii 3 and 1, 48 x 24 quads", verts, faces)
    verts, faces = blocks()
    write_obj(HERE / "blocks.obj", "twelve blocks on a grid", verts, faces)


if __name__ == "__main__":
    main()
