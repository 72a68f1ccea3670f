// Test support for devices and scenes: the framework started with the "Devices" container, a
// device bound to a stand-in window, and a graphic object that logs its paints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/_KVdevice.h"
#include "framework/_KVdeviceFramework.h"
#include "framework/_KVdeviceGround.h"
#include "framework_fixture.h"

namespace kvtest {

// A device with access to its window stand-in.
class TTestDevice : public kv::TKVDevice {
 public:
  TTestDevice() : kv::TKVDevice(nullptr) {}
  // Client rectangle the stand-in window reports.
  void SetClientRect(const kv::TKvRect &rect) { WindowClientRect = rect; }
  std::function<void()> OnBeginPaint;
  int32_t Paints = 0;
  void BeginPaint() override {
    kv::TKVDevice::BeginPaint();
    ++Paints;
    if (OnBeginPaint) OnBeginPaint();
  }
};

// A graphic object that appends its name to a log when it paints, with the device state it sees.
class TLogGrob : public kv::TKvGrob {
 public:
  TLogGrob(std::vector<std::string> &log, const std::string &name) : kv::TKvGrob(nullptr), Log(log) {
    SetPathName(name);
  }
  std::vector<std::string> &Log;
  std::function<void(TLogGrob *)> Body;
  std::function<void(TLogGrob *)> MeasureBody;
  kv::TColor SeenPen = -1;
  kv::TXyzMatrix SeenModel = kv::IdentityMatrix;
  bool SeenOverlay = false;
  // Paints made to measure the object (screen-rectangle mode).
  int32_t Measures = 0;
  void PaintContent() override {
    kv::TKVDevice *device = GetDevice();
    if (device->GetRenderMode() == kv::kRenderModeScreenRect) {
      ++Measures;
      if (MeasureBody) MeasureBody(this);
      return;
    }
    Log.push_back(GetPathName());
    SeenPen = device->GetPenColor();
    SeenModel = device->GetModelMatrix();
    SeenOverlay = device->GetOverlayMode();
    if (Body) Body(this);
  }
};

// The framework with devices; Device is bound to a window and has a 200 x 100 viewport.
class DeviceTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    kv::InitializeKVDevice();
    Device = new TTestDevice();
    Device->SetClientRect(kv::TKvRect{0, 0, 200, 100});
    Device->SetWindowHandle(&window_);
    Device->WindowRequests = kv::TKvWindowRequests{};
  }
  void TearDown() override {
    // Graphic objects outlive their ground: free the attached ones still alive, last first.
    for (auto it = attached_.rbegin(); it != attached_.rend(); ++it)
      if (!watcher_.IsGone(*it)) (*it)->Free();
    Device->Free();
    kv::FinalizeKVDevice();
    FrameworkTest::TearDown();
  }
  // A logging object attached below parent.
  TLogGrob *Attach(kv::TKvEntity *parent, const std::string &name) {
    auto *grob = new TLogGrob(PaintLog, name);
    watcher_.Watch(grob);
    attached_.push_back(grob);
    grob->SetParentEntity(parent);
    return grob;
  }

  TTestDevice *Device = nullptr;
  std::vector<std::string> PaintLog;

 private:
  int window_ = 0;
  TFreeWatcher watcher_;
  std::vector<TLogGrob *> attached_;
};

}  // namespace kvtest
