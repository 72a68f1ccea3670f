// Texture descriptions (Tkvbitmap) and the pixel stores they refer to (TkvbitmapData). Pixel stores
// live as children of the "Bitmaps" container, which frees those still there when it is freed at
// shutdown; several texture descriptions may share one store.
//
// InitializeKVComTypes creates the "Bitmaps" container (after InitializeKVPlatform);
// FinalizeKVComTypes frees it (before FinalizeKVPlatform).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/_KVComTypesGraphicObject.h"

namespace kv {

// OpenGL texture filters a description may name.
constexpr int32_t kFilterNearest = 0x2600;
constexpr int32_t kFilterLinear = 0x2601;

// A block of pixel memory. It names itself "Bitmap", "Bitmap0", ... (unique in the "Bitmaps"
// container) and places itself in that container.
class TkvbitmapData : public TKvComponent {
  KV_DECLARE_CLASS(TkvbitmapData)
 public:
  // A store of size zero-filled bytes (none for a negative size).
  explicit TkvbitmapData(TComponent *owner = nullptr, int64_t size = 0);

  int64_t GetSize() const { return static_cast<int64_t>(Bitmap.size()); }
  uint8_t *GetData() { return Bitmap.data(); }
  const uint8_t *GetData() const { return Bitmap.data(); }

 protected:
  ~TkvbitmapData() override = default;

  std::vector<uint8_t> Bitmap;  // the pixel memory
};

// The values of a texture description, in the order SetRecord applies them.
struct TKvTextureRecord {
  int32_t Filter;
  int32_t Width;
  int32_t Height;
  bool Repeating;
  double Shininess;
  double Translucent;
  TkvbitmapData *Pixels;
};

// A texture description: filter, size, repetition, shininess, translucency and the pixel store.
// Its path name is unique in the "Bitmaps" container, but it is not placed there.
class Tkvbitmap : public TKVGraphicObject {
  KV_DECLARE_CLASS(Tkvbitmap)
 public:
  explicit Tkvbitmap(TComponent *owner = nullptr);

  int32_t GetFilter() const { return Filter; }
  int32_t GetWidth() const { return Width; }
  int32_t GetHeight() const { return Height; }
  bool GetRepeating() const { return Repeating; }
  double GetShininess() const { return Shininess; }
  double GetTranslucent() const { return Translucent; }
  TkvbitmapData *GetPixels() const { return Pixels; }

  // Each of these stores its value inside one change bracket.
  void SetFilter(int32_t value) { StoreInBracket(Filter, value); }
  void SetWidth(int32_t value) { StoreInBracket(Width, value); }
  void SetHeight(int32_t value) { StoreInBracket(Height, value); }
  void SetRepeating(bool value) { StoreInBracket(Repeating, value); }
  void SetShininess(double value) { StoreInBracket(Shininess, value); }
  void SetTranslucent(double value) { StoreInBracket(Translucent, value); }
  // Stores the pixel reference without a change bracket. The reference is cleared by itself when
  // the store is freed, so it never dangles.
  void SetPixels(TkvbitmapData *pixels);

  TKvTextureRecord GetRecord() const;
  // Stores all seven values inside one change bracket.
  void SetRecord(const TKvTextureRecord &record);

 protected:
  ~Tkvbitmap() override;
  // Clears Pixels when the store goes away.
  void Notification(TComponent *component, TOperation operation) override;

  int32_t Filter = kFilterNearest;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Repeating = true;
  double Shininess = 1.0;
  double Translucent = 1.0;
  TkvbitmapData *Pixels = nullptr;
};

// The "Bitmaps" container; nullptr before InitializeKVComTypes and after FinalizeKVComTypes.
TKvComponent *BitmapsFolder();
// Creates the "Bitmaps" container (root-level, ChildClass TkvbitmapData); nothing when it exists.
void InitializeKVComTypes();
// Frees the "Bitmaps" container and the pixel stores still in it.
void FinalizeKVComTypes();

}  // namespace kv
