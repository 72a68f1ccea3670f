// The scene of mathdemo, written out polygon by polygon.
#include "MathScene.h"

using vislin::client::MakeXyz;

namespace {

TXyz P(double x, double y, double z) {
  return MakeXyz(x, y, z);
}

}  // namespace

const std::vector<TScenePolygon> &MathScene() {
  static const std::vector<TScenePolygon> scene = {
      // Bottom of the cube (z = 0) and its square hole.
      {false, {P(0, 0, 0), P(0, 2, 0), P(2, 2, 0), P(2, 0, 0), P(0, 0, 0)}},
      {true, {P(0.67, 0.67, 0), P(1.33, 0.67, 0), P(1.33, 1.33, 0), P(0.67, 1.33, 0), P(0.67, 0.67, 0)}},
      // Top of the cube (z = 2) and its square hole.
      {false, {P(2, 0, 2), P(2, 2, 2), P(0, 2, 2), P(0, 0, 2), P(2, 0, 2)}},
      {true, {P(0.67, 1.33, 2), P(1.33, 1.33, 2), P(1.33, 0.67, 2), P(0.67, 0.67, 2), P(0.67, 1.33, 2)}},
      // Outer walls x = 0, y = 2, x = 2, y = 0.
      {false, {P(0, 0, 2), P(0, 2, 2), P(0, 2, 0), P(0, 0, 0), P(0, 0, 2)}},
      {false, {P(0, 2, 2), P(2, 2, 2), P(2, 2, 0), P(0, 2, 0), P(0, 2, 2)}},
      {false, {P(2, 2, 2), P(2, 0, 2), P(2, 0, 0), P(2, 2, 0), P(2, 2, 2)}},
      {false, {P(2, 0, 2), P(0, 0, 2), P(0, 0, 0), P(2, 0, 0), P(2, 0, 2)}},
      // Inner walls of the tube y = 0.67, x = 1.33, y = 1.33, x = 0.67.
      {false, {P(0.67, 0.67, 2), P(1.33, 0.67, 2), P(1.33, 0.67, 0), P(0.67, 0.67, 0), P(0.67, 0.67, 2)}},
      {false, {P(1.33, 0.67, 2), P(1.33, 1.33, 2), P(1.33, 1.33, 0), P(1.33, 0.67, 0), P(1.33, 0.67, 2)}},
      {false, {P(1.33, 1.33, 2), P(0.67, 1.33, 2), P(0.67, 1.33, 0), P(1.33, 1.33, 0), P(1.33, 1.33, 2)}},
      {false, {P(0.67, 1.33, 2), P(0.67, 0.67, 2), P(0.67, 0.67, 0), P(0.67, 1.33, 0), P(0.67, 1.33, 2)}},
      // Underside (z = 3) and top (z = 4) of the slab.
      {false, {P(0, 0, 3), P(0, 5, 3), P(4, 5, 3), P(4, 0, 3), P(0, 0, 3)}},
      {false, {P(4, 0, 4), P(4, 5, 4), P(0, 5, 4), P(0, 0, 4), P(4, 0, 4)}},
      // Slab sides x = 0, y = 5, x = 4, y = 0.
      {false, {P(0, 0, 4), P(0, 5, 4), P(0, 5, 3), P(0, 0, 3), P(0, 0, 4)}},
      {false, {P(0, 5, 4), P(4, 5, 4), P(4, 5, 3), P(0, 5, 3), P(0, 5, 4)}},
      {false, {P(4, 5, 4), P(4, 0, 4), P(4, 0, 3), P(4, 5, 3), P(4, 5, 4)}},
      {false, {P(4, 0, 4), P(0, 0, 4), P(0, 0, 3), P(4, 0, 3), P(4, 0, 4)}},
  };
  return scene;
}
