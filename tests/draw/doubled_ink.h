// Ink drawn twice, measured on a drawing or on the files the writers make of it (SVG, DXF, HPGL):
// the length of page lines that lie on another segment drawn before, as scripts/doubled-ink.py
// measures it.
#ifndef VISLIN_TESTS_DRAW_DOUBLED_INK_H
#define VISLIN_TESTS_DRAW_DOUBLED_INK_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "vislin/drawing.h"

namespace doubled_ink {

struct TSegment {
  TXY a, b;
  bool hidden;
};

// Every segment of the drawing's polylines, the visible ones first.
inline std::vector<TSegment> Segments(const vislin::TDrawing &drawing) {
  std::vector<TSegment> out;
  for (const vislin::TPolylines *layer : {&drawing.visible, &drawing.hidden})
    for (const vislin::TPolyline &l : *layer)
      for (size_t i = 1; i < l.points.size(); ++i)
        out.push_back({l.points[i - 1], l.points[i], layer == &drawing.hidden});
  return out;
}

// The segments of the polylines of an SVG that vislin-draw wrote; those of layers whose label
// starts with "hidden" are hidden.
inline std::vector<TSegment> SvgSegments(const std::string &svg) {
  std::vector<TSegment> out;
  bool hidden = false;
  for (size_t at = 0; (at = svg.find('<', at)) != std::string::npos; ++at) {
    if (svg.compare(at, 3, "<g ") == 0) {
      const size_t label = svg.find("inkscape:label=\"", at);
      hidden = label != std::string::npos && svg.compare(label + 16, 6, "hidden") == 0;
    } else if (svg.compare(at, 18, "<polyline points=\"") == 0) {
      std::istringstream in(svg.substr(at + 18, svg.find('"', at + 18) - at - 18));
      std::vector<TXY> points;
      double x, y;
      char comma;
      while (in >> x >> comma >> y) points.push_back({x, y});
      for (size_t i = 1; i < points.size(); ++i) out.push_back({points[i - 1], points[i], hidden});
    }
  }
  return out;
}

// The LINE and POLYLINE entities of an R12 DXF; those on layers whose name starts with HIDDEN are
// hidden.
inline std::vector<TSegment> DxfSegments(const std::string &dxf) {
  std::istringstream in(dxf);
  std::vector<std::pair<int, std::string>> groups;
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    const size_t first = value.find_first_not_of(' ');
    groups.emplace_back(std::atoi(code.c_str()), first == std::string::npos ? "" : value.substr(first));
  }
  std::vector<TSegment> out;
  std::vector<TXY> vertices;
  bool hidden = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0) continue;
    const std::string &entity = groups[i].second;
    if (entity == "SEQEND") {
      for (size_t k = 1; k < vertices.size(); ++k) out.push_back({vertices[k - 1], vertices[k], hidden});
      vertices.clear();
    }
    if (entity != "LINE" && entity != "VERTEX") continue;
    double v[4] = {0, 0, 0, 0};  // codes 10, 20, 11, 21: x and y of the first and the second point
    const int codes[4] = {10, 20, 11, 21};
    for (size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k) {
      if (groups[k].first == 8) hidden = groups[k].second.compare(0, 6, "HIDDEN") == 0;
      for (int c = 0; c < 4; ++c)
        if (groups[k].first == codes[c]) v[c] = std::atof(groups[k].second.c_str());
    }
    if (entity == "LINE") out.push_back({{v[0], v[1]}, {v[2], v[3]}, hidden});
    if (entity == "VERTEX") vertices.push_back({v[0], v[1]});
  }
  return out;
}

// The pen-down moves of HPGL, in plotter units; the even pens draw hidden lines.
inline std::vector<TSegment> HpglSegments(const std::string &hpgl) {
  std::vector<TSegment> out;
  bool hidden = false, known = false;
  TXY at{0, 0};
  std::istringstream in(hpgl);
  std::string command;
  while (std::getline(in, command, ';')) {
    command.erase(std::remove(command.begin(), command.end(), '\n'), command.end());
    const std::string op = command.substr(0, 2);
    std::vector<double> numbers;
    std::istringstream args(command.size() > 2 ? command.substr(2) : "");
    for (std::string n; std::getline(args, n, ',');) numbers.push_back(std::atof(n.c_str()));
    if (op == "SP") hidden = !numbers.empty() && numbers[0] > 0 && static_cast<int>(numbers[0]) % 2 == 0;
    if (op != "PU" && op != "PD") continue;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const TXY p{numbers[i], numbers[i + 1]};
      if (op == "PD" && known) out.push_back({at, p, hidden});
      at = p, known = true;
    }
  }
  return out;
}

// Length of the stretches of segments that lie on an earlier segment: a stretch where a segment
// runs alongside an earlier one (directions within 2 degrees, inside the earlier one's extent) and
// lies within tolerance of it at both ends, so all along; each stretch once however many earlier
// segments it lies on. Lines that meet at a small angle, within tolerance of each other only near
// where they meet, are two lines and do not count. Quadratic: for the small drawings of tests.
inline double DoubledLength(const std::vector<TSegment> &segments, double tolerance) {
  const double parallelSin = std::sin(2 * M_PI / 180);
  double doubled = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const TXY a = segments[i].a, d{segments[i].b.x - a.x, segments[i].b.y - a.y};
    const double length = std::hypot(d.x, d.y);
    std::vector<std::pair<double, double>> stretches;
    for (size_t j = 0; j < i && length > 0; ++j) {
      const TXY c = segments[j].a, f{segments[j].b.x - c.x, segments[j].b.y - c.y};
      const double lf = std::hypot(f.x, f.y);
      if (!(lf > 0) || std::fabs(d.x * f.y - d.y * f.x) > parallelSin * length * lf) continue;
      const TXY u{f.x / lf, f.y / lf};
      const double p0 = u.x * (a.x - c.x) + u.y * (a.y - c.y), p1 = u.x * d.x + u.y * d.y;
      double lo = 0, hi = 1;
      if (p1 != 0) {
        const double t0 = -p0 / p1, t1 = (lf - p0) / p1;
        lo = std::max(lo, std::min(t0, t1)), hi = std::min(hi, std::max(t0, t1));
      } else if (p0 < 0 || p0 > lf) {
        continue;
      }
      const double off0 = u.x * (a.y - c.y) - u.y * (a.x - c.x), off1 = u.x * d.y - u.y * d.x;
      if (hi > lo && std::fabs(off0 + lo * off1) <= tolerance && std::fabs(off0 + hi * off1) <= tolerance)
        stretches.emplace_back(lo, hi);
    }
    std::sort(stretches.begin(), stretches.end());
    double end = 0;
    for (const auto &s : stretches) {
      if (s.second > end) doubled += (s.second - std::max(s.first, end)) * length, end = s.second;
    }
  }
  return doubled;
}

inline double DoubledLength(const vislin::TDrawing &drawing, double tolerance) {
  return DoubledLength(Segments(drawing), tolerance);
}

}  // namespace doubled_ink

#endif  // VISLIN_TESTS_DRAW_DOUBLED_INK_H
