#include "opengl/_kvoglhiddenbuffer.h"

#include "framework/_KVdeviceGround.h"
#include "geometry/GrowArray.h"
#include "opengl/_KvOglCanvas.h"
#include "opengl/_KvOglCanvasLight.h"
#include "opengl/kvopengl.h"

namespace kv {

KV_DEFINE_CLASS(Tmygrob, TKvGrob)

void Tmygrob::PaintContent() {
  if (Buffer == nullptr) return;
  TKvOglCanvas *canvas = Buffer->Canvas();
  // A hole's entry repeats its contour right after it; the contour with all its rings is drawn
  // once, which gives the same picture as drawing it once per entry.
  const TlistOFxyzArray *previous = nullptr;
  for (TlistOFxyzArray *contour : Buffer->ContourList()) {
    if (contour != previous) canvas->DrawPolygons(*contour);
    previous = contour;
  }
}

TOglhiddenbuffer::TOglhiddenbuffer(TWindowHandle window) {
  Canvas_ = new TKvOglCanvas(nullptr);
  try {
    Grob = new Tmygrob(nullptr);
    Grob->Buffer = this;
    Grob->SetParentEntity(Canvas_->GetStdGround());
    Canvas_->SetBackgroundColor(kColorWhite);
    if (window != nullptr) Canvas_->SetWindowHandle(window);
    DisplayList = std::make_unique<TOglDisplayList>(Canvas_);
    Current = nullptr;
    auto *light = new TKVOglLight(nullptr);
    Canvas_->AddLight(light);
    Tlight *first = Canvas_->GetLights().Light(0);
    first->SetEnabled(false);
    first->SetPosition(TXyz{1, 1, 5});
    // The flag follows the mode the canvas starts in, so that a settings record read and
    // written back unchanged keeps hidden-line removal on.
    Canvas_->SetHiddenLineMode(true);
    HiddenLineFlag = true;
    Canvas_->SetAutoCompile(false);
    Canvas_->SetPenColor(kColorBlack);
  } catch (...) {
    DisplayList.reset();
    Canvas_->Free();
    if (Grob != nullptr) Grob->Free();
    throw;
  }
}

TOglhiddenbuffer::~TOglhiddenbuffer() {
  try {
    Clear();
  } catch (...) {
  }
  Grob->Buffer = nullptr;
  DisplayList.reset();
  // A destroyed ground lets its children go instead of freeing them: the scene object leaves
  // the scene with the canvas and is freed here.
  Canvas_->Free();
  Grob->Free();
}

void TOglhiddenbuffer::Clear() {
  List.clear();
  Owned.clear();
  DisplayList->SetValid(false);
  Current = nullptr;
}

namespace {

// A ring of n points copied from points.
void CopyRing(TlistOFxyzArray &contour, int32_t n, const TXyz *points) {
  TGrowArray &ring = contour.AddArray();
  GrowArrayAssign(ring, GrowArrayView(points, sizeof(TXyz), n));
}

}  // namespace

int32_t TOglhiddenbuffer::AddContour(int32_t n, const TXyz *points) {
  auto contour = std::make_unique<TlistOFxyzArray>();
  CopyRing(*contour, n, points);
  List.reserve(List.size() + 1);
  Current = contour.get();
  Owned.push_back(std::move(contour));
  List.push_back(Current);
  DisplayList->SetValid(false);
  return static_cast<int32_t>(List.size()) - 1;
}

int32_t TOglhiddenbuffer::AddHole(int32_t n, const TXyz *points) {
  if (Current == nullptr) return -1;
  List.reserve(List.size() + 1);
  CopyRing(*Current, n, points);
  List.push_back(Current);
  DisplayList->SetValid(false);
  return static_cast<int32_t>(List.size()) - 1;
}

void TOglhiddenbuffer::SetChanging(bool changing) {
  ChangeCount += changing ? 1 : -1;
  LastChange = changing;
  if (ChangeCount == 0) Changed();
}

void TOglhiddenbuffer::Changed() {
  Canvas_->Invalidate();
}

void TOglhiddenbuffer::ProjectionBaseChanged(const TXyzBase &base) {
  SetChanging(true);
  Canvas_->SetProjectionBase(base);
  SetChanging(false);
}

void TOglhiddenbuffer::SetViewPort(const TKvRect &rect) {
  Canvas_->SetViewport(rect);
}

void TOglhiddenbuffer::Draw() {
  Canvas_->Paint();
}

bool TOglhiddenbuffer::GetClockWise() const {
  return Canvas_->GetClockWise();
}

void TOglhiddenbuffer::SetClockWise(bool clockWise) {
  if (clockWise == Canvas_->GetClockWise()) return;
  DisplayList->SetValid(false);
  Canvas_->SetClockWise(clockWise);
  Changed();
}

void TOglhiddenbuffer::SetHiddenLineRemoval(bool on) {
  if (on && gl::glPolygonOffset == nullptr) return;
  HiddenLineFlag = on;
  Canvas_->SetHiddenLineMode(on);
  Changed();
}

double TOglhiddenbuffer::GetUnitsPerCM() const {
  return Canvas_->GetUnitsPerCM();
}

void TOglhiddenbuffer::SetUnitsPerCM(double value) {
  Canvas_->SetUnitsPerCM(value);
}

TColor TOglhiddenbuffer::GetPenColor() const {
  return Canvas_->GetPenColor();
}

void TOglhiddenbuffer::SetPenColor(TColor color) {
  Canvas_->SetPenColor(color);
}

}  // namespace kv
