// TVislinBuffer: loaded from a stored form holding the component demo's scene, compared with a
// buffer fed and drawn directly through the library; designer state, flag setters, events, and
// the errors of a stored form.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "_KVUtils.h"
#include "_VislinBuffer.h"
#include "interface/demo_scene.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

// ---- The scene: a cube with a square tube through it, and a slab above it ----------------------

using TPolygon = vislin_test::DemoPoly;

const std::vector<TPolygon> kScene = vislin_test::MakeDemoScene();

// The scene as contour text: "{" with the first point, the other points, "}", "Hole" before holes,
// two decimals.
std::vector<std::string> SceneLines() {
  std::vector<std::string> lines;
  for (const TPolygon &polygon : kScene) {
    if (polygon.hole) lines.push_back("Hole");
    for (size_t k = 0; k < polygon.pts.size(); ++k) {
      const TXyz &p = polygon.pts[k];
      char text[96];
      std::snprintf(text, sizeof text, "%s%.2f/%.2f/%.2f", k ? "" : "{", p.x, p.y, p.z);
      lines.push_back(text);
    }
    lines.push_back("}");
  }
  return lines;
}

// The stored form of the component demo, with contourLines as the buffer's scene and extra lines
// at the end of the buffer's object.
std::string FormText(const std::vector<std::string> &contourLines, const std::string &extra = "") {
  std::string text =
      "object Form1: TForm1\n"
      "  Left = 0\n"
      "  Caption = 'Ombra - sample'\n"
      "  object cbX: TCheckBox\n"
      "    Caption = '&x axe'\n"
      "    Checked = True\n"
      "  end\n"
      "  object VislinBuffer1: TVislinBuffer\n"
      "    Left = 8\n"
      "    Top = 16\n"
      "    ClockWise = False\n"
      "    Contours.Strings = (";
  for (const std::string &line : contourLines) text += "\n      '" + line + "'";
  text +=
      ")\n"
      "    ShowHiddenLines = False\n"
      "    OnMoveTo = VislinBuffer1MoveTo\n"
      "    OnLineTo = VislinBuffer1LineTo\n" +
      extra +
      "  end\n"
      "end\n";
  return text;
}

// 1-based line of text that holds needle.
int32_t LineOf(const std::string &text, const std::string &needle) {
  const size_t at = text.find(needle);
  int32_t line = 1;
  for (size_t k = 0; k < at && k < text.size(); ++k) line += text[k] == '\n';
  return line;
}

// ---- What the library reports ------------------------------------------------------------------

struct TStroke {
  char kind;  // 'M' move, 'L' line
  bool down;
  double x, y;
  bool operator==(const TStroke &o) const { return kind == o.kind && down == o.down && x == o.x && y == o.y; }
};

void PrintTo(const TStroke &s, std::ostream *os) {
  *os << s.kind << (s.down ? "+" : "-") << "(" << s.x << ", " << s.y << ")";
}

std::map<int32_t, int> gComputes;

void CountCompute(int32_t handle) {
  ++gComputes[handle];
}

// Counts the computations of the buffer handle from now on.
void WatchComputes(int32_t handle) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  rec.StartCompute = CountCompute;
  SDSetData(handle, rec);
  gComputes[handle] = 0;
}

int32_t FaceCount(int32_t handle) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  return rec.FaceCount;
}

std::vector<TStroke> gDirect;

void DirectMoveTo(int32_t, const TXY *p) {
  gDirect.push_back({'M', false, p->x, p->y});
}

void DirectLineTo(int32_t, uint8_t down, const TXY *p) {
  gDirect.push_back({'L', down != 0, p->x, p->y});
}

// The scene fed to a buffer of its own and drawn straight through the library.
std::vector<TStroke> DrawDirectly(bool showHiddenLines) {
  const int32_t h = SDCreate(ViewProjection, ViewDistance, DirectLineTo, DirectMoveTo);
  KVSDSetChanging(h, -1);
  for (const TPolygon &polygon : kScene) {
    if (polygon.hole) {
      SDAddHole(h, polygon.pts);
    } else {
      SDAddContour(h, polygon.pts);
    }
  }
  KVSDSetChanging(h, 0);
  SDSetShowHiddenLines(h, showHiddenLines ? -1 : 0);
  KVSDChanged(h);
  gDirect.clear();
  KVSDDraw(h, 0);
  KVSDFree(h);
  return gDirect;
}

std::vector<std::string> gKeptMessages;

void KeepMessage(const std::string &text) {
  gKeptMessages.push_back(text);
}

// ---- The program's side of the form ------------------------------------------------------------

// The form itself: takes its own properties without looking at them.
class TFormStub : public TComponent, public TFormTarget {
 public:
  using TComponent::TComponent;
  bool SetProperty(const std::string &, const TFormValue &, const TFormMethods &) override { return true; }
  TComponent *FormComponent() override { return this; }
};

// A check box of the program's widget set.
class TCheckBoxStub : public TFormTarget {
 public:
  bool SetProperty(const std::string &path, const TFormValue &value, const TFormMethods &) override {
    if (path == "Caption") {
      caption = value.text;
    } else if (path == "Checked") {
      checked = value.boolean;
    } else {
      return false;
    }
    return true;
  }
  std::string caption;
  bool checked = false;
};

// The component demo's form: loads a form text, creating the buffer, and records its events.
struct TCompDemo {
  explicit TCompDemo(TCreateMode mode = TCreateMode::Running) : mode_(mode) {
    methods.Add<TMoveToEvent>("VislinBuffer1MoveTo", [this](const TXY &p) {
      strokes.push_back({'M', false, p.x, p.y});
    });
    methods.Add<TLineToEvent>("VislinBuffer1LineTo", [this](TWordBool down, const TXY &p) {
      strokes.push_back({'L', down != 0, p.x, p.y});
    });
  }

  void Load(const std::string &text) {
    LoadForm(
        ParseForm(text),
        [this](const TFormObject &object) -> TFormTarget * {
          if (object.className == "TForm1") {
            form = std::make_unique<TFormStub>(nullptr, mode_);
            return form.get();
          }
          if (object.className == "TCheckBox") return &cbX;
          if (object.className != "TVislinBuffer") return nullptr;
          buffer = new TVislinBuffer(form.get());
          if (buffer->HiddenBuffer()) WatchComputes(buffer->HiddenBuffer());
          return buffer;
        },
        methods);
  }

  std::vector<TStroke> Draw() {
    strokes.clear();
    KVSDDraw(buffer->HiddenBuffer(), 0);
    return strokes;
  }

  int Computes() const { return gComputes[buffer->HiddenBuffer()]; }

  TFormMethods methods;
  std::unique_ptr<TFormStub> form;
  TVislinBuffer *buffer = nullptr;  // owned by form
  TCheckBoxStub cbX;
  std::vector<TStroke> strokes;

 private:
  TCreateMode mode_;
};

// Every test sees the scene from an oblique view, so that faces hide one another.
class VislinBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    ViewBase =
        TransformBase(AxisRotationMatrix(1, -1.0), TransformBase(AxisRotationMatrix(0, 0.4), IdentityBase()));
    gKeptMessages.clear();
    oldHook_ = SetMessageHook(KeepMessage);
  }
  void TearDown() override {
    SetMessageHook(oldHook_);
    ResetViewBase();
  }

 private:
  TMessageHook oldHook_ = nullptr;
};

TEST_F(VislinBuffer, StoredSceneIsAddedInOneChangeBracket) {
  TCompDemo demo;
  demo.Load(FormText(SceneLines()));
  ASSERT_NE(demo.buffer, nullptr);
  const int32_t h = demo.buffer->HiddenBuffer();
  EXPECT_EQ(FaceCount(h), 18);
  EXPECT_EQ(demo.Computes(), 1);
  EXPECT_EQ(demo.buffer->Name(), "VislinBuffer1");
  EXPECT_EQ(demo.buffer->Contours(), SceneLines());
  EXPECT_FALSE(demo.buffer->ClockWise());
  EXPECT_FALSE(demo.buffer->InState(csLoading));
  EXPECT_EQ(demo.buffer->DesignLeft(), 8);
  EXPECT_EQ(demo.buffer->DesignTop(), 16);
  EXPECT_EQ(demo.cbX.caption, "&x axe");
  // The stored False equals the property's start value, so it never reaches the buffer, which
  // keeps the library's default.
  EXPECT_EQ(SDGetClockWise(h), -1);
}

TEST_F(VislinBuffer, EventsReceiveTheStrokesOfTheLibrary) {
  for (bool showHidden : {false, true}) {
    SCOPED_TRACE(showHidden ? "with hidden lines" : "visible lines only");
    TCompDemo demo;
    demo.Load(FormText(SceneLines()));
    demo.buffer->SetShowHiddenLines(showHidden);
    const std::vector<TStroke> got = demo.Draw();
    const std::vector<TStroke> want = DrawDirectly(showHidden);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
    bool anyHidden = false;
    for (const TStroke &s : got) anyHidden |= s.kind == 'L' && !s.down;
    EXPECT_EQ(anyHidden, showHidden);
  }
  EXPECT_TRUE(gKeptMessages.empty());
}

TEST_F(VislinBuffer, InTheDesignerNoBufferIsMadeAndPropertiesAreKept) {
  TCompDemo demo(TCreateMode::Designing);
  demo.Load(FormText(SceneLines()));
  TVislinBuffer &b = *demo.buffer;
  EXPECT_TRUE(b.InState(csDesigning));
  EXPECT_EQ(b.HiddenBuffer(), 0);
  EXPECT_EQ(b.Contours(), SceneLines());
  EXPECT_TRUE(b.OnMoveTo && b.OnLineTo);
  b.SetClockWise(true);
  b.SetShowHiddenLines(true);
  b.SetContours({"{1/2/3}"});
  EXPECT_TRUE(b.ClockWise() && b.ShowHiddenLines());
  EXPECT_EQ(b.Contours(), std::vector<std::string>{"{1/2/3}"});
  EXPECT_EQ(b.HiddenBuffer(), 0);
}

struct TFlagCase {
  std::string name;
  bool clockWise;          // else ShowHiddenLines
  std::vector<bool> sets;  // values set one after the other
  int computes;            // recomputations caused
  TWordBool bufferFlag;    // the buffer's flag afterwards
};

void PrintTo(const TFlagCase &c, std::ostream *os) {
  *os << c.name;
}

class VislinBufferFlag : public ::testing::TestWithParam<TFlagCase> {};

TEST_P(VislinBufferFlag, RecomputesOnlyOnChange) {
  const TFlagCase &c = GetParam();
  TVislinBuffer b;
  WatchComputes(b.HiddenBuffer());
  for (bool value : c.sets) c.clockWise ? b.SetClockWise(value) : b.SetShowHiddenLines(value);
  EXPECT_EQ(gComputes[b.HiddenBuffer()], c.computes);
  EXPECT_EQ(c.clockWise ? b.ClockWise() : b.ShowHiddenLines(), c.sets.back());
  EXPECT_EQ(c.clockWise ? SDGetClockWise(b.HiddenBuffer()) : SDGetShowHiddenLines(b.HiddenBuffer()),
            c.bufferFlag);
}

INSTANTIATE_TEST_SUITE_P(Cases, VislinBufferFlag,
                         ::testing::Values(TFlagCase{"clockwise_same_value", true, {false}, 0, -1},
                                           TFlagCase{"clockwise_other_value", true, {true}, 1, -1},
                                           TFlagCase{"clockwise_there_and_back", true, {true, false}, 2, 0},
                                           TFlagCase{"clockwise_twice_the_same", true, {true, true}, 1, -1},
                                           TFlagCase{"hidden_lines_same_value", false, {false}, 0, 0},
                                           TFlagCase{"hidden_lines_other_value", false, {true}, 1, -1},
                                           TFlagCase{
                                               "hidden_lines_there_and_back", false, {true, false}, 2, 0}),
                         kvtest::CaseName<TFlagCase>);

TEST_F(VislinBuffer, UnassignedEventsDrawNothingAndRaiseNothing) {
  TVislinBuffer b;
  b.SetContours(SceneLines());
  EXPECT_NO_THROW(KVSDDraw(b.HiddenBuffer(), 0));
  int moves = 0;
  b.OnMoveTo = [&](const TXY &) { ++moves; };
  EXPECT_NO_THROW(KVSDDraw(b.HiddenBuffer(), 0));
  int directMoves = 0;
  for (const TStroke &s : DrawDirectly(false)) directMoves += s.kind == 'M';
  EXPECT_EQ(moves, directMoves);
  EXPECT_GT(moves, 0);
  EXPECT_TRUE(gKeptMessages.empty());
}

TEST_F(VislinBuffer, ProjectionAndDistanceEventsAreStoredButNeverCalled) {
  TCompDemo demo;
  int calls = 0;
  demo.methods.Add<TProjectionEvent>("Squash", [&](const TXyz &, TXY &p) { ++calls, p = TXY{0, 0}; });
  demo.methods.Add<TDistanceEvent>(
      "Flat", [&](const TXyz &, const TXyz &, const TXyz &, double &v) { ++calls, v = 0; });
  demo.Load(FormText(SceneLines(), "    OnProjection = Squash\n    OnDistance = Flat\n"));
  EXPECT_TRUE(demo.buffer->OnProjection && demo.buffer->OnDistance);
  demo.buffer->SetShowHiddenLines(true);
  EXPECT_EQ(demo.Draw(), DrawDirectly(true));
  EXPECT_EQ(calls, 0);
}

TEST_F(VislinBuffer, SettingContoursAgainAddsToTheBuffer) {
  TVislinBuffer b;
  WatchComputes(b.HiddenBuffer());
  b.SetContours(SceneLines());
  b.SetContours(SceneLines());
  EXPECT_EQ(FaceCount(b.HiddenBuffer()), 36);
  EXPECT_EQ(gComputes[b.HiddenBuffer()], 2);
}

// Regression: a block that fails to parse must not leave the change bracket open, or the buffer
// would never recompute again.
TEST_F(VislinBuffer, FailingBlockClosesTheChangeBracketAndKeepsEarlierPolygons) {
  TVislinBuffer b;
  const int32_t h = b.HiddenBuffer();
  WatchComputes(h);
  try {
    b.SetContours({"{0/0/0", "1/0/0", "0/1/0", "}", "1/2/3", "}", "{5/5/5}"});
    FAIL() << "no error";
  } catch (const EContourFormatError &e) {
    EXPECT_EQ(e.line(), 5);
    EXPECT_STREQ(e.what(), "String format Error");
  }
  EXPECT_EQ(FaceCount(h), 1);
  EXPECT_EQ(gComputes[h], 1);
  SDAddContour(h, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
  EXPECT_EQ(gComputes[h], 2);
}

TEST_F(VislinBuffer, BadStoredSceneNamesTheObjectAndTheContourLine) {
  std::vector<std::string> lines = SceneLines();
  lines.insert(lines.begin() + 6, {"1/2/3", "}"});  // a block without "{" after the first polygon
  const std::string text = FormText(lines);
  TCompDemo demo;
  try {
    demo.Load(text);
    FAIL() << "no error";
  } catch (const EFormError &e) {
    EXPECT_EQ(e.line(), LineOf(text, "object VislinBuffer1"));
    EXPECT_EQ(e.message(), "VislinBuffer1: TVislinBuffer: Contours line 7: String format Error");
  }
  const int32_t h = demo.buffer->HiddenBuffer();
  EXPECT_EQ(FaceCount(h), 1);
  EXPECT_FALSE(demo.buffer->InState(csLoading));
  const int before = demo.Computes();
  SDAddContour(h, {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}});
  EXPECT_EQ(demo.Computes(), before + 1);
}

// A stored string may hold line ends ('a'#13#10'b'): its lines join the scene, and a fault in them
// is reported at that string's place in the list. Before, the lines inside were counted as list
// entries, and the list was read past its end.
TEST_F(VislinBuffer, StoredStringsHoldingLineEndsCountAsOneContourLine) {
  TCompDemo demo;
  demo.Load(FormText({"a'#13#10'b'#13#10'c'#13#10'd'#13#10'{0/0/0", "1/0/0", "0/1/0", "}"}));
  EXPECT_EQ(FaceCount(demo.buffer->HiddenBuffer()), 1);
  EXPECT_EQ(demo.buffer->Contours().front(), "a\r\nb\r\nc\r\nd\r\n{0/0/0");

  TCompDemo bad;
  try {
    bad.Load(FormText({"{0/0/0", "1/0/0", "0/1/0}", "a'#13#10'b'#13#10'c'#13#10'd'#13#10'1/1/1", "}"}));
    FAIL() << "no error";
  } catch (const EFormError &e) {
    EXPECT_EQ(e.message(), "VislinBuffer1: TVislinBuffer: Contours line 4: String format Error");
  }
  EXPECT_EQ(FaceCount(bad.buffer->HiddenBuffer()), 1);

  TVislinBuffer b;
  b.SetContours({"x", "a\r\n{0/0/0\r\n1/0/0", "0/1/0\r\n}\r\nHOLE\r\n{0.2/0.2/0", "0.4/0.2/0", "0.2/0.4/0}"});
  EXPECT_EQ(FaceCount(b.HiddenBuffer()), 2) << "the triangle and its hole";
}

struct TFormErrorCase {
  std::string name;
  std::string extra;  // one property line added to the buffer's object
  std::string message;
};

void PrintTo(const TFormErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class VislinBufferFormError : public ::testing::TestWithParam<TFormErrorCase> {};

TEST_P(VislinBufferFormError, NamesThePropertyLine) {
  const TFormErrorCase &c = GetParam();
  const std::string text = FormText(SceneLines(), "    " + c.extra + "\n");
  TCompDemo demo;
  demo.methods.Add<std::function<void()>>("FormPaint", [] {});
  try {
    demo.Load(text);
    FAIL() << "no error";
  } catch (const EFormError &e) {
    EXPECT_EQ(e.line(), LineOf(text, c.extra));
    EXPECT_EQ(e.message(), c.message);
  }
  // The scene was never fed: the loaded hooks do not run after a failed read.
  EXPECT_EQ(FaceCount(demo.buffer->HiddenBuffer()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VislinBufferFormError,
    ::testing::Values(
        TFormErrorCase{"unknown_property", "Colour = 5",
                       "VislinBuffer1: TVislinBuffer has no property Colour"},
        TFormErrorCase{"read_only_handle", "HiddenBuffer = 3",
                       "VislinBuffer1: TVislinBuffer.HiddenBuffer: HiddenBuffer is read only"},
        TFormErrorCase{"flag_not_boolean", "ClockWise = 'yes'",
                       "VislinBuffer1: TVislinBuffer.ClockWise: expected True or False, found a string"},
        TFormErrorCase{
            "contours_not_a_list", "Contours.Strings = '{1/2/3}'",
            "VislinBuffer1: TVislinBuffer.Contours.Strings: expected a list of strings, found a string"},
        TFormErrorCase{"unknown_handler", "OnLineTo = Nowhere",
                       "VislinBuffer1: TVislinBuffer.OnLineTo: the form has no method Nowhere"},
        TFormErrorCase{"handler_of_another_event", "OnMoveTo = FormPaint",
                       "VislinBuffer1: TVislinBuffer.OnMoveTo: method FormPaint does not fit this event"},
        TFormErrorCase{"handler_given_as_string", "OnMoveTo = 'VislinBuffer1MoveTo'",
                       "VislinBuffer1: TVislinBuffer.OnMoveTo: expected an identifier, found a string"}),
    kvtest::CaseName<TFormErrorCase>);

TEST_F(VislinBuffer, FailingHandlerIsShownAndTheDrawingGoesOn) {
  TVislinBuffer b;
  b.SetContours(SceneLines());
  int moves = 0;
  b.OnMoveTo = [&](const TXY &) { ++moves; };
  b.OnLineTo = [](TWordBool, const TXY &) { throw std::runtime_error("pen broken"); };
  EXPECT_NO_THROW(KVSDDraw(b.HiddenBuffer(), 0));
  int directLines = 0, directMoves = 0;
  for (const TStroke &s : DrawDirectly(false)) (s.kind == 'L' ? directLines : directMoves)++;
  EXPECT_EQ(moves, directMoves);
  ASSERT_EQ(gKeptMessages.size(), static_cast<size_t>(directLines));
  EXPECT_EQ(gKeptMessages.front(), "pen broken");
}

TEST_F(VislinBuffer, DestroyingTheOwnerFreesTheBuffer) {
  auto form = std::make_unique<TFormStub>();
  auto *b = new TVislinBuffer(form.get());
  const int32_t h = b->HiddenBuffer();
  TKVSDData rec{};
  ASSERT_EQ(_KVSDGetData(h, &rec), 0);
  EXPECT_EQ(rec.UserData1, reinterpret_cast<intptr_t>(b));
  form.reset();
  EXPECT_EQ(_KVSDGetData(h, &rec), -1);
}

}  // namespace

}  // namespace vislin::client
