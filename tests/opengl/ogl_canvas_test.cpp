// The OpenGL canvas rendering for real: a private Xvfb server, Mesa's software renderer, a GLX
// window created through the library's tables, and pixels read back from the back buffer just
// before the canvas swaps it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/_KVdeviceFramework.h"
#include "framework/_KVdeviceGrob.h"
#include "framework/_KVdeviceGround.h"
#include "framework/framework_fixture.h"
#include "opengl/_KvOglCanvas.h"
#include "opengl/_KvOglCanvasLight.h"
#include "opengl/_kvoglhiddenbuffer.h"
#include "opengl/kvopengl_x11.h"
#include "support/XServer.h"

// Mesa's software renderer does not free every buffer of a destroyed GLX context (the same
// blocks stay behind even with its libraries kept loaded and the display left open); the leak
// checker is told to pass over blocks allocated inside swrast_dri.so only.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:swrast_dri.so\n";
}

namespace {

namespace gl = kv::gl;
namespace x11 = kv::x11;

constexpr kv::TColor kPen = kv::kColorRed;
constexpr kv::TColor kBackground = kv::kColorWhite;
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Keeps the GLX dispatch and Mesa's libraries mapped until exit: a GLX context leaves their memory
// behind otherwise, which the leak checker would report at exit. libGL.so.1 itself stays free to
// go, because the loader's own tests check that clearing the table releases it.
void PinMesa() {
  for (const char *name : {"libGLX.so.0", "libGLdispatch.so.0", "libGLX_mesa.so.0",
                           "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(name, RTLD_NOW | RTLD_NODELETE);
}

// A canvas that copies its back buffer just before the swap of each frame.
class TProbeCanvas : public kv::TKvOglCanvas {
 public:
  std::vector<unsigned char> Pixels;  // RGB rows, bottom row first
  int Frames = 0;
  void EndPaint() override {
    if (Activate() && GetUpdateCount() == 0) {
      gl::glFinish();
      gl::glReadBuffer(GL_BACK);
      gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
      Pixels.assign(static_cast<size_t>(kWidth * kHeight * 3), 0);
      gl::glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, Pixels.data());
      ++Frames;
    }
    kv::TKvOglCanvas::EndPaint();
  }
  // The colour of window pixel (x, y), y counted from the top.
  kv::TColor At(int x, int y) const {
    const size_t i = static_cast<size_t>(((kHeight - 1 - y) * kWidth + x) * 3);
    return static_cast<kv::TColor>(Pixels[i] | Pixels[i + 1] << 8 | Pixels[i + 2] << 16);
  }
  // Whether a pixel within one of (x, y) has color.
  bool Near(int x, int y, kv::TColor color) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx, y + dy) == color) return true;
    return false;
  }

 protected:
  ~TProbeCanvas() override = default;
};

// A scene object drawing its contours.
class TContourGrob : public kv::TKvGrob {
 public:
  TContourGrob() : kv::TKvGrob(nullptr) {}
  std::vector<kv::TlistOFxyzArray *> Faces;
  void PaintContent() override {
    for (kv::TlistOFxyzArray *face : Faces) GetDevice()->DrawPolygons(*face);
  }

 protected:
  ~TContourGrob() override {
    for (kv::TlistOFxyzArray *face : Faces) delete face;
  }
};

// A face of the given points.
kv::TlistOFxyzArray *Face(const std::vector<kv::TXyz> &points) {
  auto *face = new kv::TlistOFxyzArray();
  kv::TGrowArray &ring = face->AddArray();
  kv::GrowArraySetCount(ring, static_cast<int32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) static_cast<kv::TXyz *>(ring.Items)[i] = points[i];
  return face;
}

// An axis-parallel rectangle at depth z, running clockwise as seen by the viewer; closed
// repeats the first point at the end.
kv::TlistOFxyzArray *Rect(double x0, double y0, double x1, double y1, double z, bool clockwise = true,
                          bool closed = true) {
  std::vector<kv::TXyz> p{{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
  if (!clockwise) p = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  if (closed) p.push_back(p.front());
  return Face(p);
}

class OglCanvas : public kvtest::FrameworkTest {
 protected:
  void SetUp() override {
    const std::string failure = kvtest::TXServer::Instance().Start();
    if (!failure.empty()) GTEST_SKIP() << failure;
    PinMesa();
    kvtest::FrameworkTest::SetUp();
    kv::InitializeKVDevice();
    Display_ = static_cast<Display *>(kv::OglCanvasDisplay());
    ASSERT_NE(Display_, nullptr) << "no connection to " << std::getenv("DISPLAY");
    Window_ = MakeWindow({GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, 0});
    ASSERT_NE(Window_, 0u);
  }
  void TearDown() override {
    if (Display_ == nullptr) return;
    if (Grob != nullptr) Grob->Free();
    if (Canvas != nullptr) Canvas->Free();
    for (Window w : Windows_) x11::XDestroyWindow(Display_, w);
    for (Colormap c : Colormaps_) x11::XFreeColormap(Display_, c);
    x11::XSync(Display_, False);
    kv::FinalizeKVDevice();
    kvtest::FrameworkTest::TearDown();
  }
  // A mapped kWidth x kHeight window with the visual glXChooseVisual picks for attributes.
  Window MakeWindow(std::vector<int> attributes) {
    const int screen = x11::XDefaultScreen(Display_);
    XVisualInfo *info = gl::glXChooseVisual(Display_, screen, attributes.data());
    if (info == nullptr) return 0;
    const Window root = x11::XRootWindow(Display_, screen);
    XSetWindowAttributes set{};
    set.colormap = x11::XCreateColormap(Display_, root, info->visual, AllocNone);
    set.border_pixel = 0;
    const Window w = x11::XCreateWindow(Display_, root, 0, 0, kWidth, kHeight, 0, info->depth, InputOutput,
                                        info->visual, CWColormap | CWBorderPixel, &set);
    x11::XFree(info);
    x11::XMapWindow(Display_, w);
    x11::XSync(Display_, False);
    Windows_.push_back(w);
    Colormaps_.push_back(set.colormap);
    return w;
  }
  static kv::TWindowHandle Handle(Window w) {
    return reinterpret_cast<kv::TWindowHandle>(static_cast<uintptr_t>(w));
  }
  // A canvas bound to the window with pen, background and a scene object holding faces.
  void Bind(std::vector<kv::TlistOFxyzArray *> faces, bool hiddenLines) {
    Canvas = new TProbeCanvas();
    Canvas->SetWindowHandle(Handle(Window_));
    ASSERT_TRUE(Canvas->HasRenderingContext());
    Canvas->SetBackgroundColor(kBackground);
    Canvas->SetPenColor(kPen);
    Canvas->SetHiddenLineMode(hiddenLines);
    Canvas->SetPolygonMode(kv::kPolygonModeLine);
    Grob = new TContourGrob();
    Grob->Faces = std::move(faces);
    Grob->SetParentEntity(Canvas->GetStdGround());
  }
  // Paints one frame unlit and checks that it was read back.
  void Frame() {
    Canvas->SetLighting(false);
    const int before = Canvas->Frames;
    Canvas->Paint();
    ASSERT_EQ(Canvas->Frames, before + 1);
  }

  Display *Display_ = nullptr;
  Window Window_ = 0;
  TProbeCanvas *Canvas = nullptr;
  TContourGrob *Grob = nullptr;

 private:
  std::vector<Window> Windows_;
  std::vector<Colormap> Colormaps_;
};

TEST_F(OglCanvas, BindsAGLXContextAndTakesTheWindowSizeAsViewport) {
  Bind({}, false);
  EXPECT_EQ(Canvas->GetDrawable(), Window_);
  const kv::TKvRect v = Canvas->GetViewport();
  EXPECT_EQ(v, (kv::TKvRect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  // The device's re-applied lighting and the canvas's own default light.
  EXPECT_EQ(Canvas->GetLights().Count(), 2);
  EXPECT_EQ(Canvas->GetLights().Light(0)->LightNumber, GL_LIGHT0);
  EXPECT_EQ(Canvas->GetLights().Light(1)->LightNumber, GL_LIGHT0 + 1);
  Frame();
  for (int x : {0, 50, 100, 199}) EXPECT_EQ(Canvas->At(x, 50), kBackground) << x;
}

// A square of side 2 around the origin; 30 units per cm make one unit 30 pixels, so its edges
// fall on window columns 70 and 130 and rows 20 and 80. Closed and unclosed give one outline.
TEST_F(OglCanvas, ContourOutlineInPenColour) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "unclosed");
    Bind({Rect(-1, -1, 1, 1, 0, true, closed)}, false);
    Frame();
    for (auto [x, y] : std::vector<std::pair<int, int>>{{70, 50}, {130, 50}, {100, 20}, {100, 80}})
      EXPECT_TRUE(Canvas->Near(x, y, kPen)) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 50}, {60, 50}, {140, 50}, {100, 10}})
      EXPECT_EQ(Canvas->At(x, y), kBackground) << x << "," << y;
    Grob->Free();
    Grob = nullptr;
    Canvas->Free();
    Canvas = nullptr;
  }
}

TEST_F(OglCanvas, CompiledDisplayListReplaysTheSameFrame) {
  Bind({Rect(-1, -1, 1, 1, 0)}, false);
  ASSERT_TRUE(Canvas->GetAutoCompile());
  Frame();
  const std::vector<unsigned char> first = Canvas->Pixels;
  Frame();
  EXPECT_EQ(Canvas->Pixels, first);
  EXPECT_TRUE(Canvas->Near(70, 50, kPen));
  // The scene object recorded itself into an OpenGL list.
  ASSERT_TRUE(Canvas->Activate());
  EXPECT_TRUE(gl::glIsList(1));
}

TEST_F(OglCanvas, FillModeFaceWithZeroNormalDrawsNothing) {
  Bind({Face({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}})}, false);
  Canvas->SetPolygonMode(kv::kPolygonModeFill);
  Canvas->SetBrushColor(kv::kColorBlue);
  Frame();
  for (int x = 60; x <= 140; x += 5) EXPECT_EQ(Canvas->At(x, 50), kBackground) << x;
}

// Two squares: the far one (z = -1) spans x -2..0.5, the near one (z = 1) x -0.5..2. The far
// square's right edge (column 115) lies behind the near square.
struct THiddenCase {
  const char *Name;
  bool HiddenLines;
  bool NearClockwise;  // whether the near square faces the viewer
  bool FarEdgeShows;
};
const THiddenCase kHiddenCases[] = {
    {"plain drawing shows every edge", false, true, true},
    {"hidden-line mode hides the edge behind the near face", true, true, false},
    {"a face seen from its back hides nothing", true, false, true},
};

TEST_F(OglCanvas, HiddenLineModeHidesLinesBehindFaces) {
  for (const THiddenCase &c : kHiddenCases) {
    SCOPED_TRACE(c.Name);
    Bind({Rect(-2, -1, 0.5, 1, -1), Rect(-0.5, -1, 2, 1, 1, c.NearClockwise)}, c.HiddenLines);
    Canvas->SetAutoCompile(false);
    Frame();
    EXPECT_EQ(Canvas->Near(115, 50, kPen), c.FarEdgeShows);
    // The near square's outline stays complete: the offset keeps its own face behind it.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{85, 50}, {160, 50}, {120, 20}, {120, 80}, {100, 20}})
      EXPECT_TRUE(Canvas->Near(x, y, kPen)) << x << "," << y;
    // The far square's visible edges.
    EXPECT_TRUE(Canvas->Near(40, 50, kPen));
    EXPECT_TRUE(Canvas->Near(60, 20, kPen));
    EXPECT_EQ(Canvas->At(120, 50), kBackground);
    // The mode puts back what it changed.
    EXPECT_EQ(Canvas->GetPolygonMode(), kv::kPolygonModeLine);
    EXPECT_EQ(Canvas->GetPenColor(), kPen);
    EXPECT_FALSE(Canvas->GetAttributeLock());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    Grob->Free();
    Grob = nullptr;
    Canvas->Free();
    Canvas = nullptr;
  }
}

TEST_F(OglCanvas, UnitsPerCMSetsPixelsPerUnit) {
  Bind({Rect(-1, -1, 1, 1, 0)}, false);
  Canvas->SetAutoCompile(false);
  for (double units : {30.0, 20.0, 45.0}) {
    SCOPED_TRACE(units);
    Canvas->SetUnitsPerCM(units);
    Frame();
    const int left = 100 - static_cast<int>(units);
    const int top = 50 - static_cast<int>(units);
    EXPECT_TRUE(Canvas->Near(left, 50, kPen));
    EXPECT_TRUE(Canvas->Near(100, top < 0 ? 0 : top, kPen) || top < 0);
    EXPECT_EQ(Canvas->At(left - 3, 50), kBackground);
    EXPECT_EQ(Canvas->At(left + 3, 50), kBackground);
  }
}

TEST_F(OglCanvas, ViewportMovesAndScalesTheDrawing) {
  Bind({Rect(-1, -1, 1, 1, 0)}, false);
  // Left half: centre at column 50, still 30 pixels per unit.
  Canvas->SetViewport({0, 0, 100, 100});
  Frame();
  EXPECT_TRUE(Canvas->Near(20, 50, kPen));
  EXPECT_TRUE(Canvas->Near(80, 50, kPen));
  EXPECT_EQ(Canvas->At(70, 50), kBackground);
  EXPECT_EQ(Canvas->At(130, 50), kBackground);
}

TEST(OglCanvasErrors, ErrorTextsOfTheOpenGLCodes) {
  const std::pair<uint32_t, const char *> cases[] = {
      {0, ""},
      {0x0500, "Error: GL_INVALID_ENUM"},
      {0x0501, "Error: GL_INVALID_VALUE"},
      {0x0502, "Error: GL_INVALID_OPERATION"},
      {0x0503, "Error: GL_STACK_OVERFLOW"},
      {0x0504, "Error: GL_STACK_UNDERFLOW"},
      {0x0505, "Error: GL_OUT_OF_MEMORY"},
      {0x0506, "Unbekannter Fehler 1286"},
  };
  for (const auto &[code, text] : cases) EXPECT_EQ(kv::GLErrorText(code), text) << code;
}

// Real OpenGL errors reach the user once each, with their texts.
TEST_F(OglCanvas, CheckErrorsReportsEachOpenGLErrorOnce) {
  Bind({}, false);
  ASSERT_TRUE(Canvas->Activate());
  gl::glEnable(0x1234);
  Canvas->CheckErrors();
  gl::glLineWidth(-1);
  Canvas->CheckErrors();
  gl::glEnd();
  Canvas->CheckErrors();
  gl::glMatrixMode(GL_PROJECTION);
  gl::glPopMatrix();
  gl::glMatrixMode(GL_MODELVIEW);
  Canvas->CheckErrors();
  Canvas->CheckErrors();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Error: GL_INVALID_ENUM", "Error: GL_INVALID_VALUE",
                                      "Error: GL_INVALID_OPERATION", "Error: GL_STACK_UNDERFLOW"}));
}

TEST_F(OglCanvas, PopWithoutPushReportsMatrixstackUnderflow) {
  Bind({}, false);
  Canvas->PopModelMatrix();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Matrixstack underflow "});
}

// A visual without depth or stencil buffer is reported but still gets a context; a window id that
// does not exist gets neither a context nor a crash.
TEST_F(OglCanvas, VisualChecksOfTheWindow) {
  const Window plain = MakeWindow({GLX_RGBA, GLX_DOUBLEBUFFER, 0});
  ASSERT_NE(plain, 0u);
  Canvas = new TProbeCanvas();
  Canvas->SetWindowHandle(Handle(plain));
  EXPECT_TRUE(Canvas->HasRenderingContext());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"error SetPixelFormat"});
  Log().clear();
  Canvas->SetWindowHandle(nullptr);
  EXPECT_FALSE(Canvas->HasRenderingContext());
  Canvas->SetWindowHandle(Handle(0x7FFFFF0));
  EXPECT_FALSE(Canvas->HasRenderingContext());
  EXPECT_FALSE(Canvas->Activate());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"error SetPixelFormat"});
}

}  // namespace

namespace {

// A light's OpenGL value of name (four floats).
std::vector<float> LightValue(int32_t light, GLenum name) {
  std::vector<float> v(4, -1.0f);
  gl::glGetLightfv(static_cast<GLenum>(light), name, v.data());
  return v;
}

}  // namespace

struct TSpotCase {
  const char *name;
  bool CutOff;  // the spot cut-off, else the spot exponent
  double Value;
  float Sent;
  double Resolution;  // the canvas's triangle resolution afterwards (cut-off only)
};
const TSpotCase kSpotCases[] = {
    {"cut_off_beyond_90_becomes_180", true, 120, 180, 0.0},
    {"cut_off_45_refines_lit_faces", true, 45, 45, 2.0},
    {"negative_exponent_becomes_0", false, -3, 0, 0},
    {"exponent_limited_to_128", false, 500, 128, 0},
};

TEST_F(OglCanvas, LightSendsSpotValuesWithinOpenGLLimits) {
  Bind({}, false);
  auto *light = new kv::TKVOglLight();
  light->SetKvOglCanvas(Canvas);
  light->SetEnabled(true);
  ASSERT_EQ(light->LightNumber, GL_LIGHT0 + 2);
  for (const TSpotCase &c : kSpotCases) {
    SCOPED_TRACE(c.name);
    if (c.CutOff) {
      light->SetSpotCutOff(c.Value);
      EXPECT_EQ(LightValue(light->LightNumber, GL_SPOT_CUTOFF)[0], c.Sent);
      EXPECT_EQ(Canvas->GetTriangleResolution(), c.Resolution);
    } else {
      light->SetSpotExponent(c.Value);
      EXPECT_EQ(LightValue(light->LightNumber, GL_SPOT_EXPONENT)[0], c.Sent);
    }
  }
}

TEST_F(OglCanvas, DisabledLightSendsItsValuesWhenEnabled) {
  Bind({}, false);
  auto *light = new kv::TKVOglLight();
  light->SetKvOglCanvas(Canvas);
  const int32_t number = light->LightNumber;
  light->SetDiffuse(kv::kColorRed);
  light->SetPosition(kv::TXyz{1.234, 0, 5.678});
  ASSERT_TRUE(Canvas->Activate());
  EXPECT_EQ(LightValue(number, GL_DIFFUSE), (std::vector<float>{0, 0, 0, 1})) << "OpenGL's default";
  light->SetEnabled(true);
  EXPECT_EQ(LightValue(number, GL_DIFFUSE), (std::vector<float>{1, 0, 0, 1}));
  // Enabling passed the position through its text form: two decimals.
  EXPECT_EQ(light->GetLightPosition(), "1.23/0.00/5.68");
  EXPECT_DOUBLE_EQ(light->GetPosition().x, 1.23);
  EXPECT_DOUBLE_EQ(light->GetPosition().z, 5.68);
  // Sent in eye coordinates: scaled like scene points (30 pixels per unit on 200 x 100 pixels).
  const std::vector<float> p = LightValue(number, GL_POSITION);
  EXPECT_NEAR(p[0], 1.23 * 0.3, 1e-6);
  EXPECT_NEAR(p[1], 0.0, 1e-6);
  EXPECT_NEAR(p[2], 5.68 * 0.3, 1e-6);
  EXPECT_EQ(p[3], 1.0f);
}

TEST_F(OglCanvas, BadLightPositionTextChangesNothing) {
  Bind({}, false);
  auto *light = new kv::TKVOglLight();
  light->SetKvOglCanvas(Canvas);
  light->SetLightPosition("1/2/3");
  EXPECT_EQ(light->GetLightPosition(), "1.00/2.00/3.00");
  EXPECT_ANY_THROW(light->SetLightPosition("1/x/3"));
  EXPECT_EQ(light->GetLightPosition(), "1.00/2.00/3.00");
  EXPECT_ANY_THROW(light->SetLightDirection("nothing"));
  EXPECT_EQ(light->GetLightDirection(), "0.00/0.00/-1.00");
  EXPECT_EQ(Canvas->GetUpdateCount(), 0) << "the canvas's bracket was closed";
}

TEST_F(OglCanvas, RepaintsOfAnUnchangedSceneDoNotGrowTheTransformArena) {
  Bind({Rect(-1, -1, 1, 1, 0), Rect(-0.5, -0.5, 0.5, 0.5, 1)}, true);
  Canvas->SetAutoCompile(false);
  Frame();
  const int32_t used = Canvas->GetTransformArena().GetUsed();
  EXPECT_GT(used, 0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Canvas->GetTransformArena().GetUsed(), used);
}

// The OpenGL hidden buffer on a window: its contour list and its redraw requests.
TEST_F(OglCanvas, HiddenBufferListsHolesWithTheirContourAndRedrawsOnlyOnChanges) {
  kv::TOglhiddenbuffer buffer(Handle(Window_));
  kv::TKvOglCanvas *canvas = buffer.Canvas();
  ASSERT_TRUE(canvas->HasRenderingContext());
  const kv::TXyz triangle[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(buffer.AddContour(3, triangle), 0);
  EXPECT_EQ(buffer.AddHole(3, triangle), 1);
  EXPECT_EQ(buffer.AddHole(3, triangle), 2);
  ASSERT_EQ(buffer.ContourList().size(), 3u);
  EXPECT_EQ(buffer.ContourList()[0], buffer.ContourList()[2]);
  EXPECT_EQ(buffer.ContourList()[0]->Count(), 3);
  buffer.Clear();
  EXPECT_EQ(buffer.AddHole(3, triangle), -1);
  EXPECT_EQ(buffer.AddContour(3, triangle), 0);

  auto requests = [&] { return canvas->WindowRequests.Invalidations; };
  const int32_t before = requests();
  buffer.SetClockWise(buffer.GetClockWise());
  EXPECT_EQ(requests(), before) << "the current winding asks for nothing";
  buffer.SetClockWise(!buffer.GetClockWise());
  EXPECT_EQ(requests(), before + 1);
  buffer.SetChanging(true);
  buffer.SetChanging(true);
  buffer.SetChanging(false);
  EXPECT_EQ(requests(), before + 1);
  buffer.SetChanging(false);
  EXPECT_EQ(requests(), before + 2);
  // A contour whose points coincide draws and is no face.
  const kv::TXyz point[] = {{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}};
  buffer.AddContour(3, point);
  buffer.Draw();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}
