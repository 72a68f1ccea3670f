// Benchmarks of the OpenGL engine through the public interface: one complete frame (both passes
// and the swap) of growing scenes in a 640 x 480 window. Needs an X server with OpenGL; run it
// under `xvfb-run -s "-screen 0 1280x1024x24"` on a machine without a display.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Scenes.h"
#include "vislin.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One mapped window with an OpenGL visual for all benchmarks; 0 without an X server.
Window BenchWindow() {
  static Window window = [] {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) return Window{0};
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, 0};
    XVisualInfo *info = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (info == nullptr) return Window{0};
    const Window root = RootWindow(display, info->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, root, info->visual, AllocNone);
    set.event_mask = StructureNotifyMask;
    const Window w = XCreateWindow(display, root, 0, 0, kWidth, kHeight, 0, info->depth, InputOutput,
                                   info->visual, CWColormap | CWEventMask, &set);
    XFree(info);
    XMapWindow(display, w);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSync(display, False);
    return w;
  }();
  return window;
}

// A view turned away from the axes, so that faces overlap and hide each other.
TXyzBase View() {
  const double c = 0.8, s = 0.6;
  return TXyzBase{{0, 0, 0}, {c, 0, -s}, {-s * s, c, -s * c}, {s * c, s, c * c}};
}

void Frame(benchmark::State &state, bench::Scene (*make)(int32_t, double)) {
  const Window window = BenchWindow();
  if (window == 0) {
    state.SkipWithError("no X server with OpenGL (set DISPLAY, or run under xvfb-run)");
    return;
  }
  const int32_t h = KVODCreate(window);
  if (h == 0) {
    state.SkipWithError(KVLastError());
    return;
  }
  TOglSettings settings;
  _KVODGetData(h, &settings);
  settings.UnitsPerCM = 0.5f;  // the scene box of edge 800 fills the window
  settings.ClockWise = 0;      // the generators' outlines run counter-clockwise seen from outside
  _KVODSetData(h, &settings);
  const bench::Scene scene = make(static_cast<int32_t>(state.range(0)), 400);
  KVODSetChanging(h, -1);
  for (const bench::Polygon &p : scene) KVODAddContour(h, static_cast<int32_t>(p.size()), p.data());
  const TXyzBase view = View();
  KVODProjectionBaseChanged(h, &view);
  KVODSetChanging(h, 0);
  for (auto _ : state) KVODDraw(h, 0);
  KVODFree(h);
  const double polygons = static_cast<double>(scene.size());
  state.counters["polygons"] = polygons;
  state.counters["polygons/s"] =
      benchmark::Counter(polygons * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Cubes(benchmark::State &state) {
  Frame(state, bench::CubeGrid);
}
void Spheres(benchmark::State &state) {
  Frame(state, bench::UvSpheres);
}

BENCHMARK(Cubes)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Spheres)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
