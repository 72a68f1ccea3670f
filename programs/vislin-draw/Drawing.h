// A finished drawing: visible and hidden polylines in drawing-plane units (y up), and how to render
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "vislin.h"

namespace vd {

// count values of type T, a view into the array that holds them (std::span of later C++).
template <class T>
struct TSpan {
  const T *first = nullptr;
  size_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const T &operator[](size_t i) const { return first[i]; }
  const T *data() const { return first; }
  const T *begin() const { return first; }
  const T *end() const { return first + count; }
  const T &front() const { return first[0]; }
  const T &back() const { return first[count - 1]; }
};

using TPointSpan = TSpan<TXY>;

// One polyline of a TPolylines.
struct TPolyline {
  TPointSpan points;  // in a drawing at least two
};

// Polylines kept flat: the points of all polylines in one array, so that millions of them cost no
// allocation each. A polyline's view stays valid until the next change.
class TPolylines {
 public:
  // The points of one polyline, for writing polylines down as a list: {{{p, q, r}}, {{s, t}}}.
  struct TPointList {
    std::vector<TXY> points;
  };

  TPolylines() = default;
  TPolylines(std::initializer_list<TPointList> lines) {
    for (const TPointList &line : lines) Add(line.points.data(), line.points.size());
  }

  class TIterator {
   public:
    TIterator(const TPolylines *lines, size_t i) : lines_(lines), i_(i) {}
    TPolyline operator*() const { return (*lines_)[i_]; }
    TIterator &operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const TIterator &o) const { return i_ != o.i_; }

   private:
    const TPolylines *lines_;
    size_t i_;
  };

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  TPolyline operator[](size_t i) const {
    const size_t first = i == 0 ? 0 : ends_[i - 1];
    return TPolyline{TPointSpan{points_.data() + first, ends_[i] - first}};
  }
  TIterator begin() const { return TIterator(this, 0); }
  TIterator end() const { return TIterator(this, ends_.size()); }
  // The points of all polylines, one after the other.
  const std::vector<TXY> &AllPoints() const { return points_; }

  // Appends a polyline of count points.
  void Add(const TXY *points, size_t count) {
    points_.insert(points_.end(), points, points + count);
    Close();
  }
  void Add(std::initializer_list<TXY> points) { Add(points.begin(), points.size()); }
  // Appends the point to the polyline being made; Close ends that polyline.
  void Push(const TXY &p) { points_.push_back(p); }
  void Close() {
    if (points_.size() > UINT32_MAX) throw std::length_error("more than 2^32 points in a drawing");
    ends_.push_back(static_cast<uint32_t>(points_.size()));
  }
  void Reserve(size_t polylines, size_t points) {
    ends_.reserve(polylines);
    points_.reserve(points);
  }

 private:
  std::vector<TXY> points_;
  std::vector<uint32_t> ends_;  // polyline i ends before points_[ends_[i]]
};

struct TDrawing {
  TPolylines visible;
  TPolylines hidden;  // drawn only when TStyle::showHidden is set
};

struct TStyle {
  double widthMm = 180;           // page width; the height follows the drawing's proportions
  double marginMm = 5;            // free border around the drawing
  double visibleStrokeMm = 0.35;  // stroke width of visible lines
  double hiddenStrokeMm = 0.18;   // stroke width of hidden lines
  std::string visibleColor = "#000000";
  std::string hiddenColor = "#999999";
  bool showHidden = false;
  bool dashHidden = true;  // hidden lines dashed
  double dpi = 150;        // raster resolution of PNG output
  std::string title;       // document title (the input file name)
};

enum class TOutputFormat { kSvg, kPng, kPdf };

}  // namespace vd
