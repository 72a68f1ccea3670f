// Texture descriptions and pixel stores.
#include <gtest/gtest.h>

#include "framework/_KVComTypesBitmap.h"
#include "framework_fixture.h"
#include "support/KvError.h"

namespace {

using kvtest::FrameworkTest;
using kvtest::MakeOwned;

using KvTexture = FrameworkTest;

TEST_F(KvTexture, DefaultsAndName) {
  auto t = MakeOwned<kv::Tkvbitmap>();
  EXPECT_EQ(t->GetFilter(), 0x2600);
  EXPECT_EQ(t->GetWidth(), 0);
  EXPECT_EQ(t->GetHeight(), 0);
  EXPECT_TRUE(t->GetRepeating());
  EXPECT_EQ(t->GetShininess(), 1.0);
  EXPECT_EQ(t->GetTranslucent(), 1.0);
  EXPECT_EQ(t->GetPixels(), nullptr);
  // Named uniquely in the "Bitmaps" container, but not placed there.
  EXPECT_EQ(t->GetPathName(), "Bitmap");
  EXPECT_EQ(t->GetParent(), nullptr);
  EXPECT_EQ(kv::BitmapsFolder()->ChildCount(), 0);
}

TEST_F(KvTexture, PixelStoresLiveInTheBitmapsContainer) {
  kv::TKvComponent *folder = kv::BitmapsFolder();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(kv::FindComponentByPath("Bitmaps"), folder);
  EXPECT_EQ(folder->GetChildClass(), kv::TkvbitmapData::StaticClass());
  auto *first = new kv::TkvbitmapData(nullptr, 16);
  auto *second = new kv::TkvbitmapData(nullptr, 4);
  EXPECT_EQ(first->GetPath(), "\\Bitmaps\\Bitmap");
  EXPECT_EQ(second->GetPath(), "\\Bitmaps\\Bitmap0");
  ASSERT_EQ(first->GetSize(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(first->GetData()[i], 0);
  // A texture description made now takes the next free name.
  auto t = MakeOwned<kv::Tkvbitmap>();
  EXPECT_EQ(t->GetPathName(), "Bitmap1");
  // Only pixel stores are accepted in the container.
  auto stranger = MakeOwned<kv::TKvComponent>();
  EXPECT_THROW(stranger->SetParent(folder), kv::EKvError);
  // Stopping frees the stores still there.
  kvtest::TFreeWatcher watcher;
  watcher.Watch(first);
  watcher.Watch(second);
  kv::FinalizeKVComTypes();
  EXPECT_TRUE(watcher.IsGone(first));
  EXPECT_TRUE(watcher.IsGone(second));
  EXPECT_EQ(kv::BitmapsFolder(), nullptr);
}

TEST_F(KvTexture, RecordsAndBrackets) {
  auto t = MakeOwned<kv::Tkvbitmap>();
  int begins = 0, ends = 0;
  t->BeginChangeHook = [&](kv::TKVGraphicObject *) { ++begins; };
  t->EndChangeHook = [&](kv::TKVGraphicObject *) { ++ends; };
  auto *pixels = new kv::TkvbitmapData(nullptr, 8);
  // Storing the pixel reference is no change.
  t->SetPixels(pixels);
  EXPECT_EQ(begins, 0);
  t->SetRepeating(false);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  const kv::TKvTextureRecord values{kv::kFilterLinear, 64, 32, true, 3.5, 0.75, nullptr};
  t->SetRecord(values);
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  kv::TKvTextureRecord back = t->GetRecord();
  EXPECT_EQ(back.Filter, kv::kFilterLinear);
  EXPECT_EQ(back.Width, 64);
  EXPECT_EQ(back.Height, 32);
  EXPECT_TRUE(back.Repeating);
  EXPECT_EQ(back.Shininess, 3.5);
  EXPECT_EQ(back.Translucent, 0.75);
  EXPECT_EQ(back.Pixels, nullptr);
  pixels->Free();
}

// A texture description never keeps a reference to a freed pixel store.
TEST_F(KvTexture, AFreedPixelStoreLeavesNoDanglingReference) {
  auto a = MakeOwned<kv::Tkvbitmap>();
  auto b = MakeOwned<kv::Tkvbitmap>();
  auto *pixels = new kv::TkvbitmapData(nullptr, 8);
  a->SetPixels(pixels);
  b->SetRecord(a->GetRecord());
  ASSERT_EQ(b->GetPixels(), pixels);
  pixels->Free();
  EXPECT_EQ(a->GetPixels(), nullptr);
  EXPECT_EQ(b->GetPixels(), nullptr);
}

}  // namespace
