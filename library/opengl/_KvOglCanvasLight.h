// The two helpers of the OpenGL canvas.
//
// TKVOglLight: a light attached to an OpenGL canvas. While the canvas has a context and the light
// is enabled, every property change goes to its OpenGL light at once; enabling it sends its whole
// state. Position and direction are placed in eye coordinates, where a scene point at the stored
// position is drawn (parallel projection).
//
// TOglDisplayList: the canvas's compiled-drawing cache backed by one OpenGL display list per
// identifier; created lazily by the first BeginCompile.
#pragma once

#include <string>

#include "framework/_KVComTypesLight.h"
#include "framework/_KVdeviceDisplayList.h"

namespace kv {

class TKvOglCanvas;

class TKVOglLight : public Tlight {
  KV_DECLARE_CLASS(TKVOglLight)
 public:
  // A disabled light without a canvas.
  explicit TKVOglLight(TComponent *owner = nullptr) : Tlight(owner) {}

  // Attaches the light to canvas (adding it to its light list) or detaches it (nullptr).
  void SetKvOglCanvas(TKvOglCanvas *canvas);
  TKvOglCanvas *GetKvOglCanvas() const { return Canvas; }
  // Forgets the canvas without touching it (the canvas is going away).
  void DropCanvas() { Canvas = nullptr; }
  // Whether the light has a canvas whose Activate succeeds.
  bool IsLive() const;
  // Sends the whole state of the light to OpenGL, inside the canvas's change bracket. Position and
  // direction pass through their text form, so their coordinates are rounded to two decimals.
  void ApplyLight();
  // The position and direction in the text form of a point ("x/y/z", two decimals). Setting one
  // parses the text (a conversion error reaches the caller and changes nothing) and stores it
  // through SetPosition / SetDirection, inside the canvas's change bracket when there is a canvas.
  std::string GetLightPosition() const;
  void SetLightPosition(const std::string &text);
  std::string GetLightDirection() const;
  void SetLightDirection(const std::string &text);

  // Store, then enable or disable the OpenGL light on a live canvas.
  void SetEnabled(bool value) override;
  // Store, then send to a live, enabled light.
  void SetAttenuation(double value) override;
  void SetPosition(const TXyz &value) override;
  void SetDirection(const TXyz &value) override;
  void SetAmbient(TColor value) override;
  void SetDiffuse(TColor value) override;
  void SetSpecular(TColor value) override;
  void SetSpotExponent(double value) override;
  void SetSpotCutOff(double value) override;

 protected:
  // Disables the light and detaches it from its canvas.
  ~TKVOglLight() override;

 private:
  // Sends one colour parameter of the light.
  void SendColor(uint32_t name, TColor color);
  // Whether a value may go to OpenGL now.
  bool Sends() const { return Enabled && IsLive(); }
  TKvOglCanvas *Canvas = nullptr;
};

class TOglDisplayList : public TDisplayList {
 public:
  // The cache of canvas.
  explicit TOglDisplayList(TKvOglCanvas *canvas);
  // Deletes the OpenGL list while the canvas is active.
  ~TOglDisplayList() override;
  // Starts recording into the current list, generating one when it does not exist.
  void BeginCompile(int32_t mode) override;
  // Ends recording; the list is valid.
  void EndCompile() override;
  // Replays the current list when it exists.
  void Call() override;
  // Deletes the current OpenGL list; the stored identifier stays.
  virtual void DeleteList();
  // Forgets the canvas without touching it (the canvas is going away).
  void DropCanvas() { Canvas = nullptr; }

 private:
  // The canvas when it is active, else nullptr.
  TKvOglCanvas *ActiveCanvas() const;
  TKvOglCanvas *Canvas;
};

}  // namespace kv
