// TVislinBuffer: one math hidden-line buffer of the library as a non-visual component. A program
// places it on its form, stores the scene as contour text in Contours, and receives the drawing of
// KVSDDraw(HiddenBuffer(), 0) through the OnMoveTo and OnLineTo events.
//
// The buffer projects with ViewProjection and measures depth with ViewDistance, both working on the
// program's ViewBase; OnProjection and OnDistance are stored with the form but never called.
// In the form designer (csDesigning) the component keeps its properties only: it creates no buffer,
// HiddenBuffer() is 0, and no setter touches the library.
//
// Stored properties, as the form loader sets them: ClockWise, ShowHiddenLines (True/False),
// Contours.Strings (a list of strings), OnMoveTo, OnLineTo, OnProjection, OnDistance (names of
// handlers offered in TFormMethods), Left, Top (designer position).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "_KVComponent.h"
#include "_KVFormReader.h"
#include "vislin.h"

namespace vislin::client {

// A pen move to P in drawing-plane coordinates.
using TMoveToEvent = std::function<void(const TXY &P)>;
// A stroke from the pen position to P; Down is the library's flag as it came (non-zero: visible).
using TLineToEvent = std::function<void(TWordBool Down, const TXY &P)>;
// Signed distance of Pkt from the plane through Planepkt with normal PlaneNormal, into Value.
using TDistanceEvent =
    std::function<void(const TXyz &Pkt, const TXyz &Planepkt, const TXyz &PlaneNormal, double &Value)>;
// Projection of WorldXYZ onto the drawing plane, into ProjXY.
using TProjectionEvent = std::function<void(const TXyz &WorldXYZ, TXY &ProjXY)>;

class TVislinBuffer : public TComponent, public TFormTarget {
 public:
  // Creates the component with an empty Contours list. Unless it lives in the designer it also
  // creates the buffer and installs the callbacks (ViewProjection, ViewDistance, and the adapters
  // that fire OnMoveTo and OnLineTo). ClockWise and ShowHiddenLines start false whatever the new
  // buffer holds (it starts with ClockWise true). Throws EVislinError when no buffer can be made.
  explicit TVislinBuffer(TComponent *owner = nullptr, TCreateMode mode = TCreateMode::Running);
  // Frees the buffer (unless in the designer), then the owned components.
  ~TVislinBuffer() override;

  // The library handle of the buffer; 0 in the designer.
  int32_t HiddenBuffer() const { return hiddenBuffer_; }

  // The flag as last set through this property. Setting the stored value does nothing; another
  // value is stored and, unless in the designer, written to the buffer, followed by KVSDChanged.
  // Throws EVislinError when the library fails.
  bool ClockWise() const { return clockWise_; }
  void SetClockWise(bool value);
  bool ShowHiddenLines() const { return showHiddenLines_; }
  void SetShowHiddenLines(bool value);

  // The scene text, one line per entry.
  const std::vector<std::string> &Contours() const { return contours_; }
  // Copies lines into Contours and, unless in the designer, adds their polygons to the buffer in
  // one change bracket, so the buffer recomputes once. The buffer is not cleared first. When a
  // block does not parse (EContourFormatError, its line counted in lines) or the library refuses
  // a polygon (EVislinError), the error is passed on after the bracket has been closed; polygons
  // added before it stay.
  void SetContours(const std::vector<std::string> &lines);

  // Events, called only when assigned, inside KVSDDraw(HiddenBuffer(), 0). An exception thrown by
  // OnMoveTo or OnLineTo never reaches the library: its message goes to ShowMessage (_KVUtils) and
  // the drawing goes on. OnProjection and OnDistance are kept but never called.
  TMoveToEvent OnMoveTo;
  TLineToEvent OnLineTo;
  TProjectionEvent OnProjection;
  TDistanceEvent OnDistance;

  // The form loader's entry: sets one stored property (see the file comment). Returns false for
  // an unknown path; throws EVislinError for a value of the wrong kind, for the read-only
  // HiddenBuffer, or for a handler name that methods does not offer with the event's type (the
  // name nil unassigns the event).
  // Contours.Strings fills the list without feeding the buffer; Loaded() does that.
  bool SetProperty(const std::string &path, const TFormValue &value, const TFormMethods &methods) override;
  TComponent *FormComponent() override { return this; }

 protected:
  // After the stored form has been read: feeds the stored Contours to the buffer once. A block
  // that does not parse is reported as EContourFormatError "Contours line N: ...".
  void Loaded() override;

 private:
  int32_t hiddenBuffer_ = 0;
  bool clockWise_ = false;
  bool showHiddenLines_ = false;
  std::vector<std::string> contours_;
};

}  // namespace vislin::client
