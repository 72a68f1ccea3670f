/*
 * Stores and loads a light as the packed 89-byte TLightRecord, converts position and direction to
 * and from point text, and frees the lights still in a TLights list. Save and load build the byte
 * image one field at a time at the record's offsetof positions using little-endian helpers, so the
 * stored form does not depend on the host's byte order or alignment. Load then applies each value
 * through the virtual setters, so a back-end light passes them on.
 */
#include "framework/_KVComTypesLight.h"

#include <cstring>

#include "geometry/PointText.h"

namespace kv {

KV_DEFINE_CLASS(Tlight, TKvComponent)

namespace {
constexpr size_t kLightRecordSize = sizeof(TLightRecord);

// Little-endian byte images of the record's field types.
void PutU64(uint8_t *at, uint64_t v) {
  // Byte i holds bits 8i to 8i+7, e.g. 0x0102 is written as 02 01 followed by six zero bytes.
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetU64(const uint8_t *at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  return v;
}
void PutDouble(uint8_t *at, double d) {
  uint64_t v;
  // memcpy copies the double's eight bytes into an integer so they can be written byte by byte.
  std::memcpy(&v, &d, sizeof v);
  PutU64(at, v);
}
double GetDouble(const uint8_t *at) {
  uint64_t v = GetU64(at);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
void PutI32(uint8_t *at, int32_t value) {
  // The value goes through uint32_t so the shifts are well defined; -1 is written as FF FF FF FF.
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
int32_t GetI32(const uint8_t *at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}
// x, y and z take bytes 0, 8 and 16 of the point's 24 bytes.
void PutXyz(uint8_t *at, const TXyz &p) {
  PutDouble(at, p.x);
  PutDouble(at + 8, p.y);
  PutDouble(at + 16, p.z);
}
TXyz GetXyz(const uint8_t *at) {
  return {GetDouble(at), GetDouble(at + 8), GetDouble(at + 16)};
}
}  // namespace

void Tlight::SaveValues(TStream &stream) {
  uint8_t block[kLightRecordSize];
  PutXyz(block + offsetof(TLightRecord, Position), GetPosition());
  PutXyz(block + offsetof(TLightRecord, Direction), GetDirection());
  // Enabled is written as 1 or 0; on load any nonzero byte counts as true.
  block[offsetof(TLightRecord, Enabled)] = GetEnabled() ? 1 : 0;
  PutDouble(block + offsetof(TLightRecord, SpotExponent), GetSpotExponent());
  PutDouble(block + offsetof(TLightRecord, SpotCutOff), GetSpotCutOff());
  PutI32(block + offsetof(TLightRecord, Ambient), GetAmbient());
  PutI32(block + offsetof(TLightRecord, Diffuse), GetDiffuse());
  PutI32(block + offsetof(TLightRecord, Specular), GetSpecular());
  PutDouble(block + offsetof(TLightRecord, Attenuation), GetAttenuation());
  PutI32(block + offsetof(TLightRecord, AttenuationKind), GetAttenuationKind());
  stream.WriteBuffer(block, kLightRecordSize);
}

void Tlight::LoadValues(TStream &stream) {
  uint8_t block[kLightRecordSize];
  // The whole record is read before any setter runs, so a short stream raises before the light
  // changes.
  stream.ReadBuffer(block, kLightRecordSize);
  SetPosition(GetXyz(block + offsetof(TLightRecord, Position)));
  SetDirection(GetXyz(block + offsetof(TLightRecord, Direction)));
  SetEnabled(block[offsetof(TLightRecord, Enabled)] != 0);
  SetSpotExponent(GetDouble(block + offsetof(TLightRecord, SpotExponent)));
  SetSpotCutOff(GetDouble(block + offsetof(TLightRecord, SpotCutOff)));
  SetAmbient(GetI32(block + offsetof(TLightRecord, Ambient)));
  SetDiffuse(GetI32(block + offsetof(TLightRecord, Diffuse)));
  SetSpecular(GetI32(block + offsetof(TLightRecord, Specular)));
  // The kind is set first, so an overriding SetAttenuation already sees the loaded kind.
  SetAttenuationKind(GetI32(block + offsetof(TLightRecord, AttenuationKind)));
  SetAttenuation(GetDouble(block + offsetof(TLightRecord, Attenuation)));
}

std::string Tlight::GetLightPosition() const {
  return XyzToStr(GetPosition());
}

std::string Tlight::GetLightDirection() const {
  return XyzToStr(GetDirection());
}

void Tlight::SetLightPosition(const std::string &text) {
  TXyz p = GetPosition();
  // If StrToXyz raises, SetPosition is never reached, so the light keeps its position.
  StrToXyz(text, p);
  SetPosition(p);
}

void Tlight::SetLightDirection(const std::string &text) {
  TXyz p = GetDirection();
  StrToXyz(text, p);
  SetDirection(p);
}

TLights::~TLights() {
  // The lights are taken from last to first, and each is deleted from the list before it is freed,
  // so the list never holds a freed light; an exception from Free is swallowed so the rest are
  // still freed.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    Tlight *light = Get(i);
    Delete(i);
    try {
      if (light != nullptr) light->Free();
    } catch (...) {
    }
  }
}

}  // namespace kv
