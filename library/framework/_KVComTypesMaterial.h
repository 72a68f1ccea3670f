// TKVmaterial: the surface colours and shininess a device lights its faces with.
#pragma once

#include "framework/_KVComTypesGraphicObject.h"
#include "framework/_KVPlatformGraphics.h"

namespace kv {

// The values of a material, in the order SetRecord applies them.
struct TKvMaterialRecord {
  TColor Ambient;
  TColor Diffuse;
  TColor Specular;
  TColor Emission;
  double Shininess;
  double Translucent;
};

class TKVmaterial : public TKVGraphicObject {
  KV_DECLARE_CLASS(TKVmaterial)
 public:
  explicit TKVmaterial(TComponent *owner = nullptr) : TKVGraphicObject(owner) {}

  // Each setter stores its value inside one change bracket, also when the value is unchanged.
  virtual double GetTranslucent() const { return Translucent; }
  virtual void SetTranslucent(double value);
  virtual TColor GetAmbient() const { return Ambient; }
  virtual void SetAmbient(TColor value);
  virtual TColor GetDiffuse() const { return Diffuse; }
  virtual void SetDiffuse(TColor value);
  virtual TColor GetSpecular() const { return Specular; }
  virtual void SetSpecular(TColor value);
  virtual TColor GetEmission() const { return Emission; }
  virtual void SetEmission(TColor value);
  virtual double GetShininess() const { return Shininess; }
  virtual void SetShininess(double value);

  // All six values.
  TKvMaterialRecord GetRecord() const;
  // Applies the six values through the setters inside one change bracket, so that listeners hear
  // one begin and one end of change.
  void SetRecord(const TKvMaterialRecord &record);

 protected:
  ~TKVmaterial() override = default;

  TColor Ambient = kColorWhite;
  TColor Diffuse = kColorGray;
  TColor Specular = kColorGray;
  TColor Emission = kColorGray;
  double Shininess = 0.2;
  double Translucent = 1.0;
};

}  // namespace kv
