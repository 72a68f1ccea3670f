/*
 * hello_vislin: the smallest complete use of the vislin math engine.
 *
 * Two 2 x 2 squares are seen straight from above (looking down the z axis): the square at
 * z = 0 lies behind the one at z = 1, which covers its upper right quarter. The program prints the
 * drawing the library produces and each polygon's visibility mask.
 */
#include <stdio.h>

#include "vislin.h"

/* Parallel projection along z: the drawing plane is the xy plane. */
static void Project(int32_t handle, const TXyz *world, TXY *proj) {
  (void)handle;
  proj->x = world->x;
  proj->y = world->y;
}

/* How far pkt lies in front of (above) the plane, measured along the viewing direction z. */
static double Distance(int32_t handle, const TXyz *pkt, const TXyz *planePkt, const TXyz *normal) {
  (void)handle;
  if (normal->z == 0) return 0; /* the plane is seen edge-on */
  double planeZ =
      planePkt->z - ((pkt->x - planePkt->x) * normal->x + (pkt->y - planePkt->y) * normal->y) / normal->z;
  return pkt->z - planeZ;
}

static void MoveTo(int32_t handle, const TXY *p) {
  (void)handle;
  printf("move %.2f %.2f\n", p->x, p->y);
}

static void LineTo(int32_t handle, uint8_t down, const TXY *p) {
  (void)handle;
  printf("line %.2f %.2f %s\n", p->x, p->y, down ? "visible" : "hidden");
}

int main(void) {
  /* Outlines run clockwise as seen by the viewer: with the default ClockWise setting they face it. */
  const TXyz back[] = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}};
  const TXyz front[] = {{1, 1, 1}, {1, 3, 1}, {3, 3, 1}, {3, 1, 1}};

  int32_t h = KVSDCreate();
  if (h == 0) return 1;

  /* Install the callbacks: read the settings, change them, write them back. */
  TKVSDData data;
  _KVSDGetData(h, &data);
  data.Projection = Project;
  data.Distance = Distance;
  data.MoveTo = MoveTo;
  data.LineTo = LineTo;
  data.ShowHiddenLines = -1; /* also draw the hidden stretches (first, as "hidden" strokes) */
  _KVSDSetData(h, &data);

  /* Add both squares in one batch: visibility is computed once, when the batch closes. */
  KVSDSetChanging(h, -1);
  KVSDAddContour(h, 4, back);
  KVSDAddContour(h, 4, front);
  KVSDSetChanging(h, 0);

  KVSDDraw(h, 0);

  /* Masks: +1 or -1 for visible or hidden at the start point, then the positions (edge index plus
   * fraction along the edge) at which visibility flips. */
  _KVSDGetData(h, &data);
  for (int32_t i = 0; i < data.FaceCount; ++i) {
    double mask[16];
    int32_t n = KVSDGetMask(h, i, NULL);
    if (n < 0 || n > 16) continue;
    KVSDGetMask(h, i, mask);
    printf("polygon %d mask:", (int)i);
    for (int32_t k = 0; k < n; ++k) printf(" %.2f", mask[k]);
    printf("\n");
  }

  KVSDFree(h);
  return 0;
}
