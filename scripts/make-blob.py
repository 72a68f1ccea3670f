#!/usr/bin/env python3
"""Writes an organic test mesh: a subdivided icosahedron pushed into a lumpy blob with a noisy
surface, as a Wavefront OBJ. Like a scanned bunny or a sculpted head, its silhouette runs across
many small triangles at changing angles, and its surface noise makes the silhouette zig-zag and
breaks creases into short pieces: the cases that --clean-ticks and the joining of feature edges
are made for.

Usage: make-blob.py FILE [--level N] [--noise F] [--seed S]
  --level N   subdivisions of the icosahedron (default 4: 5120 triangles; each level is 4 times more)
  --noise F   height of the fine surface noise as a fraction of the radius (default 0.012)
  --seed S    seed of the lumps and the noise (default 1); the same seed gives the same file
"""
import argparse
import math
import random
from pathlib import Path


def icosphere(level):
    """Vertices on the unit sphere and counter-clockwise triangles (seen from outside)."""
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
             (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [normalise(v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
             (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
             (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(level):
        middle = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                pa, pb = verts[a], verts[b]
                verts.append(normalise(((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2)))
                middle[key] = len(verts) - 1
            return middle[key]

        refined = []
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            refined += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = refined
    return verts, faces


def normalise(v):
    n = math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)
    return (v[0] / n, v[1] / n, v[2] / n)


def blob(verts, noise, seed):
    """Each unit vector scaled by a radius made of a few broad lumps (the body, like a bunny's
    haunch and head) and per-vertex noise (the scan's roughness)."""
    rng = random.Random(seed)
    lumps = []
    for _ in range(7):
        axis = normalise((rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1)))
        lumps.append((axis, rng.uniform(0.2, 0.7), rng.uniform(3.0, 9.0)))
    out = []
    for v in verts:
        r = 1.0
        for axis, height, sharpness in lumps:
            c = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2]
            r += height * math.exp(sharpness * (c - 1))
        r += noise * rng.uniform(-1, 1)
        out.append((v[0] * r * 1.2, v[1] * r, v[2] * r * 0.9))
    return out


def main():
    parser = argparse.ArgumentParser(description="Writes a lumpy, noisy blob mesh as OBJ.")
    parser.add_argument("file")
    parser.add_argument("--level", type=int, default=4)
    parser.add_argument("--noise", type=float, default=0.012)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not 0 <= args.level <= 7:
        parser.error("--level must be from 0 to 7")
    verts, faces = icosphere(args.level)
    points = blob(verts, args.noise, args.seed)
    lines = ["# blob: level %d, noise %g, seed %d" % (args.level, args.noise, args.seed)]
    lines += ["v %.6f %.6f %.6f" % p for p in points]
    lines += ["f %d %d %d" % (a + 1, b + 1, c + 1) for a, b, c in faces]
    Path(args.file).write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
