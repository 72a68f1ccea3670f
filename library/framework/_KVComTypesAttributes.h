// TKVattributes: how a scene object or a device looks, in five groups (pen, brush, polygon mode,
// material, texture). Each group has a Parent... switch; while it is set the group is taken from
// the enclosing object. A new attribute set has all five switches set, so it changes nothing.
#pragma once

#include <cstdint>

#include "framework/_KVComTypesBitmap.h"
#include "framework/_KVComTypesGraphicObject.h"
#include "framework/_KVComTypesMaterial.h"
#include "framework/_KVPlatformGraphics.h"

namespace kv {

// OpenGL polygon modes.
constexpr int32_t kPolygonModeLine = 0x1B01;
constexpr int32_t kPolygonModeFill = 0x1B02;

// The resolved attribute set a device applies (see TKvAttributeState).
struct TKvAttributeRecord {
  Tkvbitmap *Texture;
  TKvMaterialRecord Material;
  bool BrushFill;
  bool ParentMaterial;
  bool ParentTexture;
  bool ParentBrush;
  bool ParentPolygonmode;
  bool ParentPen;
  int32_t PolygonMode;
  int32_t Penwidth;
  TColor Brushcolor;
  TColor PenColor;
  TPenStyle PenStyle;
};

class TKVattributes : public TKVGraphicObject {
  KV_DECLARE_CLASS(TKVattributes)
 public:
  // Creates the set with its own material and texture description (both without owner).
  explicit TKVattributes(TComponent *owner = nullptr);

  // The owned parts; the set frees them.
  TKVmaterial *GetMaterial() const { return Material; }
  Tkvbitmap *GetTexture() const { return Texture; }
  // Copies the values of material into the own material and clears ParentMaterial, inside one
  // change bracket; material is not kept. Nothing for nullptr.
  virtual void SetMaterial(TKVmaterial *material);
  // Inside one change bracket: copies texture's values and pixel reference into the own texture
  // and clears ParentTexture; for nullptr the own texture only loses its pixel reference.
  void SetTexture(Tkvbitmap *texture);

  bool GetBrushFill() const { return BrushFill; }
  bool GetParentMaterial() const { return ParentMaterial; }
  bool GetParentTexture() const { return ParentTexture; }
  bool GetParentBrush() const { return ParentBrush; }
  bool GetParentPolygonmode() const { return ParentPolygonmode; }
  bool GetParentPen() const { return ParentPen; }
  int32_t GetPolygonMode() const { return PolygonMode; }
  int32_t GetPenwidth() const { return Penwidth; }
  TColor GetBrushcolor() const { return Brushcolor; }
  TColor GetPenColor() const { return PenColor; }
  TPenStyle GetPenStyle() const { return PenStyle; }

  // Every setter stores inside one change bracket. The pen setters also clear ParentPen and
  // SetPolygonMode clears ParentPolygonmode; the brush setters leave ParentBrush alone.
  void SetBrushFill(bool value) { StoreInBracket(BrushFill, value); }
  void SetBrushcolor(TColor value) { StoreInBracket(Brushcolor, value); }
  void SetPenColor(TColor value);
  void SetPenStyle(TPenStyle value);
  void SetPenwidth(int32_t value);
  void SetPolygonMode(int32_t value);
  void SetParentMaterial(bool value) { StoreInBracket(ParentMaterial, value); }
  void SetParentTexture(bool value) { StoreInBracket(ParentTexture, value); }
  void SetParentBrush(bool value) { StoreInBracket(ParentBrush, value); }
  void SetParentPolygonmode(bool value) { StoreInBracket(ParentPolygonmode, value); }
  void SetParentPen(bool value) { StoreInBracket(ParentPen, value); }

  // Fills record from the set's fields.
  void Resolve(TKvAttributeRecord &record) const;

 protected:
  ~TKVattributes() override;

  Tkvbitmap *Texture = nullptr;
  TKVmaterial *Material = nullptr;
  bool BrushFill = false;
  bool ParentMaterial = true;
  bool ParentTexture = true;
  bool ParentBrush = true;
  bool ParentPolygonmode = true;
  bool ParentPen = true;
  int32_t PolygonMode = kPolygonModeFill;
  int32_t Penwidth = 1;
  TColor Brushcolor = kColorWhite;
  TColor PenColor = kColorBlack;
  TPenStyle PenStyle = kPenSolid;

 private:
  // Stores value into field and clears the group switch, inside one change bracket.
  template <class T>
  void StoreOwnValue(T &field, const T &value, bool &parentSwitch);
};

}  // namespace kv
