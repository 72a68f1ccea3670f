/*
 * Each material setter stores its value in one change bracket; GetRecord and SetRecord move all
 * six values through the virtual getters and setters, so an override sees them.
 */
#include "framework/_KVComTypesMaterial.h"

namespace kv {

KV_DEFINE_CLASS(TKVmaterial, TKVGraphicObject)

void TKVmaterial::SetTranslucent(double value) {
  StoreInBracket(Translucent, value);
}

void TKVmaterial::SetAmbient(TColor value) {
  StoreInBracket(Ambient, value);
}

void TKVmaterial::SetDiffuse(TColor value) {
  StoreInBracket(Diffuse, value);
}

void TKVmaterial::SetSpecular(TColor value) {
  StoreInBracket(Specular, value);
}

void TKVmaterial::SetEmission(TColor value) {
  StoreInBracket(Emission, value);
}

void TKVmaterial::SetShininess(double value) {
  StoreInBracket(Shininess, value);
}

TKvMaterialRecord TKVmaterial::GetRecord() const {
  return {GetAmbient(), GetDiffuse(), GetSpecular(), GetEmission(), GetShininess(), GetTranslucent()};
}

void TKVmaterial::SetRecord(const TKvMaterialRecord &record) {
  Changing(true);
  try {
    SetAmbient(record.Ambient);
    SetDiffuse(record.Diffuse);
    SetSpecular(record.Specular);
    SetEmission(record.Emission);
    SetShininess(record.Shininess);
    SetTranslucent(record.Translucent);
  } catch (...) {
    // If a setter throws, the outer bracket is closed before rethrowing, and the values already
    // set stay in place.
    Changing(false);
    throw;
  }
  Changing(false);
}

}  // namespace kv
