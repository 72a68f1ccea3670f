"""DXF and HPGL from the Python module, read back with ezdxf and a small plotter; fixed pages and
layers by kind."""

import re
from collections import Counter

import ezdxf
import numpy as np
import pytest

import vislin

# The unit cube seen from the corner (1, 1, 1): six silhouette edges and three creases visible, the
# three creases at the far corner hidden.
CUBE_VERTICES = np.array(
    [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]], dtype=float
)
CUBE_QUADS = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
CORNER_VIEW = dict(direction=(-1, -1, -1), up=(0, 0, 1))


@pytest.fixture(scope="module")
def cube():
    return vislin.draw(CUBE_VERTICES, CUBE_QUADS, hidden=True, **CORNER_VIEW)


def on_the_page(drawing, page_width, page_height, margin):
    """The polylines' points fitted into the page inside its margins and centred, in mm, y up."""
    points = np.vstack([p.points for p in drawing.polylines])
    low, high = points.min(axis=0), points.max(axis=0)
    size = high - low
    room = np.array([page_width - 2 * margin, page_height - 2 * margin])
    scale = min(room / size)
    corner = margin + (room - size * scale) / 2
    return lambda p: corner + (np.asarray(p) - low) * scale


def entity_points(e):
    if e.dxftype() == "LINE":
        return [e.dxf.start, e.dxf.end]
    return list(e.points())


@pytest.mark.parametrize("layers", ["visibility", "kind"])
def test_dxf_opens_in_a_cad_reader_with_its_layers_and_coordinates(cube, tmp_path, layers):
    path = tmp_path / "cube.dxf"
    # In the order drawn: the points are compared with the drawing's, closed strokes not turned.
    cube.save(str(path), page="A4", landscape=True, margin=10, layers=layers, order="none")
    doc = ezdxf.readfile(str(path))
    auditor = doc.audit()
    assert not auditor.has_errors, [str(e) for e in auditor.errors]
    assert doc.dxfversion == "AC1009"
    assert doc.header["$INSUNITS"] == 4
    assert tuple(doc.header["$LIMMAX"])[:2] == (297, 210)
    assert {"CONTINUOUS", "HIDDEN"} <= {lt.dxf.name for lt in doc.linetypes}
    # Dashes of 1.2 mm and gaps of 0.8 mm, as the other formats draw hidden lines.
    assert doc.linetypes.get("HIDDEN").simplified_line_pattern() == pytest.approx([1.2, 0.8])

    # One layer per visibility, or per kind and visibility; hidden ones dashed.
    def layer_of(p):
        name = "VISIBLE" if p.visible else "HIDDEN"
        return name + "_" + p.kind.upper() if layers == "kind" else name

    expected_layers = {layer_of(p) for p in cube.polylines}
    assert expected_layers == (
        {"VISIBLE_SILHOUETTE", "VISIBLE_CREASE", "HIDDEN_CREASE"} if layers == "kind" else {"VISIBLE", "HIDDEN"}
    )
    names = {layer.dxf.name for layer in doc.layers} - {"0", "Defpoints"}  # ezdxf adds Defpoints
    assert names == expected_layers
    for name in expected_layers:
        assert doc.layers.get(name).dxf.linetype == ("HIDDEN" if name.startswith("HIDDEN") else "CONTINUOUS")

    # Each polyline is one entity on its layer: a LINE for two points, else a POLYLINE.
    entities = list(doc.modelspace())
    assert Counter(e.dxf.layer for e in entities) == Counter(layer_of(p) for p in cube.polylines)
    assert Counter(e.dxftype() for e in entities) == Counter(
        "LINE" if len(p.points) == 2 else "POLYLINE" for p in cube.polylines
    )
    # At the places on the page where the drawing's points are fitted, to four decimals.
    place = on_the_page(cube, 297, 210, 10)
    expected = sorted(tuple(np.round(place(q), 3)) for p in cube.polylines for q in p.points)
    found = sorted(tuple(np.round([v[0], v[1]], 3)) for e in entities for v in entity_points(e))
    assert len(found) == len(expected)
    np.testing.assert_allclose(found, expected, atol=2e-3)
    # Centred: as much room left as right, below as above.
    xs, ys = zip(*found)
    assert min(xs) == pytest.approx(297 - max(xs), abs=2e-3)
    assert min(ys) == pytest.approx(210 - max(ys), abs=2e-3)


def plot(hpgl):
    """The strokes of HPGL as (pen, [(x, y), ...]) in plotter units, the pen-down runs."""
    text = hpgl.decode("ascii")
    assert text.startswith("IN;") and text.endswith("PU;SP0;\n")
    strokes, pen, here, down = [], 0, None, False
    for name, args in re.findall(r"([A-Z]{2})([-0-9,]*);", text):
        numbers = [int(n) for n in args.split(",")] if args else []
        if name == "SP":
            pen, down = numbers[0], False
        elif name in ("PU", "PD"):
            points = list(zip(numbers[::2], numbers[1::2]))
            if name == "PD" and not down:
                strokes.append((pen, [here]))
            down = name == "PD"
            for p in points:
                here = p
                if down:
                    strokes[-1][1].append(p)
        else:
            assert name == "IN", name
    return strokes


@pytest.mark.parametrize("layers, pens", [("visibility", {True: 1, False: 2}), ("kind", None)])
def test_hpgl_strokes_are_the_drawings_in_plotter_units(cube, layers, pens):
    strokes = plot(cube.render("hpgl", page="A3", layers=layers, order="none"))
    place = on_the_page(cube, 297, 420, 5)
    kinds = ["edge", "boundary", "silhouette", "crease", "intersection", "line"]

    def pen_of(p):
        return pens[p.visible] if pens else 2 * kinds.index(p.kind) + (1 if p.visible else 2)

    expected = sorted(
        (pen_of(p), [tuple(int(v) for v in np.round(place(q) * 40)) for q in p.points]) for p in cube.polylines
    )
    assert len(strokes) == len(expected)
    for (pen, points), (expected_pen, expected_points) in zip(sorted(strokes), expected):
        assert pen == expected_pen
        assert len(points) == len(expected_points)
        assert np.max(np.abs(np.subtract(points, expected_points))) <= 1  # rounding of the fit


def test_render_and_save_give_the_same_bytes(cube, tmp_path):
    for fmt, name in [("dxf", "a.dxf"), ("hpgl", "a.hpgl"), ("hpgl", "a.plt")]:
        cube.save(str(tmp_path / name), page="letter", layers="kind")
        assert cube.render(fmt, page="letter", layers="kind") == (tmp_path / name).read_bytes(), name


@pytest.mark.parametrize(
    "page, landscape, size",
    [("A4", False, (210, 297)), ("a4", True, (297, 210)), ("300x200", False, (300, 200)), ("200x300", True, (300, 200))],
)
def test_a_page_sets_the_size_of_every_picture(cube, page, landscape, size):
    svg = cube.render("svg", page=page, landscape=landscape).decode()
    assert f'width="{size[0]}mm" height="{size[1]}mm"' in svg
    if vislin.have_cairo():
        pdf = cube.render("pdf", page=page, landscape=landscape)
        box = re.search(rb"/MediaBox \[ ([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+) \]", pdf)
        assert [float(v) for v in box.groups()[2:]] == pytest.approx([s / 25.4 * 72 for s in size], abs=1e-3)


def test_layers_by_kind_in_svg(cube):
    svg = cube.render("svg", layers="kind").decode()
    labels = re.findall(r'inkscape:label="([^"]*)"', svg)
    assert labels == ["hidden crease", "visible silhouette", "visible crease"]


@pytest.mark.parametrize(
    "keywords, error, message",
    [
        (dict(page="A9"), ValueError, "A4, A3, A2, letter"),
        (dict(page="0x100"), ValueError, "from 1 to 10000 mm"),
        (dict(page=210), ValueError, "page must be"),
        (dict(landscape=True), ValueError, "landscape needs a page"),
        (dict(page="A4", width=100), ValueError, "width and page exclude each other"),
        (dict(width="wide"), TypeError, "width must be a number"),
        (dict(layers="colour"), ValueError, "layers must be 'visibility' or 'kind'"),
    ],
    ids=["unknown page", "page size", "not a name", "landscape alone", "width and page", "width", "layers"],
)
def test_bad_pages_and_layers_are_errors_that_leave_the_file_as_it_was(cube, tmp_path, keywords, error, message):
    with pytest.raises(error, match=message):
        cube.render("dxf", **keywords)
    target = tmp_path / "keep.dxf"
    target.write_bytes(b"old")
    with pytest.raises(error, match=message):
        cube.save(str(target), **keywords)
    assert target.read_bytes() == b"old"


def test_a_page_without_room_inside_its_margins_is_an_error(cube):
    with pytest.raises(vislin.Error, match=r"the page \(210 x 297 mm\) must be larger than twice the margin"):
        cube.render("hpgl", page="A4", margin=105)
