// mathdemo driven in-process under a private X server: its window is shown, dragged, toggled and
// resized through FLTK's events and handlers, and its pixels are read back.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClientPoint.h"
#include "Colors.h"
#include "ImportVislin.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "OpenGLVisual.h"
#include "ProgramPictures.h"
#include "_KVUtils.h"
#include "programs/ProgramTestSetup.h"
#include "support/XServer.h"

using vislin::client::SDGetClockWise;
using vislin::client::SDGetData;
using vislin::client::ViewBase;

namespace {

using kvtest::TInk;
using kvtest::TRect;

class MathdemoTest : public kvtest::TProgramTest<TForm1> {
 protected:
  // The area between the panel and the status bar.
  TRect DrawingArea() const {
    return {0, form->Panel1->y() + form->Panel1->h(), form->w(), form->StatusBar1->y()};
  }
  TInk Picture() const {
    // This is the form's own colour, so only the drawing's lines count as ink.
    return kvtest::InkOf(ReadWindowImage(*form), DrawingArea(), 0x3296C8 /* red 50, green 150, blue 200 */);
  }
  TRect ExpectedBox() const {
    // This uses the buffer of form->Handle(), which exists only once the window has been shown.
    return kvtest::ProjectedBox(form->Handle(), TForm1::kScale, form->ClientWidth(), form->ClientHeight(),
                                form->ClientTop(), DrawingArea());
  }
};

using kvtest::ExpectBox;

TEST(MathdemoForm, WindowAsDescribed) {
  const std::string skip = kvtest::StartProgramTests();
  if (!skip.empty()) GTEST_SKIP() << skip;
  TForm1 form;
  EXPECT_EQ(form.w(), 900);
  EXPECT_EQ(form.h(), 640);
  EXPECT_STREQ(form.label(), "Ombra - [mathdemo] - math based hiddenbuffer active");
  EXPECT_EQ(form.color(), fl_rgb_color(50, 150, 200));
  // 13145650 is 0xC89632, which has red in the low byte; it must map to the same FLTK colour as
  // the form's background.
  EXPECT_EQ(ColorToFl(13145650), fl_rgb_color(50, 150, 200));
  EXPECT_EQ(form.Panel1->h(), 30);
  EXPECT_STREQ(form.Button1->label(), "repaint");
  ASSERT_NE(form.togglematerialside1, nullptr);
  EXPECT_STREQ(form.togglematerialside1->label(), "toggle material side");
  EXPECT_EQ(form.Handle(), 0) << "the buffer is created with the window";
}

TEST_F(MathdemoTest, StartsCentredAtFiftyPixelsPerUnitWithTheMaterialSideFlipped) {
  TKVSDData rec{};
  SDGetData(form->Handle(), rec);
  // The stored scene reaches the buffer as 18 faces.
  EXPECT_EQ(rec.FaceCount, 18);
  EXPECT_EQ(rec.ClockWise, 0) << "the show handler flips the library's default";
  const TInk ink = Picture();
  ASSERT_GT(ink.Count, 500);
  ExpectBox(ink.Box, ExpectedBox());
  // The scene's box is about the drawing plane's origin, which sits at the client area's centre.
  const double centreX = form->ClientWidth() / 2;
  const double centreY = form->ClientTop() + form->ClientHeight() / 2;
  // Only closeness is demanded: 60 pixels of slack allow the scene's box to be off the origin by a
  // little over one unit at 50 pixels per unit.
  EXPECT_LT(std::fabs(ink.BoxCentreX() - centreX), 60);
  EXPECT_LT(std::fabs(ink.BoxCentreY() - centreY), 60);
}

TEST_F(MathdemoTest, DragOfHalfTheWindowWidthTurnsHalfATurnAboutTheYAxis) {
  const TXyzBase before = ViewBase;
  const TInk start = Picture();
  // This is 200 pixels below the client top, so the drag starts inside the drawing area rather
  // than on the panel.
  const int y = form->ClientTop() + 200;
  // The drag covers half the decorated width in four steps.
  kvtest::Drag(*form, 100, y, 100 + form->decorated_w() / 2, y);
  // Half a turn about y: the drawing plane's x axis and the viewing direction reverse.
  EXPECT_NEAR(ViewBase.XAxis.x, -before.XAxis.x, 1e-9);
  EXPECT_NEAR(ViewBase.XAxis.z, -before.XAxis.z, 1e-9);
  EXPECT_NEAR(ViewBase.YAxis.y, before.YAxis.y, 1e-9);
  EXPECT_NEAR(ViewBase.ZAxis.x, -before.ZAxis.x, 1e-9);
  const TInk turned = Picture();
  ASSERT_GT(turned.Count, 500);
  EXPECT_FALSE(kvtest::SamePicture(start, turned)) << "the back of the scene shows other edges";
  // A second such drag completes the turn: the start picture again.
  kvtest::Drag(*form, 100, y, 100 + form->decorated_w() / 2, y, 3);
  EXPECT_TRUE(kvtest::SamePicture(start, Picture()));
}

TEST_F(MathdemoTest, PressAndReleaseWithoutMovingChangesNothing) {
  const TInk start = Picture();
  const TXyzBase before = ViewBase;
  kvtest::Mouse(*form, FL_PUSH, 300, 200);
  kvtest::Mouse(*form, FL_RELEASE, 300, 200);
  // Without a drag event the view must stay bit for bit the same.
  EXPECT_EQ(std::memcmp(&before, &ViewBase, sizeof before), 0);
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 0, 0));
}

TEST_F(MathdemoTest, ToggleMaterialSideTwiceRestoresThePicture) {
  const TInk start = Picture();
  // picked() runs the item's callback just as a menu choice does.
  form->MainMenu1->picked(form->togglematerialside1);
  const TInk flipped = Picture();
  EXPECT_EQ(SDGetClockWise(form->Handle()), -1);
  EXPECT_FALSE(kvtest::SamePicture(start, flipped)) << "the other side of the faces shows other edges";
  form->MainMenu1->picked(form->togglematerialside1);
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 0, 0));
}

TEST_F(MathdemoTest, ResizingRecentresWithoutChangingTheScale) {
  const TInk start = Picture();
  form->resize(0, 0, 560, 420);
  kvtest::Pump();
  const TInk resized = Picture();
  ExpectBox(resized.Box, ExpectedBox());
  EXPECT_EQ(resized.Box.Right - resized.Box.Left, start.Box.Right - start.Box.Left);
  EXPECT_EQ(resized.Box.Bottom - resized.Box.Top, start.Box.Bottom - start.Box.Top);
  // The box moves with the client centre: 560/2 - 900/2 = -170 pixels, while its size stays the
  // same because the scale is unchanged.
  EXPECT_EQ(resized.Box.Left - start.Box.Left, 560 / 2 - 900 / 2);
}

TEST_F(MathdemoTest, RepaintButtonDrawsTheSamePicture) {
  const TInk start = Picture();
  form->Button1->do_callback();
  // Redrawing an unchanged view must give a pixel-exact match.
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 0, 0));
}

}  // namespace
