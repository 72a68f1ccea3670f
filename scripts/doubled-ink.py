#!/usr/bin/env python3
"""Measures ink drawn twice on a drawing that vislin-draw wrote (SVG, DXF or HPGL): the length of
page lines that a pen draws more than once, because strokes lie on one another (within a
tolerance), run back over themselves, or a hidden line lies under a visible one.

Usage: doubled-ink.py FILE [FILE ...] [--tolerance MM] [--parallel DEG] [--show N]

Every segment of every stroke is taken in the order of the file. Of each segment, the stretch
that lies on an earlier segment running the same way (the two directions differ by at most
--parallel degrees, default 2) counts as drawn twice, once however many earlier segments lie there:
the stretch where the one runs alongside the other, when it lies within the tolerance (default
0.01 mm) of it at both ends (so all along). Two segments of a stroke that meet at a corner overlap
only where the stroke turns back. Prints per file the drawn length, the length drawn twice and its
share, in millimetres of the page, split by the layers of the two segments (visible over visible,
hidden over hidden, hidden under visible); and, apart, the length of lines that meet at a small
angle and lie within the tolerance of each other near the point where they meet, which a pen
draws over twice too, but which are two lines.
"""
import argparse
import math
import re
import sys
from pathlib import Path


def svg_segments(text):
    """(x0, y0, x1, y1, hidden) of the polylines of an SVG that vislin-draw wrote, in mm."""
    segments = []
    # Each layer is a <g> whose label says visible or hidden; polylines follow until </g>.
    for group in re.finditer(r'<g [^>]*inkscape:label="([^"]*)"[^>]*>(.*?)</g>', text, re.S):
        hidden = group.group(1).startswith("hidden")
        for line in re.finditer(r'<polyline points="([^"]*)"', group.group(2)):
            pts = [tuple(float(v) for v in p.split(",")) for p in line.group(1).split()]
            segments += [(a[0], a[1], b[0], b[1], hidden) for a, b in zip(pts, pts[1:])]
    return segments


def dxf_segments(text):
    """The LINE and POLYLINE entities of an R12 DXF, in mm; layers named HIDDEN... are hidden."""
    lines = text.splitlines()
    pairs = [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]
    segments = []
    entity, layer, values, vertices = None, "", {}, []

    def finish():
        nonlocal vertices
        hidden = layer.upper().startswith("HIDDEN")
        if entity == "LINE":
            segments.append((values["10"], values["20"], values["11"], values["21"], hidden))
        elif entity == "VERTEX":
            vertices.append((values["10"], values["20"], hidden))

    in_entities = False
    for code, value in pairs:
        if code == "2" and value == "ENTITIES":
            in_entities = True
            continue
        if not in_entities:
            continue
        if code == "0":
            finish()
            if value in ("SEQEND", "ENDSEC"):
                for a, b in zip(vertices, vertices[1:]):
                    segments.append((a[0], a[1], b[0], b[1], a[2]))
                vertices = []
            entity, layer, values = value, "", {}
        elif code == "8":
            layer = value
        elif code in ("10", "20", "11", "21"):
            values[code] = float(value)
    return segments


def hpgl_segments(text):
    """The pen-down moves of HPGL in plotter units of 0.025 mm, in mm; even pens are hidden."""
    segments = []
    pen, at, hidden = 0, None, False
    for command in text.replace("\n", "").split(";"):
        op, args = command[:2], command[2:]
        numbers = [int(v) for v in args.split(",") if v.strip()] if op in ("PU", "PD", "SP") else []
        if op == "SP":
            pen = numbers[0] if numbers else 0
            hidden = pen > 0 and pen % 2 == 0
        elif op in ("PU", "PD"):
            for i in range(0, len(numbers) - 1, 2):
                p = (numbers[i] / 40.0, numbers[i + 1] / 40.0)
                if op == "PD" and at is not None:
                    segments.append((at[0], at[1], p[0], p[1], hidden))
                at = p
    return segments


def read_segments(path):
    text = Path(path).read_text()
    suffix = Path(path).suffix.lower()
    if suffix == ".svg":
        return svg_segments(text)
    if suffix == ".dxf":
        return dxf_segments(text)
    if suffix in (".hpgl", ".plt"):
        return hpgl_segments(text)
    raise SystemExit("%s: not SVG, DXF or HPGL" % path)


def covered(a, b, tol, parallel_sin):
    """The stretch (lo, hi, on) of segment a, as fractions of it, lying within tol of segment b and
    running its way, or None. on: the stretch runs from an end of one segment to an end of one (a
    lies on b there); otherwise the two lines part within it, as lines meeting at a small angle do."""
    ax, ay, bx, by = a[0], a[1], a[2] - a[0], a[3] - a[1]
    cx, cy, dx, dy = b[0], b[1], b[2] - b[0], b[3] - b[1]
    la, lb = math.hypot(bx, by), math.hypot(dx, dy)
    if la == 0 or lb == 0:
        return None
    if abs(bx * dy - by * dx) > parallel_sin * la * lb:
        return None
    # Where a runs alongside b: its position along b within [0, lb].
    ux, uy = dx / lb, dy / lb
    p0 = ux * (ax - cx) + uy * (ay - cy)
    p1 = ux * bx + uy * by
    lo, hi = 0.0, 1.0
    if abs(p1) < 1e-15:
        if not 0 <= p0 <= lb:
            return None
    else:
        t0, t1 = (0 - p0) / p1, (lb - p0) / p1
        lo, hi = max(lo, min(t0, t1)), min(hi, max(t0, t1))
    if hi <= lo:
        return None
    # Its distance from b's line, linear in the fraction: within tol at both ends of the stretch
    # (a lies on b), or within tol in part of it.
    nx, ny = -uy, ux
    d0 = nx * (ax - cx) + ny * (ay - cy)
    d1 = nx * bx + ny * by
    if abs(d0 + lo * d1) <= tol and abs(d0 + hi * d1) <= tol:
        return (lo, hi, True)
    if abs(d1) < 1e-15:
        return None
    t0, t1 = (-tol - d0) / d1, (tol - d0) / d1
    lo, hi = max(lo, min(t0, t1)), min(hi, max(t0, t1))
    return (lo, hi, False) if hi > lo else None


def union_length(stretches):
    """Length of the union of intervals."""
    total, end = 0.0, -math.inf
    for lo, hi in sorted(stretches):
        if hi > end:
            total += hi - max(lo, end)
            end = hi
    return total


def measure(segments, tol, parallel_deg, show=None):
    """Drawn length, the length drawn twice by layers, and the length of lines meeting at a small
    angle within tol of each other near where they meet (not counted as drawn twice)."""
    parallel_sin = math.sin(math.radians(parallel_deg))
    cell = 1.0  # mm
    grid = {}
    drawn, meeting = 0.0, 0.0
    doubled = {"visible": 0.0, "hidden": 0.0, "hidden under visible": 0.0}
    for i, s in enumerate(segments):
        length = math.hypot(s[2] - s[0], s[3] - s[1])
        drawn += length
        # The cells along the segment, widened by the tolerance.
        steps = max(1, int(length / (cell / 2)) + 1)
        cells = set()
        for k in range(steps + 1):
            t = k / steps
            x, y = s[0] + t * (s[2] - s[0]), s[1] + t * (s[3] - s[1])
            for ex in (-tol, tol):
                for ey in (-tol, tol):
                    cells.add((math.floor((x + ex) / cell), math.floor((y + ey) / cell)))
        candidates = set()
        for c in cells:
            candidates.update(grid.get(c, ()))
        by_layers, parting = {}, []
        for j in candidates:
            stretch = covered(s, segments[j], tol, parallel_sin)
            if not stretch:
                continue
            if not stretch[2]:
                parting.append(stretch[:2])
                continue
            if show is not None and (stretch[1] - stretch[0]) * length > 1e-6:
                show.append(((stretch[1] - stretch[0]) * length, s[:4], segments[j][:4]))
            hidden_j = segments[j][4]
            key = "hidden" if s[4] and hidden_j else "visible" if not s[4] and not hidden_j else \
                "hidden under visible"
            by_layers.setdefault(key, []).append(stretch[:2])
        # Each stretch of the segment counts once: the union of what earlier segments cover, given
        # to the layers in the order visible, hidden under visible, hidden.
        so_far = 0.0
        stretches = []
        for key in ("visible", "hidden under visible", "hidden"):
            stretches += by_layers.get(key, [])
            union = union_length(stretches)
            doubled[key] += (union - so_far) * length
            so_far = union
        meeting += (union_length(stretches + parting) - so_far) * length
        for c in cells:
            grid.setdefault(c, []).append(i)
    return drawn, doubled, meeting


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--tolerance", type=float, default=0.01)
    parser.add_argument("--parallel", type=float, default=2.0)
    parser.add_argument("--show", type=int, default=0, metavar="N",
                        help="print the N longest stretches drawn twice and the two segments")
    args = parser.parse_args()
    for path in args.files:
        segments = read_segments(path)
        show = [] if args.show > 0 else None
        drawn, doubled, meeting = measure(segments, args.tolerance, args.parallel, show)
        total = sum(doubled.values())
        share = 100 * total / drawn if drawn > 0 else 0
        parts = ", ".join("%s %.3f" % (k, v) for k, v in doubled.items() if v > 0)
        print("%s: %d segments, drawn %.1f mm, drawn twice %.3f mm (%.2f %%)%s; lines meeting at a "
              "small angle %.3f mm" % (path, len(segments), drawn, total, share,
                                       " [" + parts + "]" if parts else "", meeting))
        for length, a, b in sorted(show or [], reverse=True)[:args.show]:
            print("  %.3f mm: (%.4f, %.4f)-(%.4f, %.4f) over (%.4f, %.4f)-(%.4f, %.4f)" % ((length,) + a + b))
    return 0


if __name__ == "__main__":
    sys.exit(main())
