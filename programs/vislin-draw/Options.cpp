/*
 * Turns the command line into a TOptions. ParseOptions reads the arguments in one pass and takes
 * each option's value from after '=' or from the next argument. It hands the value to small
 * parsers for words, numbers, ranges, points, vectors, colours and thread counts, and each of
 * these returns the value or throws TUsageError naming the option. After the loop it checks what a
 * single option cannot: one input file, at most one kind of view, options that need or exclude
 * others, the margin against the page, that some output is asked for, and the input format by
 * extension. Help and version requests return before those checks. HelpText builds the usage text,
 * parts of which depend on whether Assimp is built in and on the machine's core count.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <thread>

namespace vislin {
namespace {

// Lowercases byte by byte with std::tolower. The cast to unsigned char keeps bytes above 127 from
// reaching tolower as negative values, which it does not accept. Bytes that are not letters stay
// as they are.
std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One of two words, in any case, for an option: the value that goes with it, or TUsageError naming
// the option and both words.
template <class T>
T OneOf(const std::string &option, const std::string &text, const char *first, T firstValue,
        const char *second, T secondValue) {
  // The text is lowercased before the comparison, so the words passed in must be lowercase to
  // match at all. For --order, 'Plotter' and 'PLOTTER' both give kPlotter. The error quotes the
  // lowercased word.
  const std::string word = Lower(text);
  if (word == first) return firstValue;
  if (word == second) return secondValue;
  throw TUsageError(option + ": expected " + first + " or " + second + ", not '" + word + "'");
}

// A finite number in '.' notation, or TUsageError naming the option.
double Number(const std::string &option, const std::string &text) {
  const char *first = text.data();
  const char *last = text.data() + text.size();
  // std::from_chars takes no leading '+', so one is skipped here by hand. It also skips no spaces,
  // reads no hex prefix and ignores the locale, so '1,5' stops at the comma and fails the end
  // check.
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto res = std::from_chars(first, last, v);
  // Apart from an empty text, there are three ways to fail. from_chars may find no number (ec is
  // set, as for a lone '+'). It may stop before the end ('12mm' leaves 'mm'). Or it may read 'inf'
  // or 'nan', which it accepts and isfinite then refuses. The message quotes the text as given,
  // with any '+'.
  if (text.empty() || res.ec != std::errc() || res.ptr != last || !std::isfinite(v))
    throw TUsageError(option + ": '" + text + "' is not a number");
  return v;
}

// The negated test also refuses zero and negative zero, because -0 > 0 is false. For example,
// --perspective 0 throws 'must be greater than 0, not 0'.
double PositiveNumber(const std::string &option, const std::string &text) {
  double v = Number(option, text);
  if (!(v > 0)) throw TUsageError(option + ": must be greater than 0, not " + text);
  return v;
}

// A number from low to high (both included), or TUsageError naming the option and the range.
double NumberIn(const std::string &option, const std::string &text, double low, double high,
                const char *unit) {
  const double v = Number(option, text);
  // The range test is negated so that a value outside either end fails. Both bounds are allowed:
  // --fov 179 passes and 179.5 does not.
  if (!(v >= low && v <= high)) {
    // %g keeps short numbers short and writes large ones in exponent form, so the turn limit
    // prints as 'from -1e+06 to 1e+06 degrees'. 96 bytes hold two such numbers and the unit texts
    // used here, and snprintf cuts off anything longer.
    char range[96];
    std::snprintf(range, sizeof range, "from %g to %g%s", low, high, unit);
    throw TUsageError(option + ": expected a value " + range + ", not " + text);
  }
  return v;
}

// Bounds of the page and its lines. Pages up to 10 m wide and strokes of at least a micrometre stay
// well within what cairo's fixed-point coordinates and SVG's four decimals of a millimetre show; the
// PNG size in pixels is checked once the page height is known.
constexpr double kMinWidthMm = 1, kMaxWidthMm = 10000;
// The margin has an upper bound but no lower constant. ParseOptions checks it against zero and
// against this bound separately, and against the page after the loop.
constexpr double kMaxMarginMm = 10000;
// Visible and hidden stroke widths share these bounds.
constexpr double kMinStrokeMm = 0.001, kMaxStrokeMm = 100;
// --dpi passes an empty unit, so its message reads 'from 1 to 100000'.
constexpr double kMinDpi = 1, kMaxDpi = 100000;
// Turns beyond a million degrees only lose precision in the angle.
constexpr double kMaxTurnDeg = 1e6;
// A camera's field of view: a degree is already a telephoto lens, and near 180 degrees the square
// it sees on the page grows without bound.
constexpr double kMinFovDeg = 1, kMaxFovDeg = 179;
// A direction is made a unit vector by dividing by its length; with the length from 1e-150 to 1e150
// the squares and their sum stay normal doubles, so that the unit vector is exact to rounding.
constexpr double kMinVectorLength = 1e-150, kMaxVectorLength = 1e150;

// Splits at every separator and keeps empty parts, so n separators always give n+1 parts. '1,,3'
// gives '1', '' and '3'; '' gives one empty part; a trailing comma adds an empty last part.
// Callers count the parts, and Number refuses the empty ones.
std::vector<std::string> Split(const std::string &text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    // When no separator is left, npos as the length takes the rest of the text.
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// A direction X,Y,Z, returned as written and not scaled to length 1. It is refused when all three
// numbers are zero or when its length lies outside the bounds above.
TXyz Vector(const std::string &option, const std::string &text) {
  std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 3) throw TUsageError(option + ": expected X,Y,Z, not '" + text + "'");
  TXyz v{Number(option, parts[0]), Number(option, parts[1]), Number(option, parts[2])};
  if (v.x == 0 && v.y == 0 && v.z == 0) throw TUsageError(option + ": the vector must not be zero");
  // The length comes from plain squares, so a text that passes the zero test can still fail here.
  // For 1e-200,0,0 the square underflows to 0 and the length is 0; for 1e200,0,0 the square
  // overflows to infinity. The range test refuses both.
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length >= kMinVectorLength && length <= kMaxVectorLength))
    throw TUsageError(option + ": the length of '" + text + "' must be from 1e-150 to 1e150");
  return v;
}

// A point X,Y,Z of finite numbers, or TUsageError naming the option.
TXyz Point(const std::string &option, const std::string &text) {
  // Unlike a direction, a point may be zero and has no bound on its size beyond being finite.
  std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 3) throw TUsageError(option + ": expected X,Y,Z, not '" + text + "'");
  return TXyz{Number(option, parts[0]), Number(option, parts[1]), Number(option, parts[2])};
}

// An up direction: the name of a world axis (x, y, z) or a vector X,Y,Z.
TXyz UpDirection(const std::string &option, const std::string &text) {
  // Axis names match in any case, so 'Y' counts as y. A text without a comma cannot be a vector,
  // so it is refused here with this message rather than with Vector's 'expected X,Y,Z'.
  const std::string axis = Lower(text);
  if (axis == "x") return {1, 0, 0};
  if (axis == "y") return {0, 1, 0};
  if (axis == "z") return {0, 0, 1};
  if (text.find(',') == std::string::npos)
    throw TUsageError(option + ": expected y, z or a vector X,Y,Z, not '" + text + "'");
  return Vector(option, text);
}

// Parses the --rotate list into (axis letter, degrees) pairs in the order written, with the letter
// lowercased: 'Z:45,x:-30' gives ('z', 45) and ('x', -30). Each part needs at least three
// characters (letter, colon and one more), so 'z:' alone is refused. An empty text splits into one
// empty part and is refused too.
std::vector<std::pair<char, double>> Rotations(const std::string &text) {
  std::vector<std::pair<char, double>> turns;
  for (const std::string &part : Split(text, ',')) {
    std::string p = Lower(part);
    if (p.size() < 3 || p[1] != ':' || (p[0] != 'x' && p[0] != 'y' && p[0] != 'z'))
      throw TUsageError("--rotate: expected AXIS:DEGREES with AXIS x, y or z, not '" + part + "'");
    // The function gets no option name, so the degrees are checked against plus or minus 1e6 under
    // the name --rotate. The error quotes the part as written, before lowercasing.
    turns.emplace_back(p[0], NumberIn("--rotate", p.substr(2), -kMaxTurnDeg, kMaxTurnDeg, " degrees"));
  }
  return turns;
}

// A whole number of threads from 1 to kMaxThreads, or TUsageError.
int32_t Threads(const std::string &option, const std::string &text) {
  // The text is read as a whole number with the same '+' skip and end check as Number, so '4.0',
  // '4 ' and '0x4' are refused.
  const char *first = text.data();
  const char *last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  long long v = 0;
  const auto res = std::from_chars(first, last, v);
  // A value too large for long long makes from_chars report out of range, so it fails the ec test.
  // The range test runs on long long, so only values from 1 to kMaxThreads reach the cast.
  if (text.empty() || res.ec != std::errc() || res.ptr != last || v < 1 || v > kMaxThreads)
    throw TUsageError(option + ": expected a whole number from 1 to " + std::to_string(kMaxThreads) +
                      ", not '" + text + "'");
  return static_cast<int32_t>(v);
}

// Accepts exactly '#' and six hex digits in any case, and returns them lowercased: '#FFaa00'
// becomes '#ffaa00'. Short forms such as '#fff' and colour names are refused.
std::string Color(const std::string &option, const std::string &text) {
  bool ok = text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), [](char c) {
              return std::isxdigit(static_cast<unsigned char>(c));
            });
  if (!ok) throw TUsageError(option + ": expected a colour #rrggbb, not '" + text + "'");
  return Lower(text);
}

}  // namespace

// std::thread::hardware_concurrency may return 0 when the count is unknown. The max with 1 turns
// that into one thread, and the min caps large machines at kMaxThreads. ParseOptions uses this as
// the default, and HelpText shows the number.
int32_t DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::min<unsigned>(std::max(cores, 1u), static_cast<unsigned>(kMaxThreads)));
}

// Options may come in any order. A repeated option overwrites the earlier value, except --rotate,
// whose turns are appended: '--rotate z:45 --rotate x:30' turns twice. Checks that involve several
// options wait until all are read, so --landscape may come before --page.
TOptions ParseOptions(int argc, const char *const *argv) {
  TOptions o;
  // Set before the loop so that --threads can overwrite it.
  o.draw.threads = DefaultThreads();
  std::vector<std::string> positional;
  bool onlyPositional = false;
  std::string page;  // the value of --page, "" when not given
  // These record what was given, so the checks after the loop can tell an explicit --width or
  // --fov from the default held in TOptions.
  bool landscape = false, widthGiven = false;
  bool fovGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasInlineValue = false;
    // Only arguments starting with '--' are split, at the first '='. '--color=#ff0000' gives the
    // name '--color' and the value '#ff0000', and a value may itself contain '='. Single-dash
    // forms are not split, so '-o=x' is an unknown option, and nothing is split after '--'.
    if (!onlyPositional && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      hasInlineValue = true;
    }
    // The value of an option that takes one: inline after '=' or the next argument.
    auto next = [&]() -> std::string {
      if (hasInlineValue) return value;
      // An option that needs a value but comes last is an error; nothing past argv is read.
      if (i + 1 >= argc) throw TUsageError(arg + ": a value is missing");
      // The next argument is taken whatever it looks like, and i moves past it. So values that
      // begin with '-' work: '--view-dir -1,-1,-1' reads '-1,-1,-1' as the vector.
      return argv[++i];
    };
    // '-' alone means standard input and counts as the input file, and an empty argument is
    // positional too. Once '--' has been seen, everything is positional, even '--help'.
    if (onlyPositional || arg == "-" || arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--") {
      onlyPositional = true;
    } else if (arg == "-h" || arg == "--help") {
      // Help and version only set flags and parsing goes on, so a bad option anywhere on the line
      // still throws.
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "-o" || arg == "--output") {
      o.output = next();
    } else if (arg == "--format") {
      std::string f = Lower(next());
      // SceneFormatOfName answers kAuto for a name it does not know, and that counts as a refusal.
      // The accepted name is stored lowercased.
      if (SceneFormatOfName(f) == TSceneFormat::kAuto)
        throw TUsageError(
            "--format: expected arr, obj, stl, off or a model format that Assimp reads (ply, "
            "gltf, glb, 3mf, dae, fbx, ...), not '" +
            f + "'");
      o.format = f;
    } else if (arg == "--view") {
      try {
        // ViewPresetOfName reports an unknown name with std::invalid_argument. It is rethrown as
        // TUsageError so that every command-line error reaches the caller as that type.
        o.draw.view.preset = ViewPresetOfName(Lower(next()));
      } catch (const std::invalid_argument &e) {
        throw TUsageError(std::string("--view: ") + e.what());
      }
    } else if (arg == "--eye") {
      o.draw.view.eye = Point(arg, next());
      // The Given flags record the option even when its value equals the default, because the
      // checks after the loop test whether it was given.
      o.draw.view.eyeGiven = true;
    } else if (arg == "--target") {
      o.draw.view.target = Point(arg, next());
      o.draw.view.targetGiven = true;
    } else if (arg == "--fov") {
      o.draw.view.fovDeg = NumberIn(arg, next(), kMinFovDeg, kMaxFovDeg, " degrees");
      fovGiven = true;
    } else if (arg == "--rotate") {
      std::vector<std::pair<char, double>> turns = Rotations(next());
      o.draw.view.rotations.insert(o.draw.view.rotations.end(), turns.begin(), turns.end());
    } else if (arg == "--view-dir") {
      o.draw.view.direction = Vector(arg, next());
      o.draw.view.directionGiven = true;
    } else if (arg == "--up") {
      o.draw.view.up = UpDirection(arg, next());
      o.draw.view.upGiven = true;
    } else if (arg == "--clockwise") {
      o.draw.winding = TWinding::kClockwise;
    } else if (arg == "--counter-clockwise") {
      o.draw.winding = TWinding::kCounterClockwise;
    } else if (arg == "--perspective") {
      o.draw.view.perspective = PositiveNumber(arg, next());
    } else if (arg == "--edges") {
      o.draw.edges = OneOf(arg, next(), "all", TEdges::kAll, "feature", TEdges::kFeature);
    } else if (arg == "--crease") {
      // Checked here rather than with NumberIn, so the message does not repeat the value. Both 0
      // and 180 are allowed.
      o.draw.creaseDeg = Number(arg, next());
      if (o.draw.creaseDeg < 0 || o.draw.creaseDeg > 180)
        throw TUsageError("--crease: expected degrees from 0 to 180");
    } else if (arg == "--clean-ticks") {
      // The tick length is counted in mean edge lengths of the mesh, not in mm, hence the unit
      // text.
      o.draw.tickLength = NumberIn(arg, next(), 0, 100, " mean edge lengths");
    } else if (arg == "--no-intersections") {
      o.draw.intersections = false;
    } else if (arg == "--lines") {
      o.linesFile = next();
    } else if (arg == "--hidden") {
      o.style.showHidden = true;
    } else if (arg == "--width") {
      o.style.widthMm = NumberIn(arg, next(), kMinWidthMm, kMaxWidthMm, " mm");
      // Recorded so that --page and --width can be refused together.
      widthGiven = true;
    } else if (arg == "--page") {
      page = next();
      // An empty value, as in '--page=', is refused at once. Otherwise the empty string below
      // stands for no page.
      if (page.empty()) throw TUsageError("--page: a page name or size is missing");
    } else if (arg == "--landscape") {
      landscape = true;
    } else if (arg == "--layers") {
      o.style.layers = OneOf(arg, next(), "visibility", TLayers::kVisibility, "kind", TLayers::kKind);
    } else if (arg == "--margin") {
      // Zero is allowed. Whether the margin fits a fixed page can only be checked after the loop,
      // once the page is known.
      o.style.marginMm = Number(arg, next());
      if (o.style.marginMm < 0) throw TUsageError("--margin: must not be negative");
      if (o.style.marginMm > kMaxMarginMm) throw TUsageError("--margin: must not exceed 10000 mm");
    } else if (arg == "--stroke") {
      o.style.visibleStrokeMm = NumberIn(arg, next(), kMinStrokeMm, kMaxStrokeMm, " mm");
    } else if (arg == "--hidden-stroke") {
      o.style.hiddenStrokeMm = NumberIn(arg, next(), kMinStrokeMm, kMaxStrokeMm, " mm");
    } else if (arg == "--color") {
      o.style.visibleColor = Color(arg, next());
    } else if (arg == "--hidden-color") {
      o.style.hiddenColor = Color(arg, next());
    } else if (arg == "--solid-hidden") {
      o.style.dashHidden = false;
    } else if (arg == "--order") {
      o.plotter.order = OneOf(arg, next(), "plotter", TStrokeOrder::kPlotter, "none", TStrokeOrder::kNone);
    } else if (arg == "--min-length") {
      // 0 keeps every stroke. The upper bound reuses the page-width limit.
      o.plotter.minLengthMm = NumberIn(arg, next(), 0, kMaxWidthMm, " mm");
    } else if (arg == "--dashes") {
      o.plotter.dashes = OneOf(arg, next(), "style", TDashes::kStyle, "geometry", TDashes::kGeometry);
    } else if (arg == "--dpi") {
      o.style.dpi = NumberIn(arg, next(), kMinDpi, kMaxDpi, "");
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--masks") {
      o.masksFile = next();
    } else if (arg == "--no-progress") {
      o.progress = false;
    } else if (arg == "--threads") {
      o.draw.threads = Threads(arg, next());
    } else {
      // Reached by any argument starting with '-' that matches no branch, including a short option
      // joined to its value, such as '-ofile'.
      throw TUsageError("unknown option '" + arg + "' (see --help)");
    }
    // Runs after the branch has used the value, so a flag written with '=', such as
    // '--hidden=yes', is refused here. A new option that takes a value must be added to this list,
    // or its '=' form will be refused.
    if (hasInlineValue &&
        !(arg == "-o" || arg == "--output" || arg == "--format" || arg == "--rotate" || arg == "--view-dir" ||
          arg == "--up" || arg == "--perspective" || arg == "--edges" || arg == "--crease" ||
          arg == "--width" || arg == "--margin" || arg == "--stroke" || arg == "--hidden-stroke" ||
          arg == "--color" || arg == "--hidden-color" || arg == "--dpi" || arg == "--masks" ||
          arg == "--lines" || arg == "--threads" || arg == "--order" || arg == "--min-length" ||
          arg == "--dashes" || arg == "--clean-ticks" || arg == "--page" || arg == "--layers" ||
          arg == "--view" || arg == "--eye" || arg == "--target" || arg == "--fov"))
      throw TUsageError(arg + " takes no value");
  }
  // Returns before the input and consistency checks, so 'vislin-draw --help' works without an
  // input file. input and format are then left empty.
  if (o.help || o.version) return o;
  if (positional.empty()) throw TUsageError("no input file (see --help)");
  // Only the second file is named, however many there are.
  if (positional.size() > 1) throw TUsageError("more than one input file: '" + positional[1] + "'");
  o.input = positional[0];
  TViewRequest &view = o.draw.view;
  // One kind of view at most; the options that go with one only with it.
  std::vector<std::string> kinds;
  // Views are collected in a fixed order (--view, --rotate, --view-dir, --eye). The error names
  // the first two present, whatever their order on the line.
  if (view.preset != TViewPreset::kAuto) kinds.push_back("--view");
  if (!view.rotations.empty()) kinds.push_back("--rotate");
  if (view.directionGiven) kinds.push_back("--view-dir");
  if (view.eyeGiven) kinds.push_back("--eye");
  if (kinds.size() > 1) throw TUsageError(kinds[0] + " and " + kinds[1] + " exclude each other");
  if (view.upGiven && view.preset == TViewPreset::kStart)
    throw TUsageError("--up has no meaning with --view start (it turns the view about fixed axes)");
  if (view.upGiven && !view.rotations.empty()) throw TUsageError("--up has no meaning with --rotate");
  if (view.targetGiven && !view.eyeGiven) throw TUsageError("--target needs --eye");
  if (fovGiven && !view.eyeGiven) throw TUsageError("--fov needs --eye");
  // A given --perspective is always above zero, because PositiveNumber refuses the rest. So a
  // value above zero here means the option was given.
  if (view.eyeGiven && view.perspective > 0)
    throw TUsageError("--perspective and --eye exclude each other (the eye gives the distance)");
  if (o.plotter.dashes == TDashes::kGeometry && !o.style.dashHidden)
    throw TUsageError("--dashes geometry and --solid-hidden exclude each other");
  if (landscape && page.empty()) throw TUsageError("--landscape needs --page");
  if (!page.empty()) {
    if (widthGiven) throw TUsageError("--page and --width exclude each other: the page sets the width");
    try {
      o.style.page = PageSizeOf(page, landscape);
    } catch (const std::invalid_argument &e) {
      throw TUsageError("--page: " + std::string(e.what()));
    }
    const TPageSize &size = o.style.page;
    // The margin is taken twice from the shorter side, so orientation does not change the outcome.
    // On a 300x200 page, a margin of 100 leaves 200 - 2*100 = 0 and is refused, while 99.9 passes.
    if (2 * o.style.marginMm >= std::min(size.widthMm, size.heightMm)) {
      // 160 bytes hold the fixed text and three %g numbers; snprintf cuts off anything longer.
      char text[160];
      std::snprintf(text, sizeof text,
                    "--margin: %g mm on each side leaves no room on the page of %g x %g mm", o.style.marginMm,
                    size.widthMm, size.heightMm);
      throw TUsageError(text);
    }
  }
  // --stats or --masks alone is enough, so a run may compute without drawing anything.
  if (o.output.empty() && o.masksFile.empty() && !o.stats)
    throw TUsageError(
        "nothing to do: give -o FILE (.svg, .png, .pdf, .dxf, .hpgl, .plt, or - for SVG on standard "
        "output), --masks or --stats");
  if (o.format.empty()) {
    // Standard input has no name to take an extension from.
    if (o.input == "-") throw TUsageError("reading standard input needs --format (arr, obj, stl, ply, ...)");
    if (SceneFormatOfPath(o.input) == TSceneFormat::kAuto)
      throw TUsageError("cannot tell the format of '" + o.input +
                        "' by its extension: use --format arr, obj, stl or a format that Assimp reads");
    // The format is the lowercased text after the last '.', so 'Part.STL' gives 'stl'. This line
    // is reached only when SceneFormatOfPath recognised the name.
    o.format = Lower(o.input.substr(o.input.find_last_of('.') + 1));
  }
  // Copied after the loop, so --hidden anywhere on the line sets both what is computed and what is
  // drawn.
  o.draw.hidden = o.style.showHidden;
  return o;
}

// The text is joined from raw string pieces. The Assimp note appears only in builds without
// Assimp, and the thread default shows DefaultThreads() for the machine it runs on, so the text is
// built on each call.
std::string HelpText() {
  return R"(Usage: vislin-draw INPUT [options]

Turns a 3D scene into a hidden-line drawing: the edges of its faces, with the stretches hidden
behind other faces removed (or drawn dashed with --hidden).

Input (by extension, or --format for standard input given as -):
  .arr   contour text format: blocks "{x/y/z ... }", a line "HOLE" before a block makes it a hole
  .obj   Wavefront OBJ: v and f lines (polygon faces, negative indices, v/vt/vn forms);
         faces that are not planar (beyond the rounding of the file's numbers) are split
         into triangles; other statements are ignored
  .stl   STL, binary or ASCII
  .ply .off .gltf .glb .3mf .dae .3ds .fbx and every other format that Assimp reads: all meshes,
         placed by their nodes' transforms; faces that are not planar (beyond the rounding of
         single precision floats) are split into triangles)" +
         std::string(HaveAssimp() ? "" : R"(
         (this vislin-draw was built without Assimp: these formats are refused))") +
         R"(
  --format NAME             read INPUT in this format: arr, obj, stl or the extension of a format
                            that Assimp reads (ply, gltf, ...); needed for standard input

Output:
  -o, --output FILE         .svg, .png, .pdf, .dxf (AutoCAD R12, mm, y up) or .hpgl/.plt (HPGL,
                            40 plotter units per mm, y up), by extension; - writes SVG to standard
                            output. The file is written completely or not at all.
  --hidden                  also draw hidden lines (dashed and lighter, in their own layer)
  --layers visibility|kind  how lines are split into SVG layers, DXF layers and HPGL pens (default
                            visibility): "visible" and "hidden" (DXF VISIBLE and HIDDEN, HPGL pens
                            1 and 2); or kind: one per kind of line and visibility, such as SVG
                            "visible silhouette", DXF HIDDEN_CREASE; HPGL pens visible/hidden:
                            edge 1/2, boundary 3/4, silhouette 5/6, crease 7/8, intersection 9/10,
                            line 11/12 (the lines of --lines)
  --page NAME|WxH           a fixed page: A4, A3, A2 or letter (portrait), or WxH in mm, each side
                            1 to 10000 (such as 300x200); the drawing is fitted inside the margins
                            and centred (default: none, the page is --width wide)
  --landscape               with --page: turn the page so that its longer side runs across
  --width MM                page width in millimetres, 1 to 10000 (default 180); the height follows
                            the drawing (not with --page)
  --margin MM               free border around the drawing, 0 to 10000 (default 5)
  --stroke MM               width of visible lines, 0.001 to 100 (default 0.35)
  --hidden-stroke MM        width of hidden lines, 0.001 to 100 (default 0.18)
  --color #RRGGBB           colour of visible lines (default #000000)
  --hidden-color #RRGGBB    colour of hidden lines (default #999999)
  --solid-hidden            draw hidden lines solid instead of dashed
  --dashes style|geometry   how hidden lines are dashed: style (the default) by the line style
                            (SVG stroke-dasharray), geometry as real dash strokes, 1.2 mm drawn
                            and 0.8 mm left out on the page, which every plotter draws dashed
  --order plotter|none      order of the strokes in each layer: plotter (the default) for short
                            pen-up travel (nearest stroke next, from the page's top left corner,
                            strokes drawn either way, then improved), none as they were found
  --min-length MM           leave out strokes shorter than MM on the page, 0 to 10000 (default 0:
                            keep all)
  --dpi N                   resolution of PNG output, 1 to 100000 (default 150); at most 32767
                            pixels a side
  --masks FILE              write each polygon's visibility mask as text, one line per polygon:
                            "index m0 t1 t2 ...": m0 is +1 (visible at the start) or -1, each t a
                            position (edge index + fraction along the projected edge; in a
                            perspective view this is not the fraction of the 3D edge) where
                            visibility flips; then the
                            lines as comments: "# line index user m0 t1 ..." for --lines, "# line
                            index intersection F G m0 t1 ..." for the line where polygons F and G
                            pass through each other
  --stats                   print polygons read and accepted, faces facing the viewer, threads,
                            times, the visible and hidden line length (the hidden one with
                            --hidden) and the visible length of intersection lines (on standard
                            error, lengths in the input's units), and per layer on the page the
                            strokes, the drawn length and the pen-up travel (in mm)

View (default by the input's format: --view iso with the format's up axis up the page: z up for
.stl, .3mf, .ply and .off (CAD, 3D printing, scanning), y up for .obj, .gltf, .glb, .dae, .fbx and
every other format; .arr files keep --view start, as the demonstration programs show them)
  --view NAME               a standard view (default: by the format, above): iso, front, back,
                            left, right, top, bottom or start. With z up, front looks along +y
                            at the x-z plane, x to the right; with y up, along -z at the x-y
                            plane, x to the right. back is seen from behind, right from +x, left
                            from -x, top from above (the back at the top of the page), bottom
                            from below (the front at the top), iso from the front-right-top
                            corner: from (1,-1,1) with z up, (1,1,1) with y up. start: three 45
                            degree turns about z, x and y, whatever is up
  --up y|z|X,Y,Z            with --view: the world direction that is up (default: the format's up
                            axis, z for .arr; for another vector the y-up views are turned along
                            the shortest arc from y to it); with --view-dir or --eye: the
                            direction shown upwards (default for --view-dir: the z axis, or the y
                            axis when looking along z; for --eye: the format's up axis, z for
                            .arr). x, y and z name the axes; a vector needs a length from 1e-150
                            to 1e150
  --rotate AXIS:DEG[,...]   turn the view about world axes x, y, z, in the order given, each turn
                            at most 1e6 degrees either way
                            (--rotate z:45,x:45,y:45 is --view start)
  --view-dir X,Y,Z          look in this direction, --up shown upwards; the vector needs a length
                            from 1e-150 to 1e150
  --perspective DIST        central projection with the eye DIST units (of the input) from the
                            scene's centre, along the viewing axis of the view; default: parallel
                            projection
  --eye X,Y,Z               a camera: central projection from this point (in the input's units)
                            towards --target, --up shown upwards; the eye must lie outside the
                            scene's bounding box, with all of the scene in front of it; default:
                            no camera
  --target X,Y,Z            with --eye: the point looked at, in the middle of the field of view
                            (default: the centre of the scene's bounding box)
  --fov DEG                 with --eye: the camera's field of view, a square DEG degrees across,
                            1 to 179 (default 40). Lines outside it are cut off; the page is
                            fitted to what is drawn, so a field wider than the scene changes
                            nothing
  --clockwise               faces whose outline runs clockwise on the page face the viewer
  --counter-clockwise       counter-clockwise faces face the viewer (the default for every format:
                            OBJ, STL and the formats of Assimp have their faces run
                            counter-clockwise seen from outside)

Edges:
  --edges all               draw every polygon outline (default for .arr)
  --edges feature           draw what a draughtsman would: boundary edges, silhouettes and creases
                            (default for .obj, .stl and the formats of Assimp); every face still
                            hides what lies behind it
  --crease DEG              with --edges feature: smallest angle between neighbouring faces that
                            makes their common edge a crease (default 30)
  --clean-ticks K           with --edges feature: leave out silhouette ticks, stubs shorter than
                            K times the mean edge length of the mesh on the drawing with a free
                            end, where a mesh silhouette zig-zags, and bridge gaps of up to K/4
                            edge lengths between free ends of strokes that go on into each
                            other; also leave out doubled strands (within K/8 edge lengths of a
                            longer line running the same way) and isolated specks (shorter than
                            K edge lengths, both ends free); 0 to 100 (default 2; 0 keeps every
                            tick, gap, strand and speck). An end is free only where a line ends
                            on the mesh: not where a face in front or the field of view cuts it
                            off, nor on another line, so parts with long edges keep their lines.
                            Strokes are always joined where one ends inside another and across
                            kinds where they go on smoothly
  Where faces pass through each other (a beam through a wall, overlapping boxes), visibility
  changes where an edge passes through a face, and the line where the two faces meet is drawn
  (in both edge modes).
  --no-intersections        do not draw the lines where faces pass through each other
  --lines FILE              also draw the 3D polylines of FILE (in the input's units), hidden where
                            the scene covers them: one point "x y z" per line, an empty line ends
                            a polyline, '#' starts a comment

Other:
  --threads N               threads of the computation, 1 to 256 (default: one per processor core,
                            )" +
         std::to_string(DefaultThreads()) + R"( here)
  --no-progress             no progress bar (it is shown on a terminal for long computations)
  -h, --help                this text
  --version                 the program's version

Ctrl-C stops a computation; nothing is written then. When one output cannot be written, none is.
An output that is the same file as another output or as an input is refused (status 2).
A scene with no face to draw is reported on standard error: a file without faces (an empty
file) still gives its empty page and status 0; a file whose faces are all unusable (degenerate:
no area) is bad input, status 1, and nothing is written.
Exit status: 0 done, 1 bad input or failed output, 2 bad command line, 130 interrupted.

Examples:
  vislin-draw examples/demo.arr -o demo.svg
  vislin-draw part.stl --hidden --width 250 -o part.pdf
  vislin-draw part.stl --hidden --page A4 --landscape --layers kind -o part.dxf
  vislin-draw torus.obj --rotate x:-60,z:30 --perspective 12 -o torus.png --dpi 300
  vislin-draw scene.obj --view-dir -1,-1,-1 --up 0,0,1 --crease 45 -o - > scene.svg
  vislin-draw scan.ply --view front --up y -o front.svg
  vislin-draw room.gltf --eye 4,1.6,6 --target 0,1,0 --fov 60 -o room.svg
  cat model.stl | vislin-draw - --format stl --stats --masks masks.txt
)";
}

}  // namespace vislin
