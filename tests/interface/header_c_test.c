/* The public header used from plain C: this file is compiled as C99 and drives one buffer through
 * create, settings, add, draw and free with C callbacks. vislin_c_header_run() returns 0 when every
 * step behaved, otherwise the number of the first step that did not. */
#if !defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L
#error "this file must be compiled as C99 or later"
#endif

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "vislin.h"

int vislin_c_header_run(void);

struct CRecord {
  int starts;
  int moves;
  int visible_lines;
  int hidden_lines;
  TXY last;
};

static struct CRecord *record_of(int32_t handle) {
  TKVSDData data;
  if (_KVSDGetData(handle, &data) != 0) return NULL;
  return (struct CRecord *)data.UserData1;
}

/* Parallel projection onto the x, y plane. */
static void c_projection(int32_t handle, const TXyz *world, TXY *proj) {
  (void)handle;
  proj->x = world->x;
  proj->y = world->y;
}

/* Signed distance along +z from the plane to the point. */
static double c_distance(int32_t handle, const TXyz *pkt, const TXyz *plane_pkt, const TXyz *normal) {
  double on_plane_z;
  (void)handle;
  if (normal->z == 0.0) return 0.0;
  on_plane_z =
      plane_pkt->z - (normal->x * (pkt->x - plane_pkt->x) + normal->y * (pkt->y - plane_pkt->y)) / normal->z;
  return pkt->z - on_plane_z;
}

static void c_move_to(int32_t handle, const TXY *p) {
  struct CRecord *r = record_of(handle);
  r->moves++;
  r->last = *p;
}

static void c_line_to(int32_t handle, uint8_t down, const TXY *p) {
  struct CRecord *r = record_of(handle);
  if (down) {
    r->visible_lines++;
  } else {
    r->hidden_lines++;
  }
  r->last = *p;
}

static void c_start(int32_t handle) {
  record_of(handle)->starts++;
}

int vislin_c_header_run(void) {
  /* A clockwise square in front (z = 1) and a triangle behind it (z = 0) poking out to the right. */
  static const TXyz square[4] = {{0, 0, 1}, {0, 2, 1}, {2, 2, 1}, {2, 0, 1}};
  static const TXyz triangle[3] = {{1, 0.5, 0}, {1, 1.5, 0}, {3, 1, 0}};
  struct CRecord rec;
  TKVSDData data;
  TXyz stored[8];
  double mask[8];
  int32_t h;

  memset(&rec, 0, sizeof rec);
  if (sizeof(TXyz) != 24 || sizeof(TXY) != 16 || sizeof(TXyzBase) != 96 || sizeof(TWordBool) != 2) return 1;

  h = KVSDCreate();
  if (h == 0) return 2;
  if (_KVSDGetData(h, NULL) != (int32_t)sizeof(TKVSDData)) return 3;
  if (_KVSDGetData(h, &data) != 0 || data.ClockWise != -1 || data.Projection != NULL) return 4;

  data.Projection = c_projection;
  data.Distance = c_distance;
  data.MoveTo = c_move_to;
  data.LineTo = c_line_to;
  data.StartCompute = c_start;
  data.UserData1 = (intptr_t)&rec;
  _KVSDSetData(h, &data);

  KVSDSetChanging(h, -1);
  if (KVSDAddContour(h, 4, square) != 0) return 5;
  if (KVSDAddContour(h, 3, triangle) != 1) return 6;
  if (rec.starts != 0) return 7;
  KVSDSetChanging(h, 0);
  if (rec.starts != 1) return 8;

  if (KVSDGetArray3d(h, 1, NULL) != 4 || KVSDGetArray3d(h, 1, stored) != 0) return 9;
  if (stored[3].x != 1 || stored[3].y != 0.5 || stored[3].z != 0) return 10;

  /* The triangle enters the square's projection at x = 2 on both slanted edges: hidden from the
   * start of edge 0 ... x = 2 is the middle of edge 1 (1,1.5)->(3,1) and of edge 2 (3,1)->(1,0.5),
   * so the visible stretch runs from 1.5 to 2.5 and the mask starts hidden. */
  if (KVSDGetMask(h, 1, NULL) != 3 || KVSDGetMask(h, 1, mask) != 0) return 11;
  if (mask[0] != -1.0 || mask[1] < 1.5 - 1e-9 || mask[1] > 1.5 + 1e-9 || mask[2] < 2.5 - 1e-9 ||
      mask[2] > 2.5 + 1e-9)
    return 12;

  KVSDDraw(h, 0);
  /* Square: move + 4 strokes. Triangle: move P0, move P1, move to 1.5, stroke P2, stroke to 2.5,
   * move P3. */
  if (rec.moves != 5 || rec.visible_lines != 6 || rec.hidden_lines != 0) return 13;

  data.ShowHiddenLines = 1;
  _KVSDSetData(h, &data);
  memset(&rec, 0, sizeof rec);
  KVSDDraw(h, 0);
  if (rec.hidden_lines != 3 || rec.visible_lines != 6) return 14;

  KVSDFree(h);
  if (_KVSDGetData(h, &data) != -1 || KVLastError()[0] == '\0') return 15;
  KVSDFree(0);
  return 0;
}
