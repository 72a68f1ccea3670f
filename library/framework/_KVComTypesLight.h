// Tlight: one light of a device (position, spot direction and cone, colours, attenuation, on or
// off), and TLights, the list of lights a device owns. Tlight only stores its values; a back-end
// light overrides the accessors to pass each value on as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/_KVPlatformComponent.h"
#include "framework/_KVPlatformGraphics.h"
#include "framework/_KVPlatformList.h"
#include "framework/_KVPlatformStream.h"
#include "geometry/Xyz.h"

namespace kv {

// OpenGL attenuation parameters a light's Attenuation may stand for.
constexpr int32_t kConstantAttenuation = 0x1207;
constexpr int32_t kLinearAttenuation = 0x1208;
constexpr int32_t kQuadraticAttenuation = 0x1209;

// The stored form of a light: 89 bytes, little-endian, no padding. LightNumber is not stored.
#pragma pack(push, 1)
struct TLightRecord {
  TXyz Position;
  TXyz Direction;
  uint8_t Enabled;
  double SpotExponent;
  double SpotCutOff;
  int32_t Ambient;
  int32_t Diffuse;
  int32_t Specular;
  double Attenuation;
  int32_t AttenuationKind;
};
#pragma pack(pop)
static_assert(sizeof(TLightRecord) == 89, "a stored light is 89 bytes");
static_assert(offsetof(TLightRecord, Direction) == 24, "Direction follows the three doubles of Position");
static_assert(offsetof(TLightRecord, Enabled) == 48, "Enabled is one byte at 48");
static_assert(offsetof(TLightRecord, SpotExponent) == 49, "SpotExponent follows Enabled unpadded");
static_assert(offsetof(TLightRecord, SpotCutOff) == 57, "SpotCutOff at 57");
static_assert(offsetof(TLightRecord, Ambient) == 65, "Ambient at 65");
static_assert(offsetof(TLightRecord, Diffuse) == 69, "Diffuse at 69");
static_assert(offsetof(TLightRecord, Specular) == 73, "Specular at 73");
static_assert(offsetof(TLightRecord, Attenuation) == 77, "Attenuation at 77");
static_assert(offsetof(TLightRecord, AttenuationKind) == 85, "AttenuationKind at 85, ending at 89");

class Tlight : public TKvComponent {
  KV_DECLARE_CLASS(Tlight)
 public:
  explicit Tlight(TComponent *owner = nullptr) : TKvComponent(owner) {}

  // Number of the back-end light the light is bound to; -1 while unbound.
  int32_t LightNumber = -1;

  // The getters return the field; the setters store it and do nothing else (no change bracket).
  virtual double GetAttenuation() const { return Attenuation; }
  virtual void SetAttenuation(double value) { Attenuation = value; }
  virtual int32_t GetAttenuationKind() const { return AttenuationKind; }
  virtual void SetAttenuationKind(int32_t value) { AttenuationKind = value; }
  virtual TXyz GetPosition() const { return Position; }
  virtual void SetPosition(const TXyz &value) { Position = value; }
  virtual void SetDirection(const TXyz &value) { Direction = value; }
  virtual TXyz GetDirection() const { return Direction; }
  virtual void SetEnabled(bool value) { Enabled = value; }
  virtual TColor GetAmbient() const { return Ambient; }
  virtual void SetAmbient(TColor value) { Ambient = value; }
  virtual TColor GetDiffuse() const { return Diffuse; }
  virtual void SetDiffuse(TColor value) { Diffuse = value; }
  virtual TColor GetSpecular() const { return Specular; }
  virtual void SetSpecular(TColor value) { Specular = value; }
  virtual void SetSpotExponent(double value) { SpotExponent = value; }
  virtual void SetSpotCutOff(double value) { SpotCutOff = value; }
  virtual double GetSpotExponent() const { return SpotExponent; }
  virtual double GetSpotCutOff() const { return SpotCutOff; }
  bool GetEnabled() const { return Enabled; }

  // Reads the 89-byte record at the stream's position and applies it through the setters (the
  // attenuation kind before the attenuation). Raises "Stream read error", leaving the light
  // unchanged, when fewer than 89 bytes are left.
  virtual void LoadValues(TStream &stream);
  // Writes the 89-byte record at the stream's position.
  virtual void SaveValues(TStream &stream);

  // Position and direction in the point text form "x/y/z" ('.' as decimal separator).
  std::string GetLightPosition() const;
  std::string GetLightDirection() const;
  // Parse the point text form; raise EConvertError and change nothing on malformed text.
  void SetLightPosition(const std::string &text);
  void SetLightDirection(const std::string &text);

 protected:
  ~Tlight() override = default;

  TXyz Position{0, 0, 2};
  TXyz Direction{0, 0, -1};
  bool Enabled = false;
  double SpotExponent = 1.0;
  double SpotCutOff = 180.0;  // degrees; 180 means no cone
  TColor Ambient = kColorWhite;
  TColor Diffuse = kColorWhite;
  TColor Specular = kColorWhite;
  double Attenuation = 1.0;
  int32_t AttenuationKind = kLinearAttenuation;
};

// The lights of a device. The list owns them: destroying it frees every light still in it, from
// the last to the first. A light removed from the list is no longer its concern.
class TLights : public TList<Tlight> {
 public:
  TLights() = default;
  ~TLights() override;
  TLights(const TLights &) = delete;
  TLights &operator=(const TLights &) = delete;

  // The light at index; raises the list index error outside the list.
  Tlight *Light(int32_t index) const { return Get(index); }
};

}  // namespace kv
