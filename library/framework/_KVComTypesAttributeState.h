// TKvAttributeState: the drawing attributes a device holds (texture, material, brush style and
// colour, polygon mode, line width, pen colour and style), the attribute lock, and the rule by
// which an attribute record is saved and applied again. A device derives from it next to
// TKvComponent; a back end overrides a setter to pass the value on as well, and calls the base
// first (a locked setter must not reach the back end either: check GetAttributeLock()).
//
// Applying a record (RestoreAttributes) takes the groups in this order, each step followed by
// CheckErrors: texture, material, brush style (solid when BrushFill, else hollow), polygon mode,
// line width, brush colour, pen colour, pen style. A group whose Parent... switch is set is
// skipped, so what the enclosing object left on the device stays in force: brush style and brush
// colour form the brush group; line width, pen colour and pen style the pen group.
//
// While the lock is set, the setters of material, texture, brush style, brush colour, pen colour,
// pen style and line width ignore their argument; SetPolygonMode always acts.
#pragma once

#include <cstdint>

#include "framework/_KVComTypesAttributes.h"
#include "framework/_KVComTypesBitmap.h"
#include "framework/_KVComTypesMaterial.h"
#include "framework/_KVPlatformGraphics.h"

namespace kv {

class TKvAttributeState {
 public:
  // Defaults: no texture, a default material (owned), solid brush in white, fill polygon mode,
  // line width 1, black solid pen, lock off.
  TKvAttributeState();
  virtual ~TKvAttributeState();
  TKvAttributeState(const TKvAttributeState &) = delete;
  TKvAttributeState &operator=(const TKvAttributeState &) = delete;

  bool GetAttributeLock() const { return AttributeLock; }
  void SetAttributeLock(bool locked) { AttributeLock = locked; }

  // Locked setters.
  // Copies the values of material into the own material; nothing for nullptr.
  virtual void SetMaterial(TKVmaterial *material);
  // The own material takes values.
  virtual void SetMaterialValues(const TKvMaterialRecord &values);
  // Refers to texture (not owned; nullptr for none).
  virtual void SetTexture(Tkvbitmap *texture);
  virtual void SetBrushStyle(TBrushStyle style);
  virtual void SetBrushColor(TColor color);
  virtual void SetPenColor(TColor color);
  virtual void SetPenStyle(TPenStyle style);
  virtual void SetLineWidth(int32_t width);
  // Unlocked setter.
  virtual void SetPolygonMode(int32_t mode);
  // Checks the back end for errors after each applied group; nothing in the base.
  virtual void CheckErrors();

  // The current state with all five Parent... switches false, so that applying it restores every
  // group.
  virtual void SaveAttributes(TKvAttributeRecord &record);
  // Applies record by the rule above.
  virtual void RestoreAttributes(const TKvAttributeRecord &record);

  TKVmaterial *GetMaterial() const { return Material; }
  Tkvbitmap *GetTexture() const { return Texture; }
  TBrushStyle GetBrushStyle() const { return BrushStyle; }
  TColor GetBrushColor() const { return BrushColor; }
  TColor GetPenColor() const { return PenColor; }
  TPenStyle GetPenStyle() const { return PenStyle; }
  int32_t GetLineWidth() const { return LineWidth; }
  int32_t GetPolygonMode() const { return PolygonMode; }

 protected:
  Tkvbitmap *Texture = nullptr;
  TKVmaterial *Material = nullptr;
  TBrushStyle BrushStyle = kBrushSolid;
  TColor BrushColor = kColorWhite;
  TColor PenColor = kColorBlack;
  TPenStyle PenStyle = kPenSolid;
  int32_t LineWidth = 1;
  int32_t PolygonMode = kPolygonModeFill;
  bool AttributeLock = false;
};

}  // namespace kv
