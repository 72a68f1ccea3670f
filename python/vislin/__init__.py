"""Hidden-line drawings of 3D meshes.

    import vislin
    scene = vislin.load("part.stl")                  # .obj, .ply, .glb, ... or vislin.mesh(vertices, faces)
    drawing = vislin.draw(scene, view="front", up="z")  # by default iso, the format's axis up
    for line in drawing.polylines:                   # kind, visible, points (n, 2), points3d (n, 3)
        ...
    drawing.save("part.svg")                         # .svg, .pdf, .png, .dxf, .hpgl or .plt
    drawing.save("part.dxf", page="A4", landscape=True, layers="kind")

draw() computes which stretches of every edge are hidden behind the faces in front of them and
gives the visible (and on request the hidden) polylines, with their kind: 'edge', 'boundary',
'silhouette', 'crease', 'intersection' or 'line'.
"""

from collections import namedtuple

try:
    import numpy  # noqa: F401  (the module hands every array over as numpy arrays)
except ImportError as e:  # pragma: no cover - depends on the interpreter
    raise ImportError(
        "vislin needs numpy, which this Python (%s) cannot import: install it (Debian: python3-numpy) "
        "or run the Python that has it" % __import__("sys").executable
    ) from e

Polyline = namedtuple("Polyline", ["kind", "visible", "points", "points3d"])
Polyline.__doc__ = """One polyline of a Drawing.

kind: 'edge', 'boundary', 'silhouette', 'crease', 'intersection' or 'line'.
visible: True for a visible, False for a hidden polyline.
points: (n, 2) array on the view plane, in model units.
points3d: (n, 3) array of the model points shown, or None."""

from ._vislin import (  # noqa: E402  (Polyline must exist before the module uses it)
    Drawing,
    Error,
    Interrupted,
    ReadError,
    Scene,
    draw,
    have_cairo,
    load,
    mesh,
)

__version__ = "@PROJECT_VERSION@"
__all__ = [
    "Drawing",
    "Error",
    "Interrupted",
    "Polyline",
    "ReadError",
    "Scene",
    "draw",
    "have_cairo",
    "load",
    "mesh",
]
