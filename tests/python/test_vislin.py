"""The Python module: scenes from arrays and files, drawings as numpy polylines, writers, errors,
stopping a computation."""

import math
import os
import signal
import threading

import numpy as np
import pytest

import vislin

SOURCE_DIR = os.environ.get("VISLIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
DEMO = os.path.join(SOURCE_DIR, "examples", "demo.arr")

# The unit cube, faces counter-clockwise seen from outside.
CUBE_VERTICES = np.array(
    [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]], dtype=float
)
CUBE_QUADS = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
CUBE_TRIANGLES = np.array([t for q in CUBE_QUADS for t in ([q[0], q[1], q[2]], [q[0], q[2], q[3]])])

# Seen from the corner (1, 1, 1): the corner (0, 0, 0) is hidden, its three edges with it. Every
# edge of the unit cube is sqrt(2/3) long on the view plane.
CORNER_VIEW = dict(direction=(-1, -1, -1), up=(0, 0, 1))
EDGE_ON_PLANE = math.sqrt(2.0 / 3.0)


def total_length(lines):
    return sum(float(np.sum(np.hypot(*np.diff(p, axis=0).T))) for p in lines)


def on_cube_edge(p):
    """Whether the 3D point lies on an edge of the unit cube: at least two coordinates are 0 or 1."""
    return sum(1 for c in p if abs(c) < 1e-9 or abs(c - 1) < 1e-9) >= 2


def view_plane(direction, up):
    """x and y axes of the drawing plane of a parallel view (y is up projected, x = y cross z)."""
    z = -np.asarray(direction, float) / np.linalg.norm(direction)
    y = np.asarray(up, float) - np.dot(up, z) * z
    y /= np.linalg.norm(y)
    return np.cross(y, z), y


@pytest.mark.parametrize("faces", [CUBE_QUADS, CUBE_TRIANGLES], ids=["quads", "triangles"])
def test_cube_from_the_corner(faces):
    d = vislin.draw(CUBE_VERTICES, faces, hidden=True, **CORNER_VIEW)
    kinds = sorted(p.kind for p in d.polylines if p.visible)
    # Six silhouette edges around, three creases meeting at the front corner, whatever the faces
    # were split into.
    assert total_length(d.visible) == pytest.approx(9 * EDGE_ON_PLANE, rel=1e-9)
    assert total_length(d.hidden) == pytest.approx(3 * EDGE_ON_PLANE, rel=1e-9)
    assert set(kinds) == {"silhouette", "crease"}
    silhouette = total_length([p.points for p in d.polylines if p.visible and p.kind == "silhouette"])
    assert silhouette == pytest.approx(6 * EDGE_ON_PLANE, rel=1e-9)
    stats = d.stats
    assert stats["visible_length"] == pytest.approx(9 * EDGE_ON_PLANE, rel=1e-9)
    assert stats["front_faces"] == (3 if faces is CUBE_QUADS else 6)


def same_drawing(a, b):
    assert len(a.polylines) == len(b.polylines)
    for p, q in zip(a.polylines, b.polylines):
        assert p.kind == q.kind and p.visible == q.visible
        np.testing.assert_array_equal(p.points, q.points)


@pytest.mark.parametrize(
    "vertices, faces",
    [
        (CUBE_VERTICES, CUBE_TRIANGLES.astype(np.int32)),
        (CUBE_VERTICES, np.asfortranarray(CUBE_TRIANGLES.astype(np.int32))),
        (CUBE_VERTICES, np.repeat(CUBE_TRIANGLES.astype(np.int32), 2, axis=0)[::2]),
        (CUBE_VERTICES, CUBE_TRIANGLES.astype(np.uint16)),
        (np.asfortranarray(CUBE_VERTICES), CUBE_TRIANGLES),
        (CUBE_VERTICES.astype(np.float32), CUBE_TRIANGLES),
        (CUBE_VERTICES.tolist(), [list(map(int, t)) for t in CUBE_TRIANGLES]),
    ],
    ids=["int32", "int32 column-major", "int32 strided", "uint16", "vertices column-major", "float32 vertices",
         "lists"],
)
def test_arrays_of_any_layout_and_type_make_the_same_mesh(vertices, faces):
    reference = vislin.draw(CUBE_VERTICES, CUBE_TRIANGLES, hidden=True, **CORNER_VIEW)
    same_drawing(vislin.draw(vertices, faces, hidden=True, **CORNER_VIEW), reference)
    assert vislin.mesh(vertices, faces).polygon_count == 12


@pytest.mark.parametrize(
    "faces, message",
    [
        (np.array([[0, 1, 2], [0, 1, 8]], dtype=np.int32), "face 2: vertex index 8 out of range"),
        (np.array([[0, 1, 2], [0, 1, -1]]), "face 2: vertex index -1 out of range"),
        (np.array([[0, 1, 2], [0, 1, 2**40]]), "face 1: index out of range"),
        (np.array([[0, 1], [1, 2]], dtype=np.int32), "face 1: 2 corners"),
        (np.zeros((2, 3, 1), dtype=np.int32), "faces must be an"),
    ],
    ids=["int32 index", "negative index", "beyond 32 bits", "two corners", "three dimensions"],
)
def test_a_bad_face_array_names_the_face(faces, message):
    with pytest.raises(ValueError, match=message):
        vislin.mesh(CUBE_VERTICES, faces)


@pytest.mark.parametrize("points3d", [False, True])
def test_a_scene_is_drawn_as_it_is_and_left_unchanged(points3d):
    scene = vislin.mesh(CUBE_VERTICES, CUBE_QUADS)
    before = scene.vertices
    first = vislin.draw(scene, edges="all", points3d=points3d, **CORNER_VIEW)
    second = vislin.draw(scene, edges="all", points3d=points3d, **CORNER_VIEW)
    np.testing.assert_array_equal(scene.vertices, before)
    assert scene.polygon_count == 6
    same_drawing(first, second)
    same_drawing(first, vislin.draw(CUBE_VERTICES, CUBE_QUADS, edges="all", points3d=points3d, **CORNER_VIEW))


@pytest.mark.parametrize("perspective", [0.0, 6.0])
def test_points3d_lie_on_the_edges_they_show(perspective):
    d = vislin.draw(CUBE_VERTICES, CUBE_QUADS, hidden=True, perspective=perspective, **CORNER_VIEW)
    x, y = view_plane(CORNER_VIEW["direction"], CORNER_VIEW["up"])
    centre = np.array([0.5, 0.5, 0.5])
    for line in d.polylines:
        assert line.points3d.shape == (len(line.points), 3)
        assert all(on_cube_edge(p) for p in line.points3d)
        # Only hidden lines reach the hidden corner.
        touches_hidden_corner = any(np.linalg.norm(p) < 1e-9 for p in line.points3d)
        assert touches_hidden_corner <= (not line.visible)
        if perspective == 0:
            rel = line.points3d - centre
            np.testing.assert_allclose(np.c_[rel @ x, rel @ y], line.points, atol=1e-9)


def test_points3d_can_be_left_out():
    d = vislin.draw(CUBE_VERTICES, CUBE_QUADS, points3d=False, **CORNER_VIEW)
    assert d.polylines and all(p.points3d is None for p in d.polylines)


def test_scene_from_a_file_and_every_output_format(tmp_path):
    scene = vislin.load(DEMO)
    assert scene.polygon_count > 0 and scene.vertices.shape[1] == 3
    d = vislin.draw(scene)
    assert d.polylines and {p.kind for p in d.polylines} <= {"edge", "intersection"}
    d.save(str(tmp_path / "demo.svg"))
    assert b"<svg" in (tmp_path / "demo.svg").read_bytes()
    assert d.render("svg") == (tmp_path / "demo.svg").read_bytes()
    if vislin.have_cairo():
        d.save(str(tmp_path / "demo.png"), dpi=72)
        d.save(str(tmp_path / "demo.pdf"))
        assert (tmp_path / "demo.png").read_bytes().startswith(b"\x89PNG")
        assert (tmp_path / "demo.pdf").read_bytes().startswith(b"%PDF")
    else:
        with pytest.raises(vislin.Error, match="cairo"):
            d.save(str(tmp_path / "demo.png"))


def test_lines_where_faces_pass_through_each_other():
    # A square standing upright through the middle of a flat one.
    vertices = np.array(
        [[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0], [1, -1, -1], [1, 3, -1], [1, 3, 1], [1, -1, 1]], float
    )
    faces = [[0, 1, 2, 3], [4, 5, 6, 7]]
    with_lines = vislin.draw(vertices, faces, direction=(-1, -2, -3), up=(0, 0, 1))
    without = vislin.draw(vertices, faces, direction=(-1, -2, -3), up=(0, 0, 1), intersections=False)
    crossing = [p for p in with_lines.polylines if p.kind == "intersection"]
    assert crossing and not [p for p in without.polylines if p.kind == "intersection"]
    # It runs along x = 1, z = 0 across the flat square.
    for p in np.vstack([c.points3d for c in crossing]):
        assert p[0] == pytest.approx(1) and p[2] == pytest.approx(0, abs=1e-9) and -1e-9 <= p[1] <= 2 + 1e-9


def box(x0, y0, z0, x1, y1, z1):
    """The eight corners and six quads (counter-clockwise seen from outside) of a box."""
    corners = np.array([[x, y, z] for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)], dtype=float)
    return corners, [[0, 2, 3, 1], [4, 5, 7, 6], [0, 1, 5, 4], [1, 3, 7, 5], [3, 2, 6, 7], [2, 0, 4, 6]]


def test_no_line_is_drawn_twice():
    # Seen from the front, a small box behind a wide one: the small box's top and bottom edges lie
    # under the wide box's, and only its sides are drawn, hidden; its back edges lie under its
    # front ones.
    wide, wide_faces = box(0, 0, 2, 2, 1, 3)
    small, small_faces = box(0.5, 0, 0, 1.5, 1, 1)
    vertices = np.vstack([wide, small])
    faces = wide_faces + [[i + 8 for i in f] for f in small_faces]
    d = vislin.draw(vertices, faces, hidden=True, direction=(0, 0, -1), up=(0, 1, 0))
    assert total_length(d.visible) == pytest.approx(6, rel=1e-9)
    assert total_length(d.hidden) == pytest.approx(2, rel=1e-9)


def test_user_lines_are_hidden_behind_faces():
    # A line from behind the cube's corner to far in front of it, seen along its own height.
    line = np.array([[-1.0, 0.5, 0.5], [2.0, 0.5, 0.5]])
    d = vislin.draw(CUBE_VERTICES, CUBE_QUADS, direction=(0, 0, -1), up=(0, 1, 0), lines=[line], hidden=True)
    visible = [p for p in d.polylines if p.kind == "line" and p.visible]
    hidden = [p for p in d.polylines if p.kind == "line" and not p.visible]
    assert total_length([p.points for p in visible]) == pytest.approx(2.0, rel=1e-9)
    assert total_length([p.points for p in hidden]) == pytest.approx(1.0, rel=1e-9)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: vislin.load("/nonexistent/x.obj"), vislin.Error, "/nonexistent/x.obj"),
        (lambda: vislin.mesh(CUBE_VERTICES, [[0, 1, 8]]), ValueError, "face"),
        (lambda: vislin.mesh(CUBE_VERTICES, [[0, 1]]), ValueError, "face"),
        (lambda: vislin.mesh(np.zeros((4, 2)), [[0, 1, 2]]), ValueError, r"\(N, 3\)"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS, edges="some"), ValueError, "edges"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS, rotations="x:10", up=(0, 0, 1)), ValueError, "rotations"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS, threads=-1), ValueError, "threads"),
        (lambda: vislin.draw(CUBE_VERTICES), ValueError, "faces"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS).render("gif"), ValueError, "format"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS).render(order="fast"), ValueError, "order"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS).render(min_length=-1), ValueError, "min_length"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS).render(dashes="dotted"), ValueError, "dashes"),
        (lambda: vislin.draw(CUBE_VERTICES, CUBE_QUADS, clean_ticks=-1), ValueError, "clean_ticks"),
    ],
    ids=[
        "missing file", "index", "two corners", "shape", "edges", "up with rotations", "threads", "no faces", "format",
        "order", "min_length", "dashes", "clean_ticks",
    ],
)
def test_errors_are_python_exceptions_with_the_reason(call, error, message):
    with pytest.raises(error, match=message):
        call()


def polylines_of_svg(svg, layer):
    """The point lists of the <polyline> elements of one layer of an SVG text, in page mm."""
    part = svg.split('<g id="%s"' % layer)[1].split("</g>")[0]
    lines = []
    for element in part.split('points="')[1:]:
        text = element.split('"')[0]
        lines.append([tuple(float(v) for v in xy.split(",")) for xy in text.split()])
    return lines


def pen_up_travel(lines):
    at, travel = (0.0, 0.0), 0.0
    for line in lines:
        travel += math.dist(at, line[0])
        at = line[-1]
    return travel


def test_plotter_order_min_length_and_dashes_as_strokes():
    torus = vislin.load(os.path.join(SOURCE_DIR, "examples", "torus.obj"))
    d = vislin.draw(torus, rotations=[("x", -55), ("z", 20)], crease=5, hidden=True)
    as_found = d.render(order="none").decode()
    ordered = d.render().decode()  # the plotter order is the default
    for layer in ("visible", "hidden"):
        a, b = polylines_of_svg(as_found, layer), polylines_of_svg(ordered, layer)
        # The same strokes, some turned round, closed ones started elsewhere.
        assert sorted(sorted(set(l)) for l in a) == sorted(sorted(set(l)) for l in b)
        assert pen_up_travel(b) < pen_up_travel(a) / 2
    # Strokes shorter than 5 mm on the page are left out.
    short = polylines_of_svg(d.render(min_length=5.0).decode(), "visible")
    assert 0 < len(short) < len(polylines_of_svg(ordered, "visible"))
    assert all(sum(math.dist(p, q) for p, q in zip(l, l[1:])) >= 5.0 - 1e-3 for l in short)
    # Dashes as strokes: no dash style, and every hidden stroke at most 1.2 mm long.
    dashed = d.render(dashes="geometry").decode()
    assert "stroke-dasharray" not in dashed and "stroke-dasharray" in ordered
    dashes = polylines_of_svg(dashed, "hidden")
    assert len(dashes) > len(polylines_of_svg(ordered, "hidden"))
    assert all(sum(math.dist(p, q) for p, q in zip(l, l[1:])) <= 1.2 + 1e-3 for l in dashes)
    assert "stroke-dasharray" not in d.render(dashes=False).decode()


def test_clean_ticks_leaves_out_short_silhouette_stubs():
    # A noisy sphere: its silhouette zig-zags over the mesh and leaves ticks, which cleaning removes.
    rng = np.random.default_rng(3)
    u, v = np.meshgrid(np.linspace(0, np.pi, 25)[1:-1], np.linspace(0, 2 * np.pi, 48, endpoint=False))
    u, v = u.ravel(), v.ravel()
    r = 1 + 0.03 * rng.uniform(-1, 1, u.size)
    points = np.column_stack([r * np.sin(u) * np.cos(v), r * np.sin(u) * np.sin(v), r * np.cos(u)])
    points = np.vstack([points, [[0, 0, 1], [0, 0, -1]]])
    rows, cols = 23, 48
    faces = []
    for i in range(rows - 1):
        for j in range(cols):
            a, b = j * rows + i, ((j + 1) % cols) * rows + i
            faces += [[a, b, b + 1], [a, b + 1, a + 1]]
    top, bottom = len(points) - 2, len(points) - 1
    for j in range(cols):
        a, b = j * rows, ((j + 1) % cols) * rows
        faces += [[a, top, b], [a + rows - 1, b + rows - 1, bottom]]
    kept = vislin.draw(points, faces, direction=(1, 0.3, 0.2), clean_ticks=0)
    cleaned = vislin.draw(points, faces, direction=(1, 0.3, 0.2), clean_ticks=2)
    # Cleaning is on by default.
    assert len(vislin.draw(points, faces, direction=(1, 0.3, 0.2)).visible) == len(cleaned.visible)
    assert len(cleaned.visible) < len(kept.visible)
    # What is left out is little: the outline stays.
    assert total_length(cleaned.visible) > 0.9 * total_length(kept.visible)


def test_a_fault_in_a_file_names_the_file_and_line(tmp_path):
    path = tmp_path / "bad.obj"
    path.write_text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n")
    with pytest.raises(vislin.ReadError, match=r"bad\.obj:4:") as caught:
        vislin.load(str(path))
    assert isinstance(caught.value, ValueError) and isinstance(caught.value, vislin.Error)


def test_a_failed_save_leaves_the_file_as_it_was(tmp_path):
    target = tmp_path / "keep.svg"
    target.write_bytes(b"old")
    d = vislin.draw(CUBE_VERTICES, CUBE_QUADS)
    with pytest.raises(vislin.Error):
        d.save(str(target), color="red")  # not #rrggbb
    assert target.read_bytes() == b"old"
    assert os.listdir(tmp_path) == ["keep.svg"]


def crowd(n=60):
    """n x n overlapping squares in layers: enough work for the progress callback to be asked."""
    vertices, faces = [], []
    for i in range(n):
        for j in range(n):
            x, y, z = i * 0.5, j * 0.5, (i * n + j) % 7
            k = len(vertices)
            vertices += [[x, y, z], [x + 2, y, z], [x + 2, y + 2, z], [x, y + 2, z]]
            faces.append([k, k + 1, k + 2, k + 3])
    return np.array(vertices, float), faces


def test_the_progress_callback_sees_the_fraction_and_can_stop():
    vertices, faces = crowd()
    seen = []
    vislin.draw(vertices, faces, direction=(0, 0, -1), up=(0, 1, 0), threads=1, progress=seen.append)
    assert seen and all(0 <= f <= 1 for f in seen) and seen == sorted(seen)
    calls = []
    with pytest.raises(vislin.Interrupted):
        vislin.draw(vertices, faces, direction=(0, 0, -1), up=(0, 1, 0), progress=lambda f: calls.append(f) or True)
    assert len(calls) == 1


@pytest.mark.parametrize("threads", [1, 2])
def test_ctrl_c_stops_a_computation_with_keyboard_interrupt(threads):
    vertices, faces = crowd()
    calls = []

    def press_ctrl_c(fraction):
        calls.append(fraction)
        if len(calls) == 1:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        vislin.draw(vertices, faces, direction=(0, 0, -1), up=(0, 1, 0), threads=threads, progress=press_ctrl_c)
    assert len(calls) == 1


def test_an_exception_in_the_progress_callback_reaches_the_caller():
    vertices, faces = crowd()

    def fail(fraction):
        raise LookupError("from the callback")

    with pytest.raises(LookupError, match="from the callback"):
        vislin.draw(vertices, faces, direction=(0, 0, -1), up=(0, 1, 0), progress=fail)


def test_two_drawings_at_once_on_two_threads():
    vertices, faces = crowd(30)
    alone = [vislin.draw(vertices, faces, rotations=r, hidden=True) for r in ([("x", 30)], [("y", -40)])]
    results = [None, None]

    def run(i, r):
        results[i] = vislin.draw(vertices, faces, rotations=r, hidden=True)

    threads = [threading.Thread(target=run, args=(i, r)) for i, r in enumerate(([("x", 30)], [("y", -40)]))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, results):
        assert len(a.polylines) == len(b.polylines)
        for p, q in zip(a.polylines, b.polylines):
            assert p.kind == q.kind and p.visible == q.visible
            np.testing.assert_array_equal(p.points, q.points)


def test_everything_public_is_documented():
    for name in vislin.__all__:
        assert getattr(vislin, name).__doc__, name
    for name in ("direction", "perspective", "edges", "progress", "Interrupted"):
        assert name in vislin.draw.__doc__
