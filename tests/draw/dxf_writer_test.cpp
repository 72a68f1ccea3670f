// DXF output read back as its group pairs: the sections, tables, layers and entities, and the
// coordinates in millimetres with y up. (tests/python reads the same files with ezdxf.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DxfWriter.h"

namespace {

using vislin::RenderDxf;
using vislin::TDrawing;
using vislin::TStrokeKind;
using vislin::TStyle;

struct TGroup {
  int code;
  std::string value;
};

// The group pairs of a DXF file: each code a whole number right-aligned in three columns.
std::vector<TGroup> Groups(const std::string &dxf) {
  std::vector<TGroup> groups;
  std::istringstream in(dxf);
  std::string code, value;
  while (std::getline(in, code)) {
    if (!std::getline(in, value)) throw std::runtime_error("a code without a value: " + code);
    if (code.size() != 3) throw std::runtime_error("a code not three columns wide: '" + code + "'");
    groups.push_back({std::atoi(code.c_str()), value});
  }
  return groups;
}

// An entity of the ENTITIES section: its type, layer and the points of its 10/20 (and 11/21)
// groups, a POLYLINE with the points of its vertices.
struct TEntity {
  std::string type, layer;
  std::vector<std::pair<double, double>> points;
};

// The entities of the ENTITIES section. Throws std::runtime_error for a VERTEX outside a POLYLINE
// and for a VERTEX or SEQEND on another layer than its POLYLINE.
std::vector<TEntity> Entities(const std::vector<TGroup> &groups) {
  std::vector<TEntity> entities;
  size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 2 && groups[i].value == "ENTITIES")) ++i;
  bool inPolyline = false, inVertex = false;
  for (++i; i < groups.size() && !(groups[i].code == 0 && groups[i].value == "ENDSEC"); ++i) {
    const TGroup &g = groups[i];
    if (g.code == 0) {
      inVertex = g.value == "VERTEX" || g.value == "SEQEND";
      if (inVertex && !inPolyline) throw std::runtime_error(g.value + " outside a POLYLINE");
      if (g.value == "SEQEND") inPolyline = false;
      if (!inVertex) {
        inPolyline = g.value == "POLYLINE";
        entities.push_back({g.value, "", {}});
      }
      continue;
    }
    if (entities.empty()) throw std::runtime_error("a group before the first entity");
    TEntity &e = entities.back();
    if (g.code == 8 && inVertex && g.value != e.layer)
      throw std::runtime_error("a vertex on layer " + g.value);
    if (g.code == 8) e.layer = g.value;
    // The POLYLINE's own point (always 0, 0) is not one of its vertices.
    if (e.type == "POLYLINE" && !inVertex) continue;
    if (g.code == 10 || g.code == 11) e.points.push_back({std::atof(g.value.c_str()), 0});
    if (g.code == 20 || g.code == 21) e.points.back().second = std::atof(g.value.c_str());
  }
  return entities;
}

TEST(Dxf, IsAnR12DrawingInMillimetresWithYUp) {
  // A 10 x 5 box on a 110 mm page with 5 mm margins: 10 mm per unit, the page 60 mm high.
  TDrawing d;
  d.visible.Add({{0, 0}, {10, 0}, {10, 5}}, TStrokeKind::kSilhouette);
  d.visible.Add({{0, 5}, {4, 5}}, TStrokeKind::kCrease);
  d.hidden.Add({{0, 0}, {10, 5}}, TStrokeKind::kEdge);
  TStyle style;
  style.widthMm = 110;
  style.showHidden = true;
  const std::string dxf = RenderDxf(d, style);
  std::vector<TGroup> groups;
  ASSERT_NO_THROW(groups = Groups(dxf)) << dxf;
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups.back().code, 0);
  EXPECT_EQ(groups.back().value, "EOF");
  std::vector<std::string> sections;
  std::map<std::string, std::string> header;
  for (size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].code == 0 && groups[i].value == "SECTION") sections.push_back(groups[i + 1].value);
    if (groups[i].code == 9) header[groups[i].value] = groups[i + 1].value;
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "ENTITIES"}));
  EXPECT_EQ(header["$ACADVER"], "AC1009");
  EXPECT_EQ(header["$INSUNITS"], "4");
  EXPECT_NE(dxf.find("$LIMMAX\n 10\n110\n 20\n60\n"), std::string::npos) << dxf;

  std::vector<TEntity> entities;
  ASSERT_NO_THROW(entities = Entities(groups));
  ASSERT_EQ(entities.size(), 3u);
  // Hidden lines first, under the visible ones; two points make a LINE, more a POLYLINE.
  EXPECT_EQ(entities[0].type, "LINE");
  EXPECT_EQ(entities[0].layer, "HIDDEN");
  EXPECT_EQ(entities[0].points, (std::vector<std::pair<double, double>>{{5, 5}, {105, 55}}));
  EXPECT_EQ(entities[1].type, "POLYLINE");
  EXPECT_EQ(entities[1].layer, "VISIBLE");
  EXPECT_EQ(entities[1].points, (std::vector<std::pair<double, double>>{{5, 5}, {105, 5}, {105, 55}}));
  EXPECT_EQ(entities[2].type, "LINE");
  EXPECT_EQ(entities[2].points, (std::vector<std::pair<double, double>>{{5, 55}, {45, 55}}));
}

TEST(Dxf, LayersByKindAndTheirLinetypes) {
  TDrawing d;
  d.visible.Add({{0, 0}, {10, 0}}, TStrokeKind::kSilhouette);
  d.visible.Add({{0, 5}, {4, 5}}, TStrokeKind::kIntersection);
  d.hidden.Add({{0, 0}, {10, 5}}, TStrokeKind::kCrease);
  TStyle style;
  style.showHidden = true;
  style.layers = vislin::TLayers::kKind;
  style.visibleColor = "#0000f0";
  for (const bool dashed : {true, false}) {
    style.dashHidden = dashed;
    const std::vector<TGroup> groups = Groups(RenderDxf(d, style));
    // name -> "colour linetype"
    std::map<std::string, std::string> layers;
    for (size_t i = 0; i + 1 < groups.size(); ++i)
      if (groups[i].code == 0 && groups[i].value == "LAYER")
        layers[groups[i + 1].value] = groups[i + 3].value + " " + groups[i + 4].value;
    EXPECT_EQ(layers,
              (std::map<std::string, std::string>{{"0", "7 CONTINUOUS"},
                                                  {"HIDDEN_CREASE", dashed ? "8 HIDDEN" : "8 CONTINUOUS"},
                                                  {"VISIBLE_SILHOUETTE", "5 CONTINUOUS"},
                                                  {"VISIBLE_INTERSECTION", "5 CONTINUOUS"}}));
    std::vector<std::string> entityLayers;
    for (const TEntity &e : Entities(groups)) entityLayers.push_back(e.layer);
    EXPECT_EQ(entityLayers,
              (std::vector<std::string>{"HIDDEN_CREASE", "VISIBLE_SILHOUETTE", "VISIBLE_INTERSECTION"}));
  }
}

TEST(Dxf, ColoursAreTheNearestOfAutoCadsFirstNine) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"#000000", 7}, {"#ffffff", 7}, {"#999999", 8}, {"#c8c8c8", 9}, {"#ff0000", 1}, {"#e0e010", 2},
      {"#00ff00", 3}, {"#00c0c0", 4}, {"#1010a0", 5}, {"#ff00ff", 6}, {"#303030", 7}};
  for (const auto &[color, index] : cases) EXPECT_EQ(vislin::NearestAci(color), index) << color;
}

}  // namespace
