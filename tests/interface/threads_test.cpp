// Computations on several threads: the same masks, lines and drawing as on one thread, the break
// check called as often as on one thread and only on the calling thread, and a break request that
// stops the threads.
#include <atomic>
#include <thread>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Add;
using vislin_test::CopyOut;
using vislin_test::MaskOf;
using vislin_test::P3;
using vislin_test::SceneMaker;

// What the callbacks of a buffer record. Only the drawing and break callbacks write here: they are
// called on the calling thread alone.
struct Record {
  std::vector<TXY> moves, lines;
  int64_t breaks = 0;
  int64_t stopAfter = -1;  // the break check asks to stop at this call (-1: never)
  std::thread::id caller;
  bool offThread = false;  // a drawing or break callback came from another thread
} g_record;

void NoteThread() {
  if (std::this_thread::get_id() != g_record.caller) g_record.offThread = true;
}
void CbMoveTo(int32_t, const TXY *p) {
  NoteThread();
  g_record.moves.push_back(*p);
}
void CbLineTo(int32_t, uint8_t, const TXY *p) {
  NoteThread();
  g_record.lines.push_back(*p);
}
void CbBreak(int32_t, TWordBool *stop) {
  NoteThread();
  if (++g_record.breaks == g_record.stopAfter) *stop = 1;
}

// A parallel projection onto the plane z = 0 turned about the z axis, as a caller's own callbacks:
// they keep no state, so they are safe on any thread.
void CbProject(int32_t, const TXyz *p, TXY *q) {
  *q = TXY{0.8 * p->x - 0.6 * p->y, 0.6 * p->x + 0.8 * p->y};
}
double CbDistance(int32_t, const TXyz *p, const TXyz *planePoint, const TXyz *n) {
  // Along the viewing direction z to the plane; 0 when the line of sight runs along it.
  if (std::fabs(n->z) < 1e-12) return 0;
  const double t = ((planePoint->x - p->x) * n->x + (planePoint->y - p->y) * n->y) / n->z + planePoint->z;
  return p->z - t;
}

void AddScene(int32_t h, const std::vector<SceneMaker::Polygon> &scene) {
  for (const auto &poly : scene) {
    if (poly.hole)
      KVSDAddHole(h, static_cast<int32_t>(poly.pts.size()), poly.pts.data());
    else
      KVSDAddContour(h, static_cast<int32_t>(poly.pts.size()), poly.pts.data());
  }
}

struct Result {
  std::vector<std::vector<double>> masks;  // the polygons', then the lines'
  std::vector<std::vector<TXyz>> lines;
  std::vector<TXY> moves, strokes;
  int64_t breaks = 0;
};

// Fills a buffer with the scene (and a line across it), computes with the given threads and draws
// with hidden lines shown.
Result Compute(const std::vector<SceneMaker::Polygon> &scene, const TXyz &direction, bool builtInView,
               int32_t threads, bool clockwise) {
  g_record = Record{};
  g_record.caller = std::this_thread::get_id();
  const int32_t h = KVSDCreate();
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.MoveTo = CbMoveTo;
  d.LineTo = CbLineTo;
  d.CheckBreak = CbBreak;
  d.ClockWise = clockwise ? 1 : 0;
  d.ShowHiddenLines = 1;
  if (!builtInView) {
    d.Projection = CbProject;
    d.Distance = CbDistance;
  }
  _KVSDSetData(h, &d);
  if (builtInView) {
    const TKVSDView view{direction, P3(0, 0, 1), P3(0.5, 0.5, 0.5), 0};
    EXPECT_EQ(KVSDSetView(h, &view), 0);
  }
  EXPECT_EQ(KVSDSetOption(h, KV_OPTION_THREADS, threads), 0);
  EXPECT_EQ(KVSDSetOption(h, KV_OPTION_INTERSECTIONS, 1), 0);
  KVSDSetChanging(h, -1);
  const std::vector<TXyz> line = {P3(0, 0.1, 0.5), P3(0.5, 0.6, 0.4), P3(1, 0.9, 0.6)};
  KVSDAddLine(h, 3, line.data());
  AddScene(h, scene);
  KVSDSetChanging(h, 0);
  Result r;
  r.breaks = g_record.breaks;
  TKVSDData after;
  _KVSDGetData(h, &after);
  for (int32_t i = 0; i < after.FaceCount; ++i) r.masks.push_back(MaskOf(h, i));
  for (int32_t i = 0; i < KVSDGetLineCount(h); ++i) {
    r.masks.push_back(CopyOut(KVSDGetLineMask, h, i));
    r.lines.push_back(CopyOut(KVSDGetLineArray3d, h, i));
  }
  KVSDDraw(h, 0);
  r.moves = g_record.moves;
  r.strokes = g_record.lines;
  EXPECT_FALSE(g_record.offThread) << "drawing and break callbacks stay on the calling thread";
  KVSDFree(h);
  return r;
}

bool SamePoints(const std::vector<TXY> &a, const std::vector<TXY> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].x != b[k].x || a[k].y != b[k].y) return false;
  return true;
}

bool SameLines(const std::vector<std::vector<TXyz>> &a, const std::vector<std::vector<TXyz>> &b) {
  if (a.size() != b.size()) return false;
  for (size_t l = 0; l < a.size(); ++l) {
    if (a[l].size() != b[l].size()) return false;
    for (size_t k = 0; k < a[l].size(); ++k)
      if (a[l][k].x != b[l][k].x || a[l][k].y != b[l][k].y || a[l][k].z != b[l][k].z) return false;
  }
  return true;
}

// Random scenes of 20 to 400 faces, some with holes, passing through each other, with the lines
// where they do: masks, lines and drawing bit for bit the same on 2, 3 and all cores as on one,
// and the break check called as often.
TEST(Threads, RandomScenesGiveTheSameResultOnAnyNumberOfThreads) {
  int scenes = 0, partlyHidden = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SceneMaker g(seed * 7919u);
    const int faces = g.Int(20, 400);
    const bool builtInView = seed % 3 != 0;
    const TXyz direction = g.UnitVector();
    const bool clockwise = g.Chance(0.5);
    const auto scene = g.Scene(faces);
    const Result one = Compute(scene, direction, builtInView, 1, clockwise);
    for (const auto &m : one.masks) partlyHidden += m.size() > 1 ? 1 : 0;
    for (int32_t threads : {2, 3, 0}) {
      if (threads != 2 && seed % 10 != 0) continue;  // 2 threads always, more now and then
      const Result many = Compute(scene, direction, builtInView, threads, clockwise);
      ASSERT_EQ(many.masks, one.masks) << "seed " << seed << ", " << threads << " threads";
      ASSERT_TRUE(SameLines(many.lines, one.lines)) << "seed " << seed;
      ASSERT_TRUE(SamePoints(many.moves, one.moves)) << "seed " << seed;
      ASSERT_TRUE(SamePoints(many.strokes, one.strokes)) << "seed " << seed;
      ASSERT_EQ(many.breaks, one.breaks) << "seed " << seed;
    }
    ++scenes;
  }
  EXPECT_EQ(scenes, 300);
  EXPECT_GT(partlyHidden, 5000);  // the scenes do hide things
}

// A break request stops a computation on several threads: no check is asked after it, and the
// computation ends without the full result (lines are not masked).
TEST(Threads, BreakRequestStopsTheThreads) {
  SceneMaker g(99);
  const auto scene = g.Scene(1500);
  // The break checks of a computation on two threads, stopped at check stopAt (-1: not stopped).
  // With intersection lines, the first checks come while they are found.
  bool intersections = false;
  auto checks = [&](int64_t stopAt) {
    g_record = Record{};
    g_record.caller = std::this_thread::get_id();
    g_record.stopAfter = stopAt;
    const int32_t h = KVSDCreate();
    TKVSDData d;
    _KVSDGetData(h, &d);
    d.CheckBreak = CbBreak;
    d.ClockWise = 0;
    _KVSDSetData(h, &d);
    const TKVSDView view{P3(0.3, -0.4, -0.866), P3(0, 0, 1), P3(0.5, 0.5, 0.5), 0};
    KVSDSetView(h, &view);
    KVSDSetOption(h, KV_OPTION_THREADS, 2);
    KVSDSetOption(h, KV_OPTION_INTERSECTIONS, intersections ? 1 : 0);
    KVSDSetChanging(h, -1);
    AddScene(h, scene);
    KVSDSetChanging(h, 0);
    EXPECT_FALSE(g_record.offThread);
    KVSDFree(h);
    return g_record.breaks;
  };
  for (bool on : {false, true}) {
    intersections = on;
    const int64_t all = checks(-1);
    ASSERT_GT(all, 1000);
    for (int64_t stopAt : {int64_t{1}, all / 2, all - 1, all})
      EXPECT_EQ(checks(stopAt), stopAt) << "no check after the request" << (on ? ", intersections on" : "");
  }
}

TEST(Threads, OptionTakesCountsFromZeroTo256) {
  const int32_t h = KVSDCreate();
  EXPECT_EQ(KVSDGetOption(h, KV_OPTION_THREADS), 1) << "one thread by default";
  for (int32_t v : {0, 1, 2, 256}) {
    EXPECT_EQ(KVSDSetOption(h, KV_OPTION_THREADS, v), 0) << v;
    EXPECT_EQ(KVSDGetOption(h, KV_OPTION_THREADS), v);
  }
  for (int32_t v : {-1, 257}) {
    EXPECT_EQ(KVSDSetOption(h, KV_OPTION_THREADS, v), -1) << v;
    EXPECT_NE(std::string(KVLastError()).find("out of range"), std::string::npos);
    EXPECT_EQ(KVSDGetOption(h, KV_OPTION_THREADS), 256) << "unchanged";
  }
  KVSDFree(h);
}

}  // namespace
