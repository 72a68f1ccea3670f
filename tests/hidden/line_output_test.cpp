/*
 * Records the move-to and line-to events that TkvHiddenbuffer::Draw emits for one unit square,
 * whose mask each test sets by hand, and compares them as formatted strings. Visible strokes show
 * as "L" and hidden strokes as "l". Hidden strokes are drawn only when ShowHiddenLines is set, in
 * a pass before the visible one. Stretches that a pass does not stroke come out as "M" moves. Mask
 * positions read as edge index plus fraction along the outline, and a negative toggle opens a
 * hidden stretch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hidden/HiddenBuffer.h"

namespace kv {
namespace {

// A buffer holding one projected square whose mask the test sets by hand; records the drawing.
struct TRecordingBuffer : TkvHiddenbuffer {
  std::vector<std::string> events;
  TRecordingBuffer() {
    OnProjection = [](const TXyz &p, TXY &q) { q = {p.x, p.y}; };
    OnMoveTo = [this](TkvHiddenbuffer &, double x, double y) { events.push_back(Format("M", x, y)); };
    // A nonzero down gives "L" and zero gives "l", which marks a stroke in the hidden pass.
    OnLineTo = [this](TkvHiddenbuffer &, int16_t down, double x, double y) {
      events.push_back(Format(down ? "L" : "l", x, y));
    };
    const TXyz square[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    AddContour(square, 4);
  }
  static std::string Format(const char *what, double x, double y) {
    char buf[64];
    // %g prints 0.5 and 1 without trailing zeros, which keeps the expected strings short.
    std::snprintf(buf, sizeof buf, "%s %g %g", what, x, y);
    return buf;
  }
  std::vector<std::string> DrawWith(const TMask &mask, bool hidden) {
    // Sets polygon 0's mask directly, so the test decides what is hidden.
    Store().SetMask(0, mask);
    ShowHiddenLines = hidden;
    // Cleared so that each call returns only the events of its own Draw.
    events.clear();
    Draw();
    return events;
  }
};

using TStream = std::vector<std::string>;

TEST(LineOutputTest, VisiblePassStrokesVisibleStretchesOnly) {
  TRecordingBuffer b;
  // Hidden from the middle of edge 1 to the middle of edge 2.
  EXPECT_EQ(b.DrawWith({1.0, -1.5, 2.5}, false),
            (TStream{"M 0 0", "L 0 1", "L 0.5 1", "M 1 1", "M 1 0.5", "L 1 0", "L 0 0"}));
}

TEST(LineOutputTest, HiddenPassComesFirst) {
  TRecordingBuffer b;
  // In the hidden pass, the visible stretches become moves and the hidden one is stroked with "l";
  // the visible pass then repeats the stream of the test above.
  EXPECT_EQ(b.DrawWith({1.0, -1.5, 2.5}, true),
            (TStream{"M 0 0", "M 0 1", "M 0.5 1", "l 1 1", "l 1 0.5", "M 1 0", "M 0 0",  // hidden pass
                     "M 0 0", "L 0 1", "L 0.5 1", "M 1 1", "M 1 0.5", "L 1 0", "L 0 0"}));
}

TEST(LineOutputTest, FullyVisibleAndFullyHidden) {
  TRecordingBuffer b;
  TStream allVisible = {"M 0 0", "L 0 1", "L 1 1", "L 1 0", "L 0 0"};
  TStream movesOnly = {"M 0 0", "M 0 1", "M 1 1", "M 1 0", "M 0 0"};
  EXPECT_EQ(b.DrawWith({1.0}, false), allVisible);
  EXPECT_EQ(b.DrawWith({-1.0}, false), movesOnly);
  TStream hiddenOnly = {"M 0 0", "l 0 1", "l 1 1", "l 1 0", "l 0 0"};
  TStream both = hiddenOnly;
  both.insert(both.end(), movesOnly.begin(), movesOnly.end());
  EXPECT_EQ(b.DrawWith({-1.0}, true), both);
}

TEST(LineOutputTest, ToggleAtAVertexIsHandledOnTheNextEdge) {
  // Toggle -2.0 lies exactly on corner (1,1), so edge 1 ends visible there and edge 2 starts with
  // a zero-length stroke to the same point before moving on hidden.
  TRecordingBuffer b;
  // Hidden from vertex 2 onwards to the end: the vertex is emitted twice.
  EXPECT_EQ(b.DrawWith({1.0, -2.0}, false), (TStream{"M 0 0", "L 0 1", "L 1 1", "L 1 1", "M 1 0", "M 0 0"}));
}

TEST(LineOutputTest, NothingWhileBusyOrEmpty) {
  TRecordingBuffer b;
  // While Busy is set, Draw emits nothing, even with hidden lines on.
  b.Busy = true;
  EXPECT_TRUE(b.DrawWith({1.0}, true).empty());
  b.Busy = false;
  // After Clear there is no polygon, so Draw emits nothing.
  b.Clear();
  b.Draw();
  EXPECT_TRUE(b.events.empty());
}

}  // namespace
}  // namespace kv
