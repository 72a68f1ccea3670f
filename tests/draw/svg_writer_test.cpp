// SVG output, read back with a small XML reader: layers, page size, flipped y, styles, escaping.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PageLayout.h"
#include "SvgWriter.h"
#include "support/CaseName.h"

namespace {

using vislin::RenderSvg;
using vislin::TDrawing;
using vislin::TPolyline;
using vislin::TStyle;

// An element of a parsed XML document.
struct TElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<TElement> children;
  std::string text;  // character data directly inside, entities decoded

  std::vector<const TElement *> Children(const std::string &childName) const {
    std::vector<const TElement *> found;
    for (const TElement &c : children)
      if (c.name == childName) found.push_back(&c);
    return found;
  }
  std::string Attribute(const std::string &key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? "(none)" : it->second;
  }
};

// Reads the subset of XML the writer produces: a declaration, elements, attributes in double
// quotes, character data and the five predefined entities. Throws std::runtime_error on anything
// malformed (unbalanced tags, duplicate attributes, unknown entities, stray '<' or '&').
class TXmlReader {
 public:
  static TElement Parse(const std::string &text) {
    TXmlReader r(text);
    if (r.text_.compare(0, 5, "<?xml") == 0) r.pos_ = r.Find("?>") + 2;
    r.SkipSpace();
    TElement root = r.Element();
    r.SkipSpace();
    if (r.pos_ != r.text_.size()) r.Fail("text after the root element");
    return root;
  }

 private:
  explicit TXmlReader(const std::string &text) : text_(text) {}

  [[noreturn]] void Fail(const std::string &what) const {
    throw std::runtime_error("XML error at byte " + std::to_string(pos_) + ": " + what);
  }
  size_t Find(const char *s) const {
    const size_t at = text_.find(s, pos_);
    if (at == std::string::npos) Fail(std::string("missing ") + s);
    return at;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  void Expect(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  std::string Name() {
    const size_t start = pos_;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                   std::string(":-_.").find(text_[pos_]) != std::string::npos))
      ++pos_;
    if (pos_ == start) Fail("expected a name");
    return text_.substr(start, pos_ - start);
  }
  std::string Decode(const std::string &raw) const {
    static const std::map<std::string, std::string> kEntities = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '<') Fail("'<' in text");
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const size_t semicolon = raw.find(';', i);
      auto it = semicolon == std::string::npos ? kEntities.end()
                                               : kEntities.find(raw.substr(i + 1, semicolon - i - 1));
      if (it == kEntities.end()) Fail("unknown entity");
      out += it->second;
      i = semicolon;
    }
    return out;
  }
  TElement Element() {
    TElement e;
    Expect('<');
    e.name = Name();
    for (;;) {
      SkipSpace();
      if (pos_ < text_.size() && (text_[pos_] == '/' || text_[pos_] == '>')) break;
      const std::string key = Name();
      Expect('=');
      Expect('"');
      const size_t end = Find("\"");
      if (!e.attributes.emplace(key, Decode(text_.substr(pos_, end - pos_))).second) Fail("duplicate " + key);
      pos_ = end + 1;
    }
    if (text_.compare(pos_, 2, "/>") == 0) {
      pos_ += 2;
      return e;
    }
    Expect('>');
    for (;;) {
      const size_t next = Find("<");
      e.text += Decode(text_.substr(pos_, next - pos_));
      pos_ = next;
      if (text_.compare(pos_, 2, "</") == 0) break;
      e.children.push_back(Element());
    }
    pos_ += 2;
    if (Name() != e.name) Fail("end tag does not match <" + e.name + ">");
    Expect('>');
    return e;
  }

  const std::string &text_;
  size_t pos_ = 0;
};

TElement ParseSvg(const TDrawing &drawing, const TStyle &style) {
  const std::string svg = RenderSvg(drawing, style);
  try {
    return TXmlReader::Parse(svg);
  } catch (const std::exception &e) {
    ADD_FAILURE() << e.what() << "\n" << svg;
    return {};
  }
}

// Two visible polylines and three hidden ones, all inside the box (0, 0) - (10, 5).
TDrawing SampleDrawing() {
  TDrawing d;
  d.visible = {{{{0, 0}, {10, 0}, {10, 5}}}, {{{0, 5}, {4, 5}}}};
  d.hidden = {{{{1, 1}, {2, 2}}}, {{{3, 1}, {3, 4}}}, {{{5, 1}, {6, 1}, {6, 2}}}};
  return d;
}

struct TLayerCase {
  std::string name;
  bool showHidden, dashHidden;
  std::vector<std::string> layers;  // expected group ids, bottom first
  std::string hiddenDash;           // stroke-dasharray of the hidden layer
};

// Shows a row by its name in test listings.
void PrintTo(const TLayerCase &row, std::ostream *os) {
  *os << row.name;
}

class SvgLayers : public testing::TestWithParam<TLayerCase> {};

TEST_P(SvgLayers, AreInkscapeLayersWithTheirStyles) {
  const TLayerCase &c = GetParam();
  TStyle style;
  style.showHidden = c.showHidden;
  style.dashHidden = c.dashHidden;
  style.hiddenColor = "#3366CC";
  const TElement svg = ParseSvg(SampleDrawing(), style);
  EXPECT_EQ(svg.name, "svg");
  EXPECT_EQ(svg.Attribute("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(svg.Attribute("xmlns:inkscape"), "http://www.inkscape.org/namespaces/inkscape");
  EXPECT_EQ(svg.Attribute("version"), "1.1");
  ASSERT_EQ(svg.Children("title").size(), 1u);

  const std::vector<const TElement *> groups = svg.Children("g");
  ASSERT_EQ(groups.size(), c.layers.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const TElement &g = *groups[i];
    const bool hidden = c.layers[i] == "hidden";
    SCOPED_TRACE(c.layers[i]);
    EXPECT_EQ(g.Attribute("id"), c.layers[i]);
    EXPECT_EQ(g.Attribute("inkscape:label"), c.layers[i]);
    EXPECT_EQ(g.Attribute("inkscape:groupmode"), "layer");
    EXPECT_EQ(g.Attribute("fill"), "none");
    EXPECT_EQ(g.Attribute("stroke"), hidden ? "#3366cc" : "#000000");
    EXPECT_EQ(g.Attribute("stroke-width"), hidden ? "0.18" : "0.35");
    EXPECT_EQ(g.Attribute("stroke-linecap"), "round");
    EXPECT_EQ(g.Attribute("stroke-linejoin"), "round");
    EXPECT_EQ(g.Attribute("stroke-dasharray"), hidden ? c.hiddenDash : "(none)");
    EXPECT_EQ(g.Children("polyline").size(), hidden ? 3u : 2u);
    EXPECT_EQ(g.children.size(), g.Children("polyline").size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgLayers,
    testing::Values(TLayerCase{"visible only", false, true, {"visible"}, ""},
                    TLayerCase{"hidden dashed", true, true, {"hidden", "visible"}, "1.2 0.8"},
                    TLayerCase{"hidden solid", true, false, {"hidden", "visible"}, "(none)"}),
    kvtest::CaseName<TLayerCase>);

TEST(SvgLayers, ByKindHoldEachKindOfLineInLayersOfItsOwn) {
  TDrawing d;
  d.visible.Add({{0, 0}, {1, 0}}, vislin::TStrokeKind::kSilhouette);
  d.visible.Add({{1, 0}, {1, 1}}, vislin::TStrokeKind::kCrease);
  d.visible.Add({{1, 1}, {0, 1}, {0, 0}}, vislin::TStrokeKind::kSilhouette);
  d.hidden.Add({{0, 0}, {1, 1}}, vislin::TStrokeKind::kCrease);
  d.hidden.Add({{0, 1}, {1, 0}}, vislin::TStrokeKind::kEdge);
  TStyle style;
  style.layers = vislin::TLayers::kKind;
  for (const bool showHidden : {false, true}) {
    style.showHidden = showHidden;
    SCOPED_TRACE(showHidden ? "with hidden lines" : "visible only");
    const TElement svg = ParseSvg(d, style);
    // Hidden layers under the visible ones, kinds in a fixed order: edge, boundary, silhouette,
    // crease, intersection, line.
    std::vector<std::string> labels, ids, strokes;
    std::vector<size_t> counts;
    for (const TElement *g : svg.Children("g")) {
      labels.push_back(g->Attribute("inkscape:label"));
      ids.push_back(g->Attribute("id"));
      strokes.push_back(g->Attribute("stroke") + " " + g->Attribute("stroke-dasharray"));
      counts.push_back(g->Children("polyline").size());
      EXPECT_EQ(g->Attribute("inkscape:groupmode"), "layer");
    }
    if (showHidden) {
      EXPECT_EQ(labels, (std::vector<std::string>{"hidden edge", "hidden crease", "visible silhouette",
                                                  "visible crease"}));
      EXPECT_EQ(ids, (std::vector<std::string>{"hidden-edge", "hidden-crease", "visible-silhouette",
                                               "visible-crease"}));
      EXPECT_EQ(strokes, (std::vector<std::string>{"#999999 1.2 0.8", "#999999 1.2 0.8", "#000000 (none)",
                                                   "#000000 (none)"}));
      EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 1}));
    } else {
      EXPECT_EQ(labels, (std::vector<std::string>{"visible silhouette", "visible crease"}));
      EXPECT_EQ(counts, (std::vector<size_t>{2, 1}));
    }
  }
}

struct TPageCase {
  std::string name;
  TDrawing drawing;
  bool showHidden;
  std::string height;                  // page height in mm, as written
  std::vector<std::string> polylines;  // points attributes of the visible layer
};

// Shows a row by its name in test listings.
void PrintTo(const TPageCase &row, std::ostream *os) {
  *os << row.name;
}

class SvgPage : public testing::TestWithParam<TPageCase> {};

// The page is 110 mm wide with 5 mm margins, so the drawing gets 100 mm of width.
TEST_P(SvgPage, FitsTheDrawingWithYUp) {
  const TPageCase &c = GetParam();
  TStyle style;
  style.widthMm = 110;
  style.marginMm = 5;
  style.showHidden = c.showHidden;
  const TElement svg = ParseSvg(c.drawing, style);
  EXPECT_EQ(svg.Attribute("width"), "110mm");
  EXPECT_EQ(svg.Attribute("height"), c.height + "mm");
  EXPECT_EQ(svg.Attribute("viewBox"), "0 0 110 " + c.height);
  const std::vector<const TElement *> groups = svg.Children("g");
  ASSERT_FALSE(groups.empty());
  std::vector<std::string> points;
  for (const TElement *p : groups.back()->Children("polyline")) points.push_back(p->Attribute("points"));
  EXPECT_EQ(points, c.polylines);
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgPage,
    testing::Values(
        // 10 x 5 units at 10 mm per unit; the drawing's top (y = 5) is at the top of the page.
        TPageCase{"box 10 by 5", {{{{{0, 0}, {10, 5}}}}, {}}, false, "60", {"5,55 105,5"}},
        TPageCase{"moved box", {{{{{100, -20}, {110, -15}}}}, {}}, false, "60", {"5,55 105,5"}},
        // Hidden lines widen the box only when they are drawn.
        TPageCase{
            "hidden not shown", {{{{{0, 0}, {10, 5}}}}, {{{{0, 0}, {10, 10}}}}}, false, "60", {"5,55 105,5"}},
        TPageCase{
            "hidden shown", {{{{{0, 0}, {10, 5}}}}, {{{{0, 0}, {10, 10}}}}}, true, "110", {"5,105 105,55"}},
        // Very thin drawings are fitted as if ten times as tall as wide, and centred.
        TPageCase{"vertical line", {{{{{0, 0}, {0, 5}}}}, {}}, false, "1010", {"55,1005 55,5"}},
        TPageCase{"thin drawing", {{{{{0, 0}, {0.001, 100}}}}, {}}, false, "1010", {"54.995,1005 55.005,5"}},
        TPageCase{"single point", {{{{{2, 2}, {2, 2}}}}, {}}, false, "10", {"55,5 55,5"}},
        TPageCase{"empty drawing", {}, false, "10", {}},
        // A point that is not finite splits its polyline and is left out of the box.
        TPageCase{"non-finite points",
                  {{{{{0, 0}, {10, 0}, {kNan, 0}, {10, 5}, {0, 5}}}, {{{0, kInf}, {1, 1}}}}, {}},
                  false,
                  "60",
                  {"5,55 105,55", "105,5 5,5"}}),
    kvtest::CaseName<TPageCase>);

TEST(SvgTitle, IsEscapedAndCleaned) {
  TStyle style;
  style.title = "a<b & \"c\" 'd'\x01 caf\xC3\xA9 \xFF";
  const std::string svg = RenderSvg({}, style);
  EXPECT_NE(
      svg.find(
          "<title>a&lt;b &amp; &quot;c&quot; &apos;d&apos;\xEF\xBF\xBD caf\xC3\xA9 \xEF\xBF\xBD</title>"),
      std::string::npos)
      << svg;
  EXPECT_EQ(ParseSvg({}, style).Children("title")[0]->text,
            "a<b & \"c\" 'd'\xEF\xBF\xBD caf\xC3\xA9 \xEF\xBF\xBD");
}

TEST(SvgNumbers, HaveAtMostFourDecimalsWithoutTrailingZeros) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},         {3, "3"},        {2.5, "2.5"}, {-1.25, "-1.25"},           {1.23456, "1.2346"},
      {1e-4, "0.0001"}, {-0.00001, "0"}, {100, "100"}, {123456.789, "123456.789"}, {kNan, "0"}};
  for (const auto &[value, text] : cases) EXPECT_EQ(vislin::FormatNumber(value), text) << value;
}

// The digits written are those of the value rounded correctly to four decimals, as std::to_chars
// gives them: checked on seeded random values of every size, on values that lie exactly half way
// between two results (k / 32 and the like), just beside half way, and beyond the range of page
// coordinates.
TEST(SvgNumbers, AreTheCorrectlyRoundedDigits) {
  const auto reference = [](double value) {
    if (!std::isfinite(value)) return std::string("0");
    char buffer[64];  // beyond about 1e50 mm the writer gives up and writes 0
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) return std::string("0");
    std::string s(buffer, r.ptr);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? std::string("0") : s;
  };
  std::vector<double> values = {0.0,       -0.0,           0.03125,         -0.03125, 1.03125, 2.5e-5, 1.5e-4,
                                0x1p-1074, 109951162.7776, -109951162.7776, 1e49,     -1e49,   1e300};
  for (int k = -4000; k <= 4000; ++k) values.push_back(k / 32.0);  // ties
  for (int k = -2000; k <= 2000; ++k) {
    const double tie = (k + 0.5) / 1e4;
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1.0));
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 200000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 16 - 6));
  for (const double v : values) ASSERT_EQ(vislin::FormatNumber(v), reference(v)) << std::hexfloat << v;
}

// A locale with a decimal comma must not leak into the document.
TEST(SvgNumbers, UseAPointWhateverTheLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  TDrawing d;
  d.visible = {{{{0, 0}, {0.5, 0.25}}}};
  TStyle style;
  style.widthMm = 10.5;
  style.marginMm = 0.25;
  const std::string svg = RenderSvg(d, style);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_NE(svg.find("width=\"10.5mm\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("points=\"0.25,5.25 10.25,0.25\""), std::string::npos) << svg;
}

struct TBadStyleCase {
  std::string name;
  TStyle style;
  std::string message;  // part of the error
};

TStyle With(void (*change)(TStyle &)) {
  TStyle s;
  change(s);
  return s;
}

// Shows a row by its name in test listings.
void PrintTo(const TBadStyleCase &row, std::ostream *os) {
  *os << row.name;
}

class SvgBadStyle : public testing::TestWithParam<TBadStyleCase> {};

TEST_P(SvgBadStyle, IsRefused) {
  try {
    RenderSvg(SampleDrawing(), GetParam().style);
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgBadStyle,
    testing::Values(
        TBadStyleCase{"color name", With([](TStyle &s) { s.visibleColor = "red"; }), "invalid color 'red'"},
        TBadStyleCase{"short color", With([](TStyle &s) { s.visibleColor = "#12345"; }), "'#12345'"},
        TBadStyleCase{"bad hex digit", With([](TStyle &s) { s.visibleColor = "#12345g"; }), "'#12345g'"},
        // Checked even when hidden lines are not drawn, so a typo shows at once.
        TBadStyleCase{"hidden color", With([](TStyle &s) { s.hiddenColor = "#999"; }), "'#999'"},
        TBadStyleCase{"margins fill the page", With([](TStyle &s) { s.marginMm = 90; }), "twice the margin"},
        TBadStyleCase{"negative margin", With([](TStyle &s) { s.marginMm = -1; }), "invalid margin -1"},
        TBadStyleCase{"negative stroke", With([](TStyle &s) { s.visibleStrokeMm = -0.1; }),
                      "invalid stroke width -0.1"},
        TBadStyleCase{"no width", With([](TStyle &s) { s.widthMm = kNan; }), "page width (nan mm)"}),
    kvtest::CaseName<TBadStyleCase>);

}  // namespace
