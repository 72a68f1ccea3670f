// Where a drawing-plane point lands in the client area: the plane's origin at the centre (client
// width div 2, client height div 2, integer division), scale pixels per unit, the plane's y axis up
// and the window's down, rounded to the nearest pixel with ties to even.
#pragma once

#include <cmath>

#include "vislin.h"

struct TClientPoint {
  int X = 0;
  int Y = 0;
};

inline TClientPoint ClientPoint(const TXY &p, double scale, int clientWidth, int clientHeight) {
  return {static_cast<int>(std::nearbyint(clientWidth / 2 + p.x * scale)),
          static_cast<int>(std::nearbyint(clientHeight / 2 - p.y * scale))};
}
