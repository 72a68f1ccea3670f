"""The module's views and input formats: standard views by name with an up axis, the default view
of files and arrays, a camera, and the model formats read through Assimp."""

import os

import numpy as np
import pytest

import vislin

SOURCE_DIR = os.environ.get("VISLIN_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(SOURCE_DIR, "tests", "draw", "fixtures")

# A box 1 long in x, 2 in y and 4 in z, its faces counter-clockwise seen from outside.
BOX_VERTICES = np.array(
    [[0, 0, 0], [1, 0, 0], [1, 2, 0], [0, 2, 0], [0, 0, 4], [1, 0, 4], [1, 2, 4], [0, 2, 4]], dtype=float
)
BOX_FACES = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]

def extent(drawing):
    points = np.vstack(drawing.visible)
    return tuple(np.round(points.max(axis=0) - points.min(axis=0), 9))


@pytest.mark.parametrize(
    "view, up, size",
    [
        ("front", "z", (1, 4)),
        ("right", "z", (2, 4)),
        ("top", "z", (1, 2)),
        ("front", "y", (1, 2)),
        ("right", "y", (4, 2)),
        ("top", "y", (1, 4)),
        ("front", (0, 0, 2), (1, 4)),
    ],
)
def test_standard_views_show_the_box_from_their_side(view, up, size):
    d = vislin.draw(BOX_VERTICES, BOX_FACES, view=view, up=up)
    assert extent(d) == pytest.approx(size, abs=1e-9)


def same_drawing(a, b):
    if len(a.polylines) != len(b.polylines):
        return False
    return all(
        p.kind == q.kind and p.visible == q.visible and np.allclose(p.points, q.points, atol=1e-9)
        for p, q in zip(a.polylines, b.polylines)
    )


def test_arrays_are_seen_iso_with_y_up_and_files_by_their_format():
    plain = vislin.draw(BOX_VERTICES, BOX_FACES)
    assert same_drawing(plain, vislin.draw(BOX_VERTICES, BOX_FACES, view="iso", up="y"))
    assert not same_drawing(plain, vislin.draw(BOX_VERTICES, BOX_FACES, view="iso", up="z"))
    stl = vislin.load(os.path.join(FIXTURES, "cube.stl"))
    assert same_drawing(vislin.draw(stl), vislin.draw(stl, view="iso", up="z"))
    # up= alone turns the default view.
    assert same_drawing(vislin.draw(stl, up="y"), vislin.draw(stl, view="iso", up="y"))
    assert same_drawing(vislin.draw(stl, view="top"), vislin.draw(stl, view="top", up="z"))


def test_a_camera_on_the_axis_is_the_perspective_view_along_it():
    camera = vislin.draw(BOX_VERTICES, BOX_FACES, eye=(10.5, 1, 2), up="z", hidden=True)
    along = vislin.draw(BOX_VERTICES, BOX_FACES, direction=(-1, 0, 0), up=(0, 0, 1), perspective=10, hidden=True)
    assert same_drawing(camera, along)
    # From 6 above the top, 15 degrees (0.79 either way at the top) see the top's long edges, 0.5
    # off the middle, cut short, and not its short ones, 1 off the middle.
    narrow = vislin.draw(BOX_VERTICES, BOX_FACES, eye=(0.5, 1, 10), fov=15)
    wide = vislin.draw(BOX_VERTICES, BOX_FACES, eye=(0.5, 1, 10), fov=60)
    assert 0 < narrow.stats["visible_length"] < wide.stats["visible_length"]


@pytest.mark.parametrize(
    "options, error, message",
    [
        (dict(view="side"), ValueError, "iso, front"),
        (dict(view="front", direction=(1, 1, 1)), ValueError, "exclude each other"),
        (dict(view="start", up="z"), ValueError, "start"),
        (dict(view="top", up="w"), ValueError, "up must be"),
        (dict(target=(0, 0, 0)), ValueError, "target needs an eye"),
        (dict(fov=30), ValueError, "fov needs an eye"),
        (dict(eye=(5, 5, 5), fov=0), ValueError, "fov must be"),
        (dict(eye=(5, 5, 5), perspective=3), ValueError, "exclude each other"),
        (dict(eye=(0.5, 1, 1)), ValueError, "inside the scene's bounds"),
    ],
    ids=["name", "two views", "up with start", "up", "target", "fov alone", "fov range", "perspective", "eye inside"],
)
def test_views_that_cannot_be_made_raise_value_error(options, error, message):
    with pytest.raises(error, match=message):
        vislin.draw(BOX_VERTICES, BOX_FACES, **options)


def test_model_formats_through_assimp(tmp_path):
    ply = os.path.join(FIXTURES, "box.ply")
    try:
        scene = vislin.load(ply)
    except vislin.Error as e:
        assert "needs Assimp, and this vislin was built without it" in str(e)
        return
    assert scene.polygon_count == 6 and scene.vertices.shape == (8, 3)
    # PLY is y up (scans and graphics meshes): the default view is iso with y up.
    assert same_drawing(vislin.draw(scene), vislin.draw(scene, view="iso", up="y"))
    assert not same_drawing(vislin.draw(scene), vislin.draw(scene, view="iso", up="z"))
    gltf = vislin.load(os.path.join(FIXTURES, "box.gltf"))
    assert [12, 4, 8] in gltf.vertices.tolist()
    renamed = tmp_path / "scan.data"
    renamed.write_bytes(open(ply, "rb").read())
    assert vislin.load(str(renamed), format="ply").polygon_count == 6
    with pytest.raises(ValueError, match="format must be"):
        vislin.load(str(renamed), format="svg")
    cut = tmp_path / "cut.ply"
    cut.write_bytes(open(ply, "rb").read()[:-10])
    with pytest.raises(vislin.ReadError, match=r"cut\.ply:24: the file ends after 5 of the 6 faces"):
        vislin.load(str(cut))
