// compdemo driven in-process under a private X server: its stored form is read, its buttons are
// clicked, and its pixels are read back.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImportVislin.h"
#include "MainForm.h"
#include "ProgramPictures.h"
#include "_KVUtils.h"
#include "programs/ProgramTestSetup.h"

using vislin::client::AxisRotationMatrix;
using vislin::client::csDesigning;
using vislin::client::ResetViewBase;
using vislin::client::SDGetClockWise;
using vislin::client::SDGetData;
using vislin::client::TCreateMode;
using vislin::client::TransformBase;
using vislin::client::ViewBase;

namespace {

using kvtest::TInk;
using kvtest::TRect;

class CompdemoTest : public kvtest::TProgramTest<TForm1> {
 protected:
  // The handle of the form's math buffer; ExpectedBox and the clockwise checks read the state left
  // by its last computation.
  int32_t Handle() const { return form->VislinBuffer1->HiddenBuffer(); }
  // The area between the panel and the status bar.
  TRect DrawingArea() const {
    // Top is the first row below the panel, and bottom is the status bar's top row, which is
    // excluded because TRect's bottom is exclusive; so pixels of neither widget count as ink.
    return {0, form->panMain->y() + form->panMain->h(), form->w(), form->StatusBar1->y()};
  }
  // The background is white, and a pixel counts as ink when any channel differs from it by more
  // than 40.
  TInk Picture() const { return kvtest::InkOf(ReadWindowImage(*form), DrawingArea(), 0xFFFFFF); }
  TRect ExpectedBox() const {
    // This is only meaningful after the buffer has computed the current view: it maps that
    // computation's projections at kScale about the client area's centre.
    return kvtest::ProjectedBox(Handle(), TForm1::kScale, form->ClientWidth(), form->ClientHeight(),
                                form->ClientTop(), DrawingArea());
  }
  // Checks only the boxes named.
  void OnlyAxes(bool x, bool y, bool z) {
    // Setting value() runs no callback, so the new state takes effect only at the next click on
    // the rotate button.
    form->cbX->value(x);
    form->cbY->value(y);
    form->cbZ->value(z);
  }
};

TEST(CompdemoForm, StoredFormSetsWidgetsAndComponent) {
  const std::string skip = kvtest::StartProgramTests();
  if (!skip.empty()) GTEST_SKIP() << skip;
  // The view is reset before the form is built, so the stored scene is computed from the starting
  // view and not from one left by an earlier test.
  ResetViewBase();
  TForm1 form;
  EXPECT_EQ(form.w(), 870);
  EXPECT_EQ(form.h(), 640);
  EXPECT_EQ(form.color(), FL_WHITE);
  EXPECT_NE(std::string(form.label()).find("Ombra"), std::string::npos);
  EXPECT_NE(std::string(form.label()).find("math based hiddenbuffer active"), std::string::npos);
  EXPECT_EQ(form.panMain->h(), 41);
  const std::pair<Fl_Widget *, const char *> captions[] = {{form.BitBtn1, "rotate"},
                                                           {form.cbX, "&x axe"},
                                                           {form.cbY, "&y axe"},
                                                           {form.cbZ, "&z axe"},
                                                           {form.BitBtn2, "toggle material side"}};
  for (const auto &[widget, caption] : captions) EXPECT_STREQ(widget->label(), caption);
  // All three axis boxes start checked, so a first rotate click turns about every axis.
  EXPECT_TRUE(form.cbX->value() && form.cbY->value() && form.cbZ->value());
  EXPECT_FALSE(form.StatusBar1->SimpleText().empty());
  ASSERT_NE(form.VislinBuffer1, nullptr);
  EXPECT_EQ(form.VislinBuffer1->Name(), "VislinBuffer1");
  // This is the stored property; the handle shown in later tests reports a flipped side, which is
  // set on the buffer and not on this property.
  EXPECT_FALSE(form.VislinBuffer1->ClockWise());
  EXPECT_FALSE(form.VislinBuffer1->ShowHiddenLines());
  EXPECT_TRUE(form.VislinBuffer1->OnMoveTo && form.VislinBuffer1->OnLineTo);
  // The stored scene reached the buffer once: 16 contours and 2 holes.
  TKVSDData rec{};
  SDGetData(form.VislinBuffer1->HiddenBuffer(), rec);
  // The 18 faces are the 16 contours plus the 2 holes.
  EXPECT_EQ(rec.FaceCount, 18);
}

TEST(CompdemoForm, InTheDesignerTheComponentHoldsNoBuffer) {
  const std::string skip = kvtest::StartProgramTests();
  if (!skip.empty()) GTEST_SKIP() << skip;
  // In designing mode no buffer is created (handle 0), yet the stored scene text is still read
  // into Contours.
  TForm1 form(TCreateMode::Designing);
  ASSERT_NE(form.VislinBuffer1, nullptr);
  EXPECT_TRUE(form.VislinBuffer1->InState(csDesigning));
  EXPECT_EQ(form.VislinBuffer1->HiddenBuffer(), 0);
  EXPECT_EQ(form.VislinBuffer1->Contours().size(), 110u) << "the scene text is kept as stored";
}

TEST_F(CompdemoTest, StartsCentredAtFiftyPixelsPerUnitWithTheMaterialSideFlipped) {
  EXPECT_EQ(SDGetClockWise(Handle()), 0) << "the show handler flips the library's default";
  const TInk ink = Picture();
  // More than 300 ink pixels must appear, so the box checks below measure the drawing and not
  // stray pixels.
  ASSERT_GT(ink.Count, 300);
  // Seen along z the slab's top (4 x 5 units) hides everything: its corners at the centre and
  // 200 pixels right, 250 up, clipped by the panel.
  kvtest::ExpectBox(ink.Box, ExpectedBox());
  EXPECT_NEAR(ink.Box.Left, form->ClientWidth() / 2, 1);
  // Right is exclusive and both end columns are inked, so the width is 4 units times the scale
  // plus one; at 50 pixels per unit that is 201.
  EXPECT_NEAR(ink.Box.Right - ink.Box.Left, 4 * TForm1::kScale + 1, 2);
  // Bottom minus one is the last inked row, which lies on the client area's centre line.
  EXPECT_NEAR(ink.Box.Bottom - 1, form->ClientHeight() / 2, 1);
}

TEST_F(CompdemoTest, SixtyFourTurnsAboutTheXAxisReturnToTheStart) {
  const TInk start = Picture();
  // Only the middle box is checked, so each click makes a single step of pi/32, which is 5.625
  // degrees.
  OnlyAxes(false, true, false);
  form->BitBtn1->do_callback();
  const TInk turned = Picture();
  EXPECT_FALSE(kvtest::SamePicture(start, turned)) << "one turn of 5.625 degrees shows";
  // 63 more clicks make 64 steps in all, which is 360 degrees.
  for (int i = 1; i < 64; ++i) form->BitBtn1->do_callback();
  kvtest::Pump(2);
  EXPECT_TRUE(kvtest::SamePicture(start, Picture()));
  // Rounding accumulates over 64 multiplications, so the axes are compared within 1e-9 and not
  // exactly.
  EXPECT_NEAR(ViewBase.YAxis.y, 1.0, 1e-9);
  EXPECT_NEAR(ViewBase.ZAxis.z, 1.0, 1e-9);
}

TEST_F(CompdemoTest, RotateWithNoAxisCheckedKeepsTheView) {
  const TInk start = Picture();
  const TXyzBase before = ViewBase;
  OnlyAxes(false, false, false);
  form->BitBtn1->do_callback();
  EXPECT_EQ(std::memcmp(&before, &ViewBase, sizeof before), 0);
  // A radius and tolerance of 0 demand a pixel-exact match of the ink.
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 0, 0));
}

TEST_F(CompdemoTest, EachCheckedAxisTurnsOnce) {
  // The three boxes turn about z, x and y in this order, one step each.
  const TXyzBase start = ViewBase;
  form->BitBtn1->do_callback();
  TXyzBase expected = start;
  // Steps are applied for axes 0, 1 and 2 in this order, each by pi/32. The memcmp below demands
  // bit-identical results, so the form must compose the same rotations in the same order.
  for (int axis = 0; axis < 3; ++axis)
    expected = TransformBase(AxisRotationMatrix(axis, 3.14159265358979323846 / 32), expected);
  EXPECT_EQ(std::memcmp(&expected, &ViewBase, sizeof expected), 0);
}

TEST_F(CompdemoTest, ToggleMaterialSideTwiceRestoresThePicture) {
  OnlyAxes(true, true, true);
  for (int i = 0; i < 4; ++i) form->BitBtn1->do_callback();  // a view in which both sides differ
  const TInk start = Picture();
  form->BitBtn2->do_callback();
  // The value -1 is the true value of the buffer's clockwise flag.
  EXPECT_EQ(SDGetClockWise(Handle()), -1);
  EXPECT_FALSE(form->VislinBuffer1->ClockWise()) << "the button toggles the buffer, not the property";
  EXPECT_FALSE(kvtest::SamePicture(start, Picture()));
  form->BitBtn2->do_callback();
  // A second toggle restores the side, and the ink matches pixel for pixel.
  EXPECT_TRUE(kvtest::SamePicture(start, Picture(), 0, 0));
}

TEST_F(CompdemoTest, ResizingRecentresWithoutChangingTheScale) {
  const TInk start = Picture();
  form->resize(0, 0, 580, 440);
  kvtest::Pump();
  const TInk resized = Picture();
  kvtest::ExpectBox(resized.Box, ExpectedBox());
  // The left edge follows the client centre: 580/2 - 870/2 = -145 pixels, while the width stays
  // unchanged.
  EXPECT_EQ(resized.Box.Left - start.Box.Left, 580 / 2 - 870 / 2);
  EXPECT_EQ(resized.Box.Right - resized.Box.Left, start.Box.Right - start.Box.Left);
}

}  // namespace
