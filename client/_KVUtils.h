// Utilities shared by the programs: the projection base ViewBase with the two geometric callbacks
// every program installs in its math buffer (ViewProjection, ViewDistance), the rotations that turn
// the view, a few vector and matrix helpers, and the contour text format (ParseContour,
// ContourLines, LoadContourFile).
//
// The client sees the library only through vislin.h, so the vector and matrix helpers here are its
// own; they follow the library's conventions (row vectors times matrix, translation in row 3).
//
// Contour text format, in short: a line "{" starts a block (text before the first "{" is ignored),
// point lines hold up to three numbers "x/y/z" (spaces after a "/" and at the start of the line are
// skipped), a line containing "}" ends the block (its text before the "}" still counts as a point
// line). A line that is exactly "HOLE" in any case marks the next completed block as a hole of the
// contour before it. Numbers always use '.' as decimal separator, whatever the locale: optional
// spaces, optional sign, digits with an optional fraction ("1.", ".5" and "1.5" are all accepted),
// optional exponent, and nothing after it in its field. A missing or empty field gives 0; a
// malformed field ("1.5x", "1,5", a blank before the next "/") gives 0 for that coordinate unless
// strict checking is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ImportVislin.h"
#include "vislin.h"

namespace vislin::client {

// ---- Vectors and matrices ------------------------------------------------------------------------

// The programs' growable array of points, in order; what the parser fills and the wrappers pass on.
using TxyzArray = std::vector<TXyz>;

// A 4x4 matrix in the row-vector convention: p' = (x, y, z, 1) * M, translation in row 3. Element
// (r, c) is at 4r + c, so the 16 values are also OpenGL's column-major form of the same transform.
struct TXyzMatrix {
  double m[16];
  double &operator()(int r, int c) { return m[4 * r + c]; }
  double operator()(int r, int c) const { return m[4 * r + c]; }
};

TXyz MakeXyz(double x, double y, double z);
TXyz XyzAdd(const TXyz &a, const TXyz &b);
TXyz XyzSub(const TXyz &a, const TXyz &b);
TXyz XyzScale(const TXyz &a, double s);
double XyzDot(const TXyz &a, const TXyz &b);
// Euclidean length.
double XyzLength(const TXyz &a);

TXyzMatrix IdentityMatrix();
// (p * M).xyz divided by element (3, 3) alone, not by the homogeneous weight of p.
TXyz TransformPoint(const TXyzMatrix &M, const TXyz &p);

// ---- The view -------------------------------------------------------------------------------------

// The projection base of the program: origin, and the axes spanning the drawing plane (XAxis right,
// YAxis up) with ZAxis towards the viewer. The identity base at start. The callbacks below read it
// when the library calls them; change it only between library calls.
extern TXyzBase ViewBase;

// The identity base: origin (0, 0, 0), axes (1, 0, 0), (0, 1, 0), (0, 0, 1).
TXyzBase IdentityBase();
// ViewBase := IdentityBase().
void ResetViewBase();

// Projection callback: d := world - ViewBase.Origin; proj := (d . XAxis, d . YAxis). Ignores the
// handle.
void ViewProjection(int32_t handle, const TXyz *world, TXY *proj);

// Distance callback: x := the point of the face's plane on the viewing line through pkt (along
// ViewBase.ZAxis); e := ViewBase.Origin + 1000 * ZAxis; returns |x - e| - |pkt - e|: positive when
// pkt lies in front of the plane as seen from e, negative behind it. When the viewing line runs
// parallel to the plane (the face is seen edge-on) it returns 0. Ignores the handle.
double ViewDistance(int32_t handle, const TXyz *pkt, const TXyz *planePkt, const TXyz *planeNormal);

// Where the line p + t * d meets the plane through q with normal n: x := p + t * d with
// t = ((q - p) . n) / (d . n). Returns false and leaves x unchanged when |d . n| < 1e-7. The
// direction need not be a unit vector.
bool ViewLinePlane(const TXyz &p, const TXyz &d, const TXyz &q, const TXyz &n, TXyz &x);

// Rotation by angle (radians) about a world axis: 0 the z axis, 1 the x axis, 2 the y axis; any
// other value gives the identity. Turns (1, 0, 0) with axis 0 by a quarter turn into (0, -1, 0).
TXyzMatrix AxisRotationMatrix(int axis, double angle);

// A base whose Origin and three axes are each TransformPoint(M, vector) of b's. The axes are
// transformed as points, so pass pure rotations to keep them unit directions.
TXyzBase TransformBase(const TXyzMatrix &M, const TXyzBase &b);

// ---- Messages ------------------------------------------------------------------------------------

// Receiver of the messages the client shows the user (a message box in a GUI program).
using TMessageHook = void (*)(const std::string &text);

// Installs hook and returns the one it replaces; nullptr restores the default, which writes the text
// and a line end to stderr.
TMessageHook SetMessageHook(TMessageHook hook);
// Hands text to the installed hook.
void ShowMessage(const std::string &text);

// ---- Contour text ---------------------------------------------------------------------------------

// A fault in contour text. what() is "String format Error" unless strict checking was asked for,
// then it says what is wrong. line() is 1-based: within the text given to ParseContour, within the
// line list given to ContourLines; 0 when unknown.
class EContourFormatError : public EVislinError {
 public:
  EContourFormatError(const std::string &message, int32_t line) : EVislinError(message), line_(line) {}
  int32_t line() const { return line_; }

 private:
  int32_t line_;
};

// Parses one block: its lines, each followed by CR LF. points := the point lines after the first "{"
// up to the "}", in order; a "}" inside a line ends that line's text. Throws EContourFormatError
// "String format Error" when the text holds no "{", or no "}" after it (the points read are then
// left in points). Text after the last CR LF is not read for points.
void ParseContour(const std::string &text, TxyzArray &points);

// As above; with strict set, the text must also be sound, or EContourFormatError names the fault
// and its line: a malformed number (an empty or missing field still gives 0), a point line with
// more than 3 fields, a block without "{" or without "}".
void ParseContour(const std::string &text, TxyzArray &points, bool strict);

// One completed block of ContourLines.
struct TContourBlock {
  TxyzArray points;
  bool hole = false;      // a "HOLE" line came before the block's end
  int32_t number = 0;     // 1-based number of the block in the text
  int32_t firstLine = 0;  // 1-based line holding the block's "{" (its first line when there is none)
  int32_t lastLine = 0;   // 1-based line holding the "}" that completes the block
};

using TContourBlockFunc = std::function<void(const TContourBlock &block)>;

// Groups lines (without their line ends) into blocks and hands each completed block, parsed by
// ParseContour, to onBlock in order:
// - a line equal to "HOLE" in upper case sets the hole flag and joins no block;
// - any other line joins the block; a line containing "}" completes it; the flag is then cleared.
// Lines after the last "}" that never complete a block are dropped, and so is a "HOLE" line with no
// block after it. A parse error of a block is rethrown with the line number in the list.
// With strict set, blocks are parsed strictly, and lines after the last "}" that never complete a
// block are an EContourFormatError "unterminated block" at the first of them that is not blank
// (only spaces and tabs); a trailing "HOLE" line and blank lines stay ignored. Exceptions thrown by
// onBlock pass through.
// Line numbers (firstLine, lastLine, the line of an error) are 1-based numbers of entries of lines,
// so they always name an entry of the list. An entry that itself holds line ends (LF, CR LF or a
// lone CR, as a stored string 'a'#13#10'b' does) is taken as the lines it holds, each following the
// rules above as a line of its own, and every one of them carries the number of that entry; a line
// end at the end of an entry starts no further line.
void ContourLines(const std::vector<std::string> &lines, const TContourBlockFunc &onBlock,
                  bool strict = false);

// ContourLines one line at a time, for text that is read piece by piece: Line takes each line
// (without its line end, holding none) with the number it carries, Finish the end of the lines.
// Blocks, errors and their lines are exactly those of ContourLines over the same lines; an error
// in a point line is thrown once its block is complete, as ContourLines parses whole blocks.
// The points of a block handed to onBlock are the reader's own, valid during the call.
class TContourReader {
 public:
  TContourReader(TContourBlockFunc onBlock, bool strict);
  void Line(std::string_view line, int32_t number);
  void Finish();

 private:
  [[noreturn]] void Fail(const char *message, int32_t line) const;
  void AddPoint(std::string_view text, int32_t line);
  void Complete(int32_t line);

  TContourBlockFunc onBlock_;
  bool strict_;
  TContourBlock block_;
  bool hole_ = false;        // a "HOLE" line came since the last block
  bool open_ = false;        // the block's "{" was seen
  int32_t openLine_ = 0;     // the line holding it
  int32_t pendingLine_ = 0;  // first line since the last block that is not blank; 0 for none
  int32_t number_ = 0;       // blocks completed
  std::string error_;        // the first fault among the block's point lines
  int32_t errorLine_ = 0;    // its line; 0 for none
};

// Splits text at LF, CR LF or a lone CR into lines without their line ends. A leading UTF-8 byte
// order mark is dropped. A line end at the very end of the text starts no further line; an empty
// text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view text);

// SDAddContour (ODAddContour when isOpenGL) inside a guard: an error is shown through ShowMessage
// with its own text and the contour is skipped (returns -1). Other results as the wrapper's.
int32_t AddContourGuarded(int32_t handle, const TxyzArray &points, bool isOpenGL = false);

// Replaces the contents of the buffer handle, an OpenGL buffer when isOpenGL is true, else a math
// buffer, by the contours of the file:
// 1. KVODClear / KVSDClear, then open a change bracket (KVODSetChanging / KVSDSetChanging true);
// 2. read the file's lines (LF, CR LF or CR ends);
// 3. apply ContourLines: contours go through AddContourGuarded (an error is shown and that contour
//    skipped), holes through ODAddHole / SDAddHole (an error ends the loading);
// 4. close the bracket, which recomputes once.
// The bracket is closed on every way out: when the file cannot be read, a block fails to parse or a
// hole cannot be added, the error propagates after the bracket was closed, and the contours added
// before it stay. Throws EVislinError when the buffer cannot be cleared (nothing changes then).
void LoadContourFile(int32_t handle, const std::string &fileName, bool isOpenGL);

}  // namespace vislin::client
