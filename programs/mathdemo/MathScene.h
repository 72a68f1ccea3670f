// The fixed scene of mathdemo: a cube of edge 2 with a square tube through it along z, and above
// it a slab of 4 x 5 x 1; 16 face contours and 2 holes, every polygon closed.
#pragma once

#include <vector>

#include "_KVUtils.h"

struct TScenePolygon {
  bool Hole;
  vislin::client::TxyzArray Points;
};

// The 18 polygons in the order they are added.
const std::vector<TScenePolygon> &MathScene();
