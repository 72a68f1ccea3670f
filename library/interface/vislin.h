/*
 * vislin: hidden-line removal for 3D line drawings.
 *
 * This header is the whole public interface of libvislin.so. It is valid C (C99) and C++.
 *
 * The math engine (KVSD... functions) keeps planar 3D polygons in a buffer addressed by an opaque
 * handle. The caller installs callbacks that project points, measure depths and receive the
 * drawing; the library works out which stretches of every polygon outline are hidden behind other
 * front-facing faces and reports visible (and on request hidden) stretches as pen moves and strokes,
 * or hands out each polygon's points and visibility mask.
 *
 * Conventions
 * - Handles are 32-bit signed integers, never 0. An unknown or freed handle makes a call do
 *   nothing; functions that return an integer then return -1. KVLastError() tells why.
 * - Word booleans (TWordBool) are 16 bits: 0 is false, any other value true; the library writes
 *   true as -1.
 * - Polygons are passed as a point count followed by the address of that many TXyz; the library
 *   copies them during the call and keeps nothing the caller owns.
 * - Every callback runs synchronously on the thread of the exported call, before it returns.
 * - No error code is returned for degenerate geometry: such a polygon is silently rejected, and
 *   KVSDGetRejectReason tells why afterwards.
 * - Results do not depend on the units of the scene or on where it lies: the engine judges
 *   touching configurations and depths against the extent of the scene itself.
 * - A buffer must be used from one thread at a time; different buffers are independent.
 */
#ifndef VISLIN_H
#define VISLIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VISLIN_API __declspec(dllimport)
#elif defined(__GNUC__)
#define VISLIN_API __attribute__((visibility("default")))
#else
#define VISLIN_API
#endif

/* A 3D point or vector: three doubles, 24 bytes. */
typedef struct TXyz {
  double x, y, z;
} TXyz;

/* A point of the drawing plane (projected coordinates): two doubles, 16 bytes. */
typedef struct TXY {
  double x, y;
} TXY;

/* A frame: origin and three axes, 96 bytes. As a projection base the x and y axes span the
 * drawing plane and the z axis points towards the viewer. */
typedef struct TXyzBase {
  TXyz Origin, XAxis, YAxis, ZAxis;
} TXyzBase;

/* 16-bit flag: 0 false, any other value true (written as -1). */
typedef int16_t TWordBool;

/* ---- Callbacks. Each receives the buffer's handle first. ---------------------------------- */

/* Signed distance of Pkt from the plane through Planepkt with unit normal PlaneNormal, measured
 * along the line of sight: positive when Pkt lies in front of the plane (nearer to the viewer),
 * negative behind it, about 0 on it. */
typedef double (*TKVSDDistanceFunc)(int32_t Handle, const TXyz *Pkt, const TXyz *Planepkt,
                                    const TXyz *PlaneNormal);
/* Projects the 3D point WorldXYZ onto the drawing plane, writing *ProjXY. */
typedef void (*TKVSDProjectionProc)(int32_t Handle, const TXyz *WorldXYZ, TXY *ProjXY);
/* Writes to *R the 3D point that projects to the fraction T of the projected edge from A to B.
 * Without this callback the library takes R = A + (B - A) * T (right for parallel projections). */
typedef void (*TKVSDInterpolateProc)(int32_t Handle, const TXyz *A, const TXyz *B, double T, TXyz *R);
/* A stroke from the pen position to *P; Down is 1 for a visible stroke, 0 for a hidden one. */
typedef void (*TKVSDLineToProc)(int32_t Handle, uint8_t Down, const TXY *P);
/* Moves the pen to *P without drawing. */
typedef void (*TKVSDMoveToProc)(int32_t Handle, const TXY *P);
/* Asked after every tested polygon pair of a computation; set *Stop non-zero to stop it. */
typedef void (*TKVSDBreakProc)(int32_t Handle, TWordBool *Stop);
/* Start or end of a computation (the end is also reported after a stop). */
typedef void (*TKVSDNotifyProc)(int32_t Handle);

/* Settings of a math buffer, exchanged as a whole with _KVSDGetData / _KVSDSetData. On a 32-bit
 * target this is a 48-byte record; on a 64-bit target the code fields and user values are
 * pointer-sized. Ask _KVSDGetData(h, NULL) for the size. Code fields are NULL for "none". */
typedef struct TKVSDData {
  TKVSDDistanceFunc Distance;
  TKVSDProjectionProc Projection;
  TKVSDInterpolateProc Interpolate;
  TKVSDLineToProc LineTo;
  TKVSDMoveToProc MoveTo;
  TKVSDBreakProc CheckBreak;
  TKVSDNotifyProc StartCompute;
  TKVSDNotifyProc EndCompute;
  TWordBool ClockWise;       /* true: polygons projected clockwise face the viewer. Default true */
  TWordBool ShowHiddenLines; /* true: KVSDDraw also strokes hidden stretches. Default false */
  intptr_t UserData1;        /* stored for the caller, never interpreted (may hold a pointer) */
  intptr_t UserData2;        /* stored for the caller, never interpreted */
  int32_t FaceCount;         /* number of polygons (contours and holes); read only */
} TKVSDData;

/* ---- Math buffer --------------------------------------------------------------------------- */

/* Creates an empty buffer: no polygons, ClockWise true, ShowHiddenLines false, no callbacks.
 * Returns its handle (never 0), or 0 when memory is exhausted. Free it with KVSDFree. */
VISLIN_API int32_t KVSDCreate(void);

/* Destroys the buffer and all its polygons. Handle 0 is accepted and does nothing. */
VISLIN_API void KVSDFree(int32_t Handle);

/* Removes all polygons. Settings, callbacks and the batch counter stay; nothing is recomputed
 * and no callback is called. */
VISLIN_API void KVSDClear(int32_t Handle);

/* Adds a face contour of Count points at Points (copied; closed by repeating the first point when
 * the last differs). A polygon with fewer than 3 points, without area, or with a non-finite
 * coordinate is rejected and changes nothing (KVSDGetRejectReason tells which). Outside a batch an accepted
 * polygon recomputes the whole buffer. Returns the number of polygons minus 1 (the new index when accepted;
 * -1 for an empty buffer), or -1 on an invalid handle. */
VISLIN_API int32_t KVSDAddContour(int32_t Handle, int32_t Count, const TXyz *Points);

/* Adds a hole of the most recently added contour, as KVSDAddContour. A hole added while the
 * buffer holds no contour is rejected. */
VISLIN_API int32_t KVSDAddHole(int32_t Handle, int32_t Count, const TXyz *Points);

/* Adds a mesh in one call: FaceCount faces over the VertexCount points at Vertices, which the faces
 * share. Face f has |FaceSizes[f]| corners, the next that many entries of Corners (vertex indexes,
 * 0 .. VertexCount - 1), in the order KVSDAddContour would take their points; a negative size makes
 * the face a hole of the contour before it, as KVSDAddHole (one array says both size and kind, in
 * the contour-then-holes order the polygons keep). FaceSizes NULL: every face is a triangle.
 * Each face is judged, stored and numbered exactly as its own KVSDAddContour or KVSDAddHole call
 * with its corners' points would be (GetArray3d gives those points), except that a hole whose
 * contour in the mesh was rejected is rejected too (KV_REJECT_NO_CONTOUR). Points that faces share
 * are stored once and projected once per computation (the Projection callback is called once for
 * each point a stored face uses, not once per corner). Polygons, when not NULL, receives FaceCount
 * entries: each face's polygon index, or minus its KV_REJECT_... code when it was rejected.
 * KVSDGetRejectReason then tells the reason of the last rejected face (KV_REJECT_NONE when every
 * face was stored). The call is one batch: outside a batch it recomputes once.
 * Returns the number of faces stored; or -1, storing nothing, on an invalid handle, a negative
 * count, a NULL array that is needed, or a corner index out of range (KVLastError tells which). */
VISLIN_API int32_t KVSDAddMesh(int32_t Handle, int32_t VertexCount, const TXyz *Vertices, int32_t FaceCount,
                               const int32_t *FaceSizes, const int32_t *Corners, int32_t *Polygons);

/* Opens (Changing true) or closes (false) a batch of changes. The batch counter goes up or down
 * by one; whenever it reaches 0 the visibility of all polygons is recomputed. */
VISLIN_API void KVSDSetChanging(int32_t Handle, TWordBool Changing);

/* Recomputes the visibility of all polygons now, whatever the batch counter. Calls StartCompute,
 * Projection for every point, Distance/Interpolate as needed, CheckBreak, EndCompute. A call from
 * inside one of this buffer's callbacks during a computation returns at once. */
VISLIN_API void KVSDChanged(int32_t Handle);

/* Draws the result of the last computation through MoveTo and LineTo, in projected coordinates:
 * with ShowHiddenLines a pass over the hidden stretches (Down 0) first, then the visible ones
 * (Down 1). Reserved is ignored. Draws nothing while a computation runs. */
VISLIN_API void KVSDDraw(int32_t Handle, intptr_t Reserved);

/* Data NULL: returns sizeof(TKVSDData). Otherwise fills *Data with the buffer's settings and
 * FaceCount and returns 0. Returns -1 (and writes nothing) on an invalid handle. */
VISLIN_API int32_t _KVSDGetData(int32_t Handle, TKVSDData *Data);

/* Takes every field of *Data except FaceCount into the buffer (non-zero flags are true). Data
 * NULL does nothing. Recomputes nothing: call KVSDChanged after changing ClockWise or the
 * projection. From inside a computation (one of its callbacks) it changes nothing and KVLastError
 * says "Buffer is busy", as for adding and clearing. */
VISLIN_API void _KVSDSetData(int32_t Handle, const TKVSDData *Data);

/* Polygon Index (0 .. FaceCount-1, in the order accepted; contours and holes share one numbering).
 * Buffer NULL: returns the number of its stored 3D points (closed: first point repeated last).
 * Otherwise copies that many TXyz to Buffer (which must be large enough) and returns 0. An Index
 * out of range or an invalid handle returns -1 and copies nothing. */
VISLIN_API int32_t KVSDGetArray3d(int32_t Handle, int32_t Index, TXyz *Buffer);

/* As KVSDGetArray3d for the projected points of the last computation (index for index with the 3D
 * points; count 0 before the polygon's first computation). */
VISLIN_API int32_t KVSDGetArray2d(int32_t Handle, int32_t Index, TXY *Buffer);

/* As KVSDGetArray3d for the visibility mask of the last computation: entry 0 is +1.0 (visible at
 * position 0) or -1.0 (hidden there); entries 1.. are increasing positions (edge index k plus
 * fraction along the projected edge from point k to k+1, as KVSDGetArray2d gives its points) at
 * which visibility flips. In a perspective view this is not the fraction of the 3D edge: the 3D
 * point of a position is the one the interpolation callback (or the built-in view) gives for that
 * fraction of the projected edge. */
VISLIN_API int32_t KVSDGetMask(int32_t Handle, int32_t Index, double *Buffer);

/* Why the most recent KVSDAddContour or KVSDAddHole on a buffer stored nothing. Polygons are
 * judged in their own proportions, so a shape is accepted or rejected alike in any units and at
 * any position. */
enum {
  KV_REJECT_NONE = 0,               /* the polygon was accepted (or nothing has been added yet) */
  KV_REJECT_TOO_FEW_POINTS = 1,     /* fewer than 3 points (or Points NULL) */
  KV_REJECT_NOT_FINITE = 2,         /* a coordinate is infinite or not a number */
  KV_REJECT_NO_AREA = 3,            /* the points lie on one line or at one place: twice the area is
                                       below 1e-11 times the square of the polygon's extent (its
                                       largest coordinate difference from the first point) */
  KV_REJECT_NO_CONTOUR = 4,         /* a hole added while the buffer holds no contour */
  KV_REJECT_NO_LENGTH = 5,          /* a line whose points all lie at one place */
  KV_REJECT_LINE_TOO_FEW_POINTS = 6 /* a line of fewer than 2 points (or Points NULL) */
};

/* The KV_REJECT_... code of the most recent add call (polygon or line) on the buffer: KV_REJECT_NONE when it
 * stored its polygon. An invalid handle returns -1. KVSDClear does not reset it. */
VISLIN_API int32_t KVSDGetRejectReason(int32_t Handle);

/* A short English text for a KV_REJECT_... code, for messages ("no area" and so on); "unknown"
 * for any other value. The text is static. */
VISLIN_API const char *KVSDRejectText(int32_t Reason);

/* ---- Lines -----------------------------------------------------------------------------------
 * A line is an open 3D polyline drawn with the polygons ("paths" in other hidden-line tools:
 * hatching, curves, outlines of text or decals). It hides nothing; front faces hide it as they hide
 * polygon edges, except a face it lies on. Where its segments pass through a face's plane inside the
 * face, visibility changes there. Lines are numbered apart from polygons: the caller's lines first,
 * in the order added, then the intersection lines of the last computation (KV_OPTION_INTERSECTIONS).
 * KVSDDraw draws them after the polygons in each pass. Their masks have the polygon masks' form;
 * positions run over [0, Count - 1] and no stretch runs through the end. */

/* Adds a line of Count points at Points (copied). A line with fewer than 2 points, a non-finite
 * coordinate or all points at one place is rejected and changes nothing (KVSDGetRejectReason tells
 * why). Outside a batch an accepted line recomputes the buffer. Returns the new line's index, or -1
 * when it was rejected or the handle is invalid. */
VISLIN_API int32_t KVSDAddLine(int32_t Handle, int32_t Count, const TXyz *Points);

/* Removes the caller's lines (the intersection lines go with the next computation). Recomputes
 * nothing. */
VISLIN_API void KVSDClearLines(int32_t Handle);

/* The number of lines: the caller's plus the intersection lines of the last computation; -1 on an
 * invalid handle. */
VISLIN_API int32_t KVSDGetLineCount(int32_t Handle);

/* Line Index (0 .. KVSDGetLineCount - 1). Buffer NULL: returns the number of its 3D points;
 * otherwise copies them to Buffer (large enough) and returns 0. -1 for an index out of range or an
 * invalid handle. */
VISLIN_API int32_t KVSDGetLineArray3d(int32_t Handle, int32_t Index, TXyz *Buffer);

/* As KVSDGetLineArray3d for the projected points of the last computation (count 0 before it). */
VISLIN_API int32_t KVSDGetLineArray2d(int32_t Handle, int32_t Index, TXY *Buffer);

/* As KVSDGetLineArray3d for the line's visibility mask (the form of KVSDGetMask). */
VISLIN_API int32_t KVSDGetLineMask(int32_t Handle, int32_t Index, double *Buffer);

/* For an intersection line, writes the indexes of the two faces' contours it lies on to Faces[0]
 * and Faces[1] and returns 1; for one of the caller's lines writes -1 twice and returns 0. Faces
 * may be NULL. -1 for an index out of range or an invalid handle. */
VISLIN_API int32_t KVSDGetLineFaces(int32_t Handle, int32_t Index, int32_t *Faces);

/* ---- Built-in view --------------------------------------------------------------------------
 * The standard views, computed by the library itself: no projection, distance or interpolation
 * callback is called while a built-in view is set (the drawing callbacks still are). */

typedef struct TKVSDView {
  TXyz Direction;     /* the direction the viewer looks in (any length but 0) */
  TXyz Up;            /* the direction shown upwards on the drawing plane (not along Direction) */
  TXyz Target;        /* the point shown at the origin of the drawing plane */
  double EyeDistance; /* 0: parallel projection; > 0: central projection from the eye this far from
                         Target against Direction, sizes at Target's depth kept */
} TKVSDView;

/* Sets the built-in view (View NULL: back to the callbacks). The drawing plane's x axis is
 * Up x (-Direction) made unit length, its y axis follows, right-handed. Recomputes nothing: call
 * KVSDChanged. A computation takes an eye nearer the target than a billionth of the scene's extent
 * as that far (nearer, every point would lie beside or behind the eye). Returns 0, or -1 with
 * nothing changed on an invalid handle, from inside a computation ("Buffer is busy"), or on an
 * unusable view (a zero
 * or non-finite vector, Up along Direction, a negative or non-finite distance). */
VISLIN_API int32_t KVSDSetView(int32_t Handle, const TKVSDView *View);

/* Copies the built-in view to *View (when not NULL) and returns 1 when one is set, 0 when the
 * callbacks are in use; -1 on an invalid handle. */
VISLIN_API int32_t KVSDGetView(int32_t Handle, TKVSDView *View);

/* ---- Options ---------------------------------------------------------------------------------- */

enum {
  /* 1: every computation also finds the lines where two front faces pass through each other (the
   * part of the line common to both planes that lies inside both faces, holes respected) and keeps
   * them as lines. 0 (the default): it does not. */
  KV_OPTION_INTERSECTIONS = 1,
  /* The number of threads a computation uses, 1 to 256; 0 asks for one per processor core. 1 (the
   * default) computes on the calling thread in the documented order of callback calls. With more,
   * the Projection, Distance and Interpolate callbacks are called from several threads at once
   * (they must be safe for that; the built-in view is), while StartCompute, CheckBreak (as often as
   * with one thread), EndCompute and the drawing callbacks stay on the calling thread. The masks
   * are the same whatever the number of threads. */
  KV_OPTION_THREADS = 2,
  /* 1: faces are two-sided, as the surfaces of an open model (a sheet, a scan with holes, a part
   * without its caps) are: every face hides what lies behind it whichever side it shows, and no
   * polygon is hidden entirely for facing away (a face seen from behind is drawn where nothing
   * nearer covers it). 0 (the default): only faces that face the viewer (ClockWise) hide anything,
   * and the others are hidden entirely, as suits closed solids. */
  KV_OPTION_TWO_SIDED = 3
};

/* Sets an option of the buffer to Value. Recomputes nothing: call KVSDChanged (or add in a batch)
 * to see the effect. Returns 0, or -1 with nothing changed on an invalid handle, from inside a
 * computation ("Buffer is busy"), an unknown option
 * or a value outside the option's range. */
VISLIN_API int32_t KVSDSetOption(int32_t Handle, int32_t Option, int32_t Value);

/* The value of an option (KV_OPTION_THREADS: as set, 0 included), or -1 on an invalid handle or an
 * unknown option. */
VISLIN_API int32_t KVSDGetOption(int32_t Handle, int32_t Option);

/* ---- OpenGL buffer -------------------------------------------------------------------------
 * An OpenGL buffer draws its polygons into an X11 window with OpenGL: every outline in the pen
 * colour, every face pushed slightly back and filled in the background colour (white), so the
 * depth buffer removes the hidden lines. Functions must be called on the thread that owns the
 * window; the buffer makes its OpenGL context current on demand. All OpenGL buffers of a process
 * share one X connection of the library's own, so use them all from one thread. Unknown handles
 * do nothing. */

/* Settings of an OpenGL buffer, exchanged as a whole with _KVODGetData / _KVODSetData. Exactly
 * 24 bytes on every target. */
typedef struct TOglSettings {
  float UnitsPerCM;            /* scale: drawing units per centimetre of the window. Default 30 */
  TWordBool ClockWise;         /* true: polygons seen clockwise face the viewer. Default true */
  TWordBool HiddenLineRemoval; /* true: hidden lines removed (default). False draws the faces
                                  filled and lit, without outlines */
  uint32_t PenColor;           /* outline colour, 0x00BBGGRR (red in the low byte). Default 0 */
  int32_t UserData1;           /* stored for the caller, never interpreted */
  int32_t UserData2;           /* stored for the caller, never interpreted */
  int32_t Reserved;            /* reads 0, ignored when set */
} TOglSettings;

/* Compile-time check of the record size (a negative array size fails). */
typedef char TOglSettingsSizeCheck[sizeof(TOglSettings) == 24 ? 1 : -1];

/* A rectangle of window pixels: left, top, right, bottom. */
typedef struct TKvViewRect {
  int32_t Left, Top, Right, Bottom;
} TKvViewRect;

/* Creates an OpenGL buffer drawing into the X11 window WindowId (an X window id of the display
 * named by DISPLAY); 0 takes the window that has the input focus. The library talks to the X
 * server over a connection of its own, so the window must already exist there: flush or sync
 * the connection that created it first (XSync). Returns its handle (never 0), or 0 when there is
 * no window, no X display or no OpenGL library. A window whose visual does not support OpenGL
 * (or that the server does not know) still gives a buffer, which stores polygons and draws
 * nothing; the notice "error SetPixelFormat" tells so. */
VISLIN_API int32_t KVODCreate(uintptr_t WindowId);

/* Destroys the buffer, its polygons and its OpenGL context. Handle 0 does nothing. */
VISLIN_API void KVODFree(int32_t Handle);

/* Removes all polygons; nothing is redrawn. Reserved is ignored. */
VISLIN_API void KVODClear(int32_t Handle, intptr_t Reserved);

/* Adds a face contour of Count points at Points (copied). Nothing is rejected and nothing is
 * redrawn. Returns the running number of this call among the KVODAddContour and KVODAddHole
 * calls since the last clear (0 for the first), or -1 on an invalid handle or a negative Count. */
VISLIN_API int32_t KVODAddContour(int32_t Handle, int32_t Count, const TXyz *Points);

/* Adds a hole of the most recently added contour; returns the running number as KVODAddContour.
 * A hole with no contour before it since the last clear is not stored and returns -1. */
VISLIN_API int32_t KVODAddHole(int32_t Handle, int32_t Count, const TXyz *Points);

/* Opens (true) or closes (false) a batch of changes; a redraw of the window is requested when
 * the batch counter returns to 0. */
VISLIN_API void KVODSetChanging(int32_t Handle, TWordBool Changing);

/* Copies the projection base *Base (the view: x and y axes span the window, z points to the
 * viewer) and requests a redraw unless a batch is open. */
VISLIN_API void KVODProjectionBaseChanged(int32_t Handle, const TXyzBase *Base);

/* Sets the OpenGL viewport to the window pixels *Rect; the scale follows UnitsPerCM and the new
 * size (an empty rectangle keeps the scale). */
VISLIN_API void KVODSetViewPort(int32_t Handle, const TKvViewRect *Rect);

/* Requests a redraw: the window receives an exposure, and its paint handler calls KVODDraw. */
VISLIN_API void KVODChanged(int32_t Handle);

/* Draws one complete frame into the window and swaps its buffers. Reserved is ignored. */
VISLIN_API void KVODDraw(int32_t Handle, intptr_t Reserved);

/* Data NULL: returns 24, the record size. Otherwise fills *Data with the buffer's settings and
 * returns 0; -1 (nothing written) on an invalid handle. */
VISLIN_API int32_t _KVODGetData(int32_t Handle, TOglSettings *Data);

/* Applies *Data in this order: UnitsPerCM, ClockWise, HiddenLineRemoval, PenColor, UserData2,
 * UserData1, then requests a redraw. Data NULL does nothing. */
VISLIN_API void _KVODSetData(int32_t Handle, const TOglSettings *Data);

/* ---- Errors and notices -------------------------------------------------------------------- */

/* The message of the last failed call made on this thread ("" when the last call succeeded).
 * The text stays valid until the next call into the library on this thread. */
VISLIN_API const char *KVLastError(void);

/* Kind of a notice: a message for the user, or a beep. */
enum { KV_NOTICE_MESSAGE = 0, KV_NOTICE_BEEP = 1 };

/* Installs the process-wide receiver of the library's notices (kind KV_NOTICE_MESSAGE with its
 * text, or KV_NOTICE_BEEP with an empty text). NULL restores the default, which writes messages
 * to stderr and ignores beeps. */
VISLIN_API void KVSetNoticeHandler(void (*Handler)(int Kind, const char *Text));

#ifdef __cplusplus
}
#endif

#endif /* VISLIN_H */
