/*
 * Implements texture descriptions, pixel stores and the process-wide "Bitmaps" container. A
 * description holds its store through a free notification: SetPixels moves the notification from
 * the old store to the new, Notification clears the pointer when the store is freed, and the
 * destructor drops it. InitializeKVComTypes creates the container once and FinalizeKVComTypes
 * frees it.
 */
#include "framework/_KVComTypesBitmap.h"

namespace kv {

KV_DEFINE_CLASS(TkvbitmapData, TKvComponent)
KV_DEFINE_CLASS(Tkvbitmap, TKVGraphicObject)

namespace {
TKvComponent *gBitmapsFolder = nullptr;
}  // namespace

TkvbitmapData::TkvbitmapData(TComponent *owner, int64_t size)
    : TKvComponent(owner), Bitmap(static_cast<size_t>(size > 0 ? size : 0), 0) {
  SetPathName(UniqueName("Bitmap", gBitmapsFolder));
  SetParent(gBitmapsFolder);
}

Tkvbitmap::Tkvbitmap(TComponent *owner) : TKVGraphicObject(owner) {
  SetPathName(UniqueName("Bitmap", gBitmapsFolder));
}

Tkvbitmap::~Tkvbitmap() {
  if (Pixels != nullptr) Pixels->RemoveFreeNotification(this);
}

void Tkvbitmap::SetPixels(TkvbitmapData *pixels) {
  // The same store returns early, so its notification is not removed and added again.
  if (pixels == Pixels) return;
  if (Pixels != nullptr) Pixels->RemoveFreeNotification(this);
  Pixels = pixels;
  if (Pixels != nullptr) Pixels->FreeNotification(this);
}

void Tkvbitmap::Notification(TComponent *component, TOperation operation) {
  TKVGraphicObject::Notification(component, operation);
  if (operation == kOpRemove && component != nullptr && component == Pixels) Pixels = nullptr;
}

TKvTextureRecord Tkvbitmap::GetRecord() const {
  return {Filter, Width, Height, Repeating, Shininess, Translucent, Pixels};
}

void Tkvbitmap::SetRecord(const TKvTextureRecord &record) {
  Changing(true);
  Filter = record.Filter;
  Width = record.Width;
  Height = record.Height;
  Repeating = record.Repeating;
  Shininess = record.Shininess;
  Translucent = record.Translucent;
  // The pixel reference is set inside this bracket, so it is reported together with the other six
  // values.
  SetPixels(record.Pixels);
  Changing(false);
}

TKvComponent *BitmapsFolder() {
  return gBitmapsFolder;
}

void InitializeKVComTypes() {
  // A second call returns here and does not replace the existing container.
  if (gBitmapsFolder != nullptr) return;
  auto *folder = new TKvComponent(nullptr);
  folder->SetName("Bitmaps");
  folder->SetChildClass(TkvbitmapData::StaticClass());
  gBitmapsFolder = folder;
}

void FinalizeKVComTypes() {
  FreeAndNil(gBitmapsFolder);
}

}  // namespace kv
