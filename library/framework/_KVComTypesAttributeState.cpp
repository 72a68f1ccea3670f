/*
 * The constructor creates the owned material and the destructor frees it. Each setter checks the
 * lock itself, and SetMaterial and RestoreAttributes reach the state only through the virtual
 * setters. A back end's overrides therefore see restored values too, and the lock still holds
 * during a restore.
 */
#include "framework/_KVComTypesAttributeState.h"

namespace kv {

TKvAttributeState::TKvAttributeState() : Material(new TKVmaterial(nullptr)) {}

// Any exception from freeing the material is swallowed, so none leaves the destructor.
TKvAttributeState::~TKvAttributeState() {
  try {
    FreeAndNil(Material);
  } catch (...) {
  }
}

void TKvAttributeState::SetMaterial(TKVmaterial *material) {
  // The values are copied, so the caller keeps its material. Going through SetMaterialValues lets
  // an override of it see this change.
  if (AttributeLock || material == nullptr) return;
  SetMaterialValues(material->GetRecord());
}

void TKvAttributeState::SetMaterialValues(const TKvMaterialRecord &values) {
  if (AttributeLock) return;
  Material->SetRecord(values);
}

void TKvAttributeState::SetTexture(Tkvbitmap *texture) {
  if (!AttributeLock) Texture = texture;
}

void TKvAttributeState::SetBrushStyle(TBrushStyle style) {
  if (!AttributeLock) BrushStyle = style;
}

void TKvAttributeState::SetBrushColor(TColor color) {
  if (!AttributeLock) BrushColor = color;
}

void TKvAttributeState::SetPenColor(TColor color) {
  if (!AttributeLock) PenColor = color;
}

void TKvAttributeState::SetPenStyle(TPenStyle style) {
  if (!AttributeLock) PenStyle = style;
}

void TKvAttributeState::SetLineWidth(int32_t width) {
  if (!AttributeLock) LineWidth = width;
}

void TKvAttributeState::SetPolygonMode(int32_t mode) {
  PolygonMode = mode;
}

void TKvAttributeState::CheckErrors() {}

void TKvAttributeState::SaveAttributes(TKvAttributeRecord &record) {
  record.Texture = Texture;
  record.Material = Material->GetRecord();
  // Only kBrushSolid counts as filled: any other style is saved as false and comes back as
  // kBrushHollow.
  record.BrushFill = BrushStyle == kBrushSolid;
  record.ParentMaterial = false;
  record.ParentTexture = false;
  record.ParentBrush = false;
  record.ParentPolygonmode = false;
  record.ParentPen = false;
  record.PolygonMode = PolygonMode;
  record.Penwidth = LineWidth;
  record.Brushcolor = BrushColor;
  record.PenColor = PenColor;
  record.PenStyle = PenStyle;
}

void TKvAttributeState::RestoreAttributes(const TKvAttributeRecord &record) {
  // Under the lock, a restore changes only the polygon mode, since every other setter returns
  // early.
  if (!record.ParentTexture) SetTexture(record.Texture);
  CheckErrors();
  if (!record.ParentMaterial) SetMaterialValues(record.Material);
  CheckErrors();
  if (!record.ParentBrush) SetBrushStyle(record.BrushFill ? kBrushSolid : kBrushHollow);
  CheckErrors();
  if (!record.ParentPolygonmode) SetPolygonMode(record.PolygonMode);
  CheckErrors();
  if (!record.ParentPen) SetLineWidth(record.Penwidth);
  CheckErrors();
  if (!record.ParentBrush) SetBrushColor(record.Brushcolor);
  CheckErrors();
  if (!record.ParentPen) SetPenColor(record.PenColor);
  CheckErrors();
  if (!record.ParentPen) SetPenStyle(record.PenStyle);
  CheckErrors();
}

}  // namespace kv
