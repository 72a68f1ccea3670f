/*
 * Keeps one attribute set: an owned material and texture description plus pen, brush and
 * polygon-mode fields, each group with a Parent switch. The pen and polygon-mode setters go
 * through StoreOwnValue, and SetMaterial and SetTexture copy values into the owned parts instead
 * of keeping the given objects. Resolve gathers everything into a TKvAttributeRecord.
 */
#include "framework/_KVComTypesAttributes.h"

namespace kv {

KV_DEFINE_CLASS(TKVattributes, TKVGraphicObject)

TKVattributes::TKVattributes(TComponent *owner) : TKVGraphicObject(owner) {
  Texture = new Tkvbitmap(nullptr);
  // If constructing Material throws, the destructor does not run, so Texture is freed here before
  // the exception goes on.
  try {
    Material = new TKVmaterial(nullptr);
  } catch (...) {
    FreeAndNil(Texture);
    throw;
  }
}

TKVattributes::~TKVattributes() {
  // Each part is freed in its own try, so an exception while freeing Material still lets Texture
  // be freed; both exceptions are swallowed.
  try {
    FreeAndNil(Material);
  } catch (...) {
  }
  try {
    FreeAndNil(Texture);
  } catch (...) {
  }
}

template <class T>
void TKVattributes::StoreOwnValue(T &field, const T &value, bool &parentSwitch) {
  Changing(true);
  field = value;
  // Clearing the switch makes the whole group own-valued: setting only PenColor also makes
  // PenStyle and Penwidth apply with their current values.
  parentSwitch = false;
  Changing(false);
}

void TKVattributes::SetPenColor(TColor value) {
  StoreOwnValue(PenColor, value, ParentPen);
}

void TKVattributes::SetPenStyle(TPenStyle value) {
  StoreOwnValue(PenStyle, value, ParentPen);
}

void TKVattributes::SetPenwidth(int32_t value) {
  StoreOwnValue(Penwidth, value, ParentPen);
}

void TKVattributes::SetPolygonMode(int32_t value) {
  StoreOwnValue(PolygonMode, value, ParentPolygonmode);
}

void TKVattributes::SetMaterial(TKVmaterial *material) {
  if (material == nullptr) return;
  // The values are read before the bracket opens; when material is the own Material, SetRecord
  // writes its own values back.
  TKvMaterialRecord values = material->GetRecord();
  Changing(true);
  try {
    Material->SetRecord(values);
  } catch (...) {
    // The bracket is closed before rethrowing so begin and end stay paired; ParentMaterial then
    // stays as it was.
    Changing(false);
    throw;
  }
  ParentMaterial = false;
  Changing(false);
}

void TKVattributes::SetTexture(Tkvbitmap *texture) {
  // The given values are read before the own pixel reference is cleared, so that setting the own
  // texture again keeps its pixels.
  bool given = texture != nullptr;
  TKvTextureRecord values = given ? texture->GetRecord() : Texture->GetRecord();
  Changing(true);
  try {
    Texture->SetPixels(nullptr);
    // For nullptr the values read above are not applied, and ParentTexture keeps its value.
    if (given) {
      Texture->SetRecord(values);
      ParentTexture = false;
    }
  } catch (...) {
    Changing(false);
    throw;
  }
  Changing(false);
}

void TKVattributes::Resolve(TKvAttributeRecord &record) const {
  // The texture goes in as a pointer, so later changes to it show through the record; the material
  // is copied as values.
  record.Texture = Texture;
  record.Material = Material->GetRecord();
  record.BrushFill = BrushFill;
  record.ParentMaterial = ParentMaterial;
  record.ParentTexture = ParentTexture;
  record.ParentBrush = ParentBrush;
  record.ParentPolygonmode = ParentPolygonmode;
  record.ParentPen = ParentPen;
  record.PolygonMode = PolygonMode;
  record.Penwidth = Penwidth;
  record.Brushcolor = Brushcolor;
  record.PenColor = PenColor;
  record.PenStyle = PenStyle;
}

}  // namespace kv
