// viewdemo driven in-process under a private X server: files are loaded through its open dialog,
// menu commands are picked, the view is dragged, and the pixels of both buffer kinds are read back
// (the OpenGL frame as the server shows it).
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ImportVislin.h"
#include "MainForm.h"
#include "ProgramPictures.h"
#include "_KVUtils.h"
#include "programs/ProgramTestSetup.h"

using vislin::client::ContourLines;
using vislin::client::IdentityBase;
using vislin::client::ODGetClockWise;
using vislin::client::ODGetData;
using vislin::client::SDGetClockWise;
using vislin::client::SDGetData;
using vislin::client::TContourBlock;
using vislin::client::ViewBase;
using vislin::client::ViewProjection;

namespace {

using kvtest::TInk;
using kvtest::TRect;

const std::string kDemoFile = std::string(VISLIN_SOURCE_DIR) + "/examples/demo.arr";
const std::string kFramesFile = std::string(VISLIN_SOURCE_DIR) + "/examples/frames.arr";
constexpr uint32_t kMathBackground = 0x3296C8;  // red 50, green 150, blue 200
constexpr uint32_t kOpenGLBackground = 0xFFFFFF;

// The polygons of a contour file.
std::vector<TContourBlock> BlocksOf(const std::string &fileName) {
  std::ifstream in(fileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<TContourBlock> blocks;
  ContourLines(lines, [&](const TContourBlock &block) { blocks.push_back(block); });
  return blocks;
}

// A scene that takes the math engine many polygon pairs: rows of squares stacked in depth, each
// layer shifted so that it hides part of the ones behind.
std::string WriteLargeScene() {
  char name[] = "/tmp/viewdemo_large_XXXXXX.arr";
  const int fd = mkstemps(name, 4);
  close(fd);
  std::ofstream out(name);
  for (int layer = 0; layer < 8; ++layer)
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 6; ++col) {
        const double x = -9 + col * 3 + layer * 0.4;
        const double y = -9 + row * 3 + layer * 0.3;
        const double z = layer * 0.5;
        char line[200];
        out << "{";
        const double corners[5][2] = {{0, 0}, {2.5, 0}, {2.5, 2.5}, {0, 2.5}, {0, 0}};
        for (const auto &c : corners) {
          std::snprintf(line, sizeof line, "%.2f/%.2f/%.2f\n", x + c[0], y + c[1], z);
          out << line;
        }
        out << "}\n";
      }
  return name;
}

class ViewdemoTest : public kvtest::TProgramTest<TForm1> {
 protected:
  ViewdemoTest() { StartUpRounds = 20; }
  void BeforeShow() override {
    form->OpenDialog1.Chooser = [this](TOpenDialog &dialog) {
      if (nextFile.empty()) return false;
      dialog.FileName = nextFile;
      return true;
    };
    nextFile = kDemoFile;
  }
  void SetUp() override {
    kvtest::TProgramTest<TForm1>::SetUp();
    if (IsSkipped() || form == nullptr) return;
    ASSERT_NE(form->OpenGLHandle(), 0) << KVLastError();
  }

  // The area between the menu bar and the status bar.
  TRect DrawingArea() const { return {0, form->ClientTop(), form->w(), form->StatusBar1->y()}; }
  // The ink of the window's picture; image receives the pixels when given.
  TInk Picture(TWindowImage *image = nullptr) {
    kvtest::Pump(6);  // the OpenGL buffer's redraw arrives as an exposure
    const TWindowImage pixels = ReadWindowImage(*form);
    if (image != nullptr) *image = pixels;
    return kvtest::InkOf(pixels, DrawingArea(), form->UseOpenGL ? kOpenGLBackground : kMathBackground);
  }
  // Where the projections of a file's points lie with the current view at the program's scale.
  TRect ExpectedBox(const std::string &fileName) const {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const TContourBlock &block : BlocksOf(fileName))
      for (const TXyz &point : block.points) {
        TXY p{};
        ViewProjection(0, &point, &p);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
    const TClientPoint lo =
        ClientPoint({minX, maxY}, TForm1::kScale, form->ClientWidth(), form->ClientHeight());
    const TClientPoint hi =
        ClientPoint({maxX, minY}, TForm1::kScale, form->ClientWidth(), form->ClientHeight());
    return {lo.X, lo.Y + form->ClientTop(), hi.X + 1, hi.Y + form->ClientTop() + 1};
  }
  void Pick(const Fl_Menu_Item *item) { form->MainMenu1->picked(item); }
  void LoadThroughDialog(const std::string &fileName) {
    nextFile = fileName;
    Pick(form->Load1);
  }

  std::string nextFile;
};

TEST(ViewdemoForm, WindowMenuAndDialogsAsDescribed) {
  const std::string skip = kvtest::StartProgramTests();
  if (!skip.empty()) GTEST_SKIP() << skip;
  TForm1 form;
  EXPECT_EQ(form.w(), 826);
  EXPECT_EQ(form.h(), 560);
  EXPECT_STREQ(form.label(), "Ombra - [viewdemo] - OpenGL hiddenbuffer active");
  EXPECT_EQ(form.color(), fl_rgb_color(50, 150, 200));
  const std::vector<std::string> captions = {"&Load", "Toggle &Clockwise",  "Toggle Show&HiddenLines",
                                             "Stop",  "switch device kind", "ReCalculate",
                                             "Speed", "OpenGL PenColor"};
  std::vector<std::string> shown;
  for (const Fl_Menu_Item *item = form.MainMenu1->menu(); item != nullptr && item->label() != nullptr;
       item = item->next())
    shown.push_back(item->label());
  EXPECT_EQ(shown, captions);
  ASSERT_NE(form.fast1, nullptr);
  EXPECT_STREQ(form.fast1->label(), "fast (while mousemove)");
  EXPECT_NE(form.fast1->value(), 0) << "checked at start";
  EXPECT_EQ(form.OpenDialog1.Title, "xyzarray");
  EXPECT_EQ(form.OpenDialog1.Filter, "xyzarray |*.arr");
  EXPECT_EQ(form.OpenDialog1.DefaultExt, "arr");
  EXPECT_EQ(form.OpenDialog1.FltkPattern(), "xyzarray (*.arr)");
}

TEST_F(ViewdemoTest, ShowLoadsTheChosenFileIntoTheOpenGLBufferCentredAtTwentyPixelsPerUnit) {
  EXPECT_TRUE(form->UseOpenGL);
  const TInk ink = Picture();
  ASSERT_GT(ink.Count, 100);
  kvtest::ExpectBox(ink.Box, ExpectedBox(kDemoFile), 3);
}

TEST_F(ViewdemoTest, SwitchingDeviceKindTwiceReturnsToTheSamePicture) {
  const TInk opengl = Picture();
  Pick(form->switchdevicekind1);
  EXPECT_FALSE(form->UseOpenGL);
  EXPECT_STREQ(form->label(), "Ombra - [viewdemo] - standard hiddenbuffer active");
  // The math buffer got no file: it draws nothing on the window's own background.
  EXPECT_EQ(Picture().Count, 0);
  Pick(form->switchdevicekind1);
  EXPECT_TRUE(form->UseOpenGL);
  EXPECT_STREQ(form->label(), "Ombra - [viewdemo] - OpenGL hiddenbuffer active");
  EXPECT_TRUE(kvtest::SamePicture(opengl, Picture(), 1, 4));
}

TEST_F(ViewdemoTest, MathBufferDrawsTheSameSceneAtTheSameScaleWithThickBlackLines) {
  Pick(form->switchdevicekind1);
  LoadThroughDialog(kDemoFile);
  TWindowImage image;
  const TInk ink = Picture(&image);
  ASSERT_GT(ink.Count, 100);
  kvtest::ExpectBox(ink.Box, ExpectedBox(kDemoFile), 2);
  // Every ink pixel is black, and the lines are two pixels wide.
  int black = 0;
  for (int y = ink.Box.Top; y < ink.Box.Bottom; ++y)
    for (int x = ink.Box.Left; x < ink.Box.Right; ++x)
      if (ink.At(x, y) && image.At(x, y) == 0) ++black;
  EXPECT_EQ(black, ink.Count);
  EXPECT_NEAR(ink.Count, 2 * (2 * 80 + 2 * 100), 12);
}

TEST_F(ViewdemoTest, DragOfHalfTheWindowWidthTurnsHalfATurnAboutTheXAxis) {
  const TInk start = Picture();
  const TXyzBase before = ViewBase;
  const int y = form->ClientTop() + 200;
  kvtest::Drag(*form, 100, y, 100 + form->decorated_w() / 2, y);
  EXPECT_NEAR(ViewBase.YAxis.y, -before.YAxis.y, 1e-9);
  EXPECT_NEAR(ViewBase.ZAxis.z, -before.ZAxis.z, 1e-9);
  EXPECT_NEAR(ViewBase.XAxis.x, before.XAxis.x, 1e-9);
  const TInk turned = Picture();
  ASSERT_GT(turned.Count, 100);
  kvtest::ExpectBox(turned.Box, ExpectedBox(kDemoFile), 3);
  EXPECT_FALSE(kvtest::SamePicture(start, turned));
  kvtest::Drag(*form, 100, y, 100 + form->decorated_w() / 2, y, 3);
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 1, 4));
}

TEST_F(ViewdemoTest, StopEndsALongMathComputationAndReCalculateCompletesIt) {
  const std::string large = WriteLargeScene();
  Pick(form->switchdevicekind1);
  // "Stop" is picked from inside the computation, where the break routine lets FLTK run.
  Fl::add_timeout(
      0.0,
      [](void *data) {
        auto *f = static_cast<TForm1 *>(data);
        f->MainMenu1->picked(f->Stop1);
      },
      form.get());
  LoadThroughDialog(large);
  EXPECT_FALSE(form->StopRequested) << "the break routine took the request";
  const TInk stopped = Picture();
  Pick(form->ReCalculate1);
  const TInk full = Picture();
  std::remove(large.c_str());
  TKVSDData rec{};
  SDGetData(form->MathHandle(), rec);
  EXPECT_EQ(rec.FaceCount, 8 * 6 * 6);
  // Stopped before the pairs were tested, the drawing still shows the lines that the nearer
  // squares hide.
  EXPECT_GT(stopped.Count, full.Count + 1000);
}

TEST_F(ViewdemoTest, LoadingASecondFileReplacesTheFirstAndResetsTheView) {
  Pick(form->switchdevicekind1);
  LoadThroughDialog(kFramesFile);
  const TInk frames = Picture();
  ASSERT_GT(frames.Count, 100);
  LoadThroughDialog(kDemoFile);
  EXPECT_FALSE(kvtest::SamePicture(frames, Picture()));
  const int y = form->ClientTop() + 150;
  kvtest::Drag(*form, 200, y, 260, y + 40);
  ASSERT_NE(ViewBase.YAxis.y, 1.0);
  LoadThroughDialog(kFramesFile);
  const TXyzBase identity = IdentityBase();
  EXPECT_EQ(std::memcmp(&ViewBase, &identity, sizeof ViewBase), 0);
  TKVSDData rec{};
  SDGetData(form->MathHandle(), rec);
  EXPECT_EQ(rec.FaceCount, static_cast<int32_t>(BlocksOf(kFramesFile).size()));
  EXPECT_TRUE(kvtest::SamePicture(frames, Picture(), 0, 0));
}

TEST_F(ViewdemoTest, OpenGLPenColorChangesTheColourOfTheLines) {
  const auto count = [&](auto isColour) {
    TWindowImage image;
    const TInk ink = Picture(&image);
    int n = 0;
    for (int y = ink.Box.Top; y < ink.Box.Bottom; ++y)
      for (int x = ink.Box.Left; x < ink.Box.Right; ++x)
        if (ink.At(x, y) && isColour(image.At(x, y))) ++n;
    return n;
  };
  const auto dark = [](uint32_t c) { return !kvtest::ColorDiffers(c, 0x000000, 60); };
  const auto red = [](uint32_t c) { return !kvtest::ColorDiffers(c, 0xFF0000, 60); };
  EXPECT_GT(count(dark), 100);
  EXPECT_EQ(count(red), 0);
  form->ColorDialog1.Chooser = [](TColorDialog &dialog) {
    dialog.Color = 0x0000FF;  // red in the low byte
    return true;
  };
  Pick(form->OpenGLPenColor1);
  TOglSettings settings{};
  ODGetData(form->OpenGLHandle(), settings);
  EXPECT_EQ(settings.PenColor, 0x0000FFu);
  EXPECT_GT(count(red), 100);
  EXPECT_EQ(count(dark), 0);
}

TEST_F(ViewdemoTest, ToggleClockwiseChangesBothBuffers) {
  const TWordBool opengl = ODGetClockWise(form->OpenGLHandle());
  const TWordBool math = SDGetClockWise(form->MathHandle());
  Pick(form->ToggleClockwise1);
  EXPECT_EQ(ODGetClockWise(form->OpenGLHandle()), opengl == 0 ? -1 : 0);
  EXPECT_EQ(SDGetClockWise(form->MathHandle()), math == 0 ? -1 : 0);
}

TEST_F(ViewdemoTest, FastDragStopsRecomputationsUntilTheButtonIsReleased) {
  Pick(form->switchdevicekind1);
  LoadThroughDialog(kDemoFile);
  const int y = form->ClientTop() + 150;
  kvtest::Mouse(*form, FL_PUSH, 200, y);
  kvtest::Mouse(*form, FL_DRAG, 230, y);
  EXPECT_TRUE(form->StopRequested) << "the next recomputation stops at its first break query";
  kvtest::Mouse(*form, FL_RELEASE, 230, y);
  EXPECT_FALSE(form->StopRequested);
  // Unchecked, a drag recomputes in full.
  Pick(form->fast1);
  EXPECT_EQ(form->fast1->value(), 0);
  kvtest::Mouse(*form, FL_PUSH, 200, y);
  kvtest::Mouse(*form, FL_DRAG, 230, y);
  EXPECT_FALSE(form->StopRequested);
  kvtest::Mouse(*form, FL_RELEASE, 230, y);
}

TEST_F(ViewdemoTest, ClosingTheWindowFreesBothBuffersQuietly) {
  form->hide();  // what the window manager's close button does
  kvtest::Pump(2);
  form.reset();
  kvtest::Pump(2);
  // TearDown finds no message: neither the library nor the X server complained.
}

}  // namespace
