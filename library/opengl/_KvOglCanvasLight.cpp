/*
 * Gives the OpenGL canvas its lights and its compiled-drawing cache. Each TKVOglLight setter
 * stores the value through Tlight, then, when Sends() holds, passes it to OpenGL under the light's
 * number and invalidates the canvas. SetKvOglCanvas links the light to its canvas and then
 * re-sends the enabled state and every property. TOglDisplayList drives glNewList, glEndList and
 * glCallList in the canvas's context. Without a canvas it falls back to TDisplayList.
 */
#include "opengl/_KvOglCanvasLight.h"

#include <cmath>

#include "framework/_KVComTypesColor.h"
#include "geometry/Base.h"
#include "geometry/PointText.h"
#include "opengl/_KvOglCanvas.h"
#include "opengl/kvopengl.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKVOglLight, Tlight)

TKVOglLight::~TKVOglLight() {
  // Destructors must not throw, so failures while disabling and detaching are swallowed.
  try {
    SetEnabled(false);
    SetKvOglCanvas(nullptr);
  } catch (...) {
  }
}

// A light is live only while its canvas can make its rendering context current.
bool TKVOglLight::IsLive() const {
  return Canvas != nullptr && Canvas->Activate();
}

void TKVOglLight::SetKvOglCanvas(TKvOglCanvas *canvas) {
  // Detaching first disables the light, while Canvas is still set, so SetEnabled can still issue
  // glDisable. Then it leaves the canvas's light list.
  if (canvas == nullptr) {
    TKvOglCanvas *old = Canvas;
    if (old == nullptr) return;
    try {
      if (Enabled) SetEnabled(false);
      old->RemoveLight(this);
      Canvas = nullptr;
    } catch (const std::exception &) {
      ShowMessage(("error destroying light :" + std::to_string(LightNumber - 0x4000)).c_str());
    }
    return;
  }
  Canvas = canvas;
  // The scan keeps AddLight from listing the light twice when it is already in the canvas's list.
  bool listed = false;
  for (int32_t i = 0; i < canvas->GetLights().Count(); ++i)
    listed = listed || canvas->GetLights().Light(i) == this;
  if (!listed) canvas->AddLight(this);
  // Re-applies the stored enabled state, now that a canvas exists to receive it.
  SetEnabled(Enabled);
  if (Sends()) ApplyLight();
  if (IsLive()) canvas->Invalidate();
}

namespace {

// Runs body inside canvas's change bracket (when there is a canvas), closing it on every way out.
template <class Body>
void InCanvasBracket(TKvOglCanvas *canvas, Body &&body) {
  // With no canvas, the body runs without a change bracket.
  if (canvas == nullptr) return body();
  canvas->Changing(true);
  // Changing(false) runs on both the normal and the throwing path, so Changing(true) is always
  // matched.
  try {
    body();
  } catch (...) {
    canvas->Changing(false);
    throw;
  }
  canvas->Changing(false);
}

}  // namespace

std::string TKVOglLight::GetLightPosition() const {
  return XyzToStr(Position);
}

void TKVOglLight::SetLightPosition(const std::string &text) {
  InCanvasBracket(Canvas, [&] {
    // p starts as the current position before StrToXyz fills it from text.
    TXyz p = Position;
    StrToXyz(text, p);
    SetPosition(p);
  });
}

std::string TKVOglLight::GetLightDirection() const {
  return XyzToStr(Direction);
}

void TKVOglLight::SetLightDirection(const std::string &text) {
  InCanvasBracket(Canvas, [&] {
    TXyz d = Direction;
    StrToXyz(text, d);
    SetDirection(d);
  });
}

void TKVOglLight::ApplyLight() {
  if (Canvas == nullptr) return;
  Canvas->Changing(true);
  try {
    // Position and direction go through their text forms so that the bracketed setters send them
    // again. The OpenGL error is read once, after the outer bracket closes.
    SetLightPosition(GetLightPosition());
    SetLightDirection(GetLightDirection());
    SetAmbient(Ambient);
    SetDiffuse(Diffuse);
    SetSpecular(Specular);
    SetAttenuation(Attenuation);
    SetSpotCutOff(SpotCutOff);
    SetSpotExponent(SpotExponent);
  } catch (...) {
    Canvas->Changing(false);
    throw;
  }
  Canvas->Changing(false);
  Canvas->ReportGLError();
}

void TKVOglLight::SetEnabled(bool value) {
  Tlight::SetEnabled(value);
  // Nothing reaches OpenGL until the light has a positive number and a current context.
  if (Canvas == nullptr || !Canvas->Activate() || LightNumber <= 0) return;
  const auto light = static_cast<GLenum>(LightNumber);
  if (value) {
    // Enabling one light also turns lighting on and resends all of the light's properties.
    gl::glEnable(GL_LIGHTING);
    gl::glEnable(light);
    ApplyLight();
  } else {
    gl::glDisable(light);
  }
  Canvas->Invalidate();
}

void TKVOglLight::SendColor(uint32_t name, TColor color) {
  TGLColor c;
  ColorToGLColor(color, c);
  gl::glLightfv(static_cast<GLenum>(LightNumber), name, c.data());
  Canvas->Invalidate();
}

void TKVOglLight::SetAmbient(TColor value) {
  Tlight::SetAmbient(value);
  if (Sends()) SendColor(GL_AMBIENT, value);
}

void TKVOglLight::SetDiffuse(TColor value) {
  Tlight::SetDiffuse(value);
  if (Sends()) SendColor(GL_DIFFUSE, value);
}

void TKVOglLight::SetSpecular(TColor value) {
  Tlight::SetSpecular(value);
  if (Sends()) SendColor(GL_SPECULAR, value);
}

void TKVOglLight::SetAttenuation(double value) {
  Tlight::SetAttenuation(value);
  if (!Sends()) return;
  const GLfloat v = static_cast<GLfloat>(value);
  gl::glLightfv(static_cast<GLenum>(LightNumber), static_cast<GLenum>(AttenuationKind), &v);
  Canvas->Invalidate();
}

void TKVOglLight::SetSpotExponent(double value) {
  Tlight::SetSpotExponent(value);
  if (!Sends()) return;
  GLfloat v = static_cast<GLfloat>(value);
  // Clamps the value into 0..128; the negated test also maps NaN to 0. For example, 200 becomes
  // 128 and -3 becomes 0.
  if (!(v >= 0)) v = 0;
  if (v > 128) v = 128;
  gl::glLightfv(static_cast<GLenum>(LightNumber), GL_SPOT_EXPONENT, &v);
  Canvas->Invalidate();
}

void TKVOglLight::SetSpotCutOff(double value) {
  Tlight::SetSpotCutOff(value);
  if (!Sends()) return;
  GLfloat v = static_cast<GLfloat>(value);
  // Any cutoff above 90 becomes 180; for example, 120 becomes 180. A cutoff of 90 or more switches
  // refinement off (resolution 0). A narrower spot, such as 45, uses the canvas's default
  // resolution, 2.0 unless it has been changed.
  if (v > 90) v = 180;
  gl::glLightfv(static_cast<GLenum>(LightNumber), GL_SPOT_CUTOFF, &v);
  Canvas->SetTriangleResolution(v >= 90 ? 0.0 : Canvas->GetDefaultTriangleResolution());
  Canvas->Invalidate();
}

void TKVOglLight::SetPosition(const TXyz &value) {
  Tlight::SetPosition(value);
  if (!Sends()) return;
  // The eye point lies EyeDistance out along the view axis (0 for parallel projection).
  TXyzBase eye = Canvas->GetProjectionBase();
  eye.Origin = XyzAdd(eye.Origin, XyzScale(eye.ZAxis, Canvas->EyeDistance()));
  // The position is taken into the eye base's local coordinates and scaled per axis. w = 1 makes
  // it a positional light.
  const TXyz local = BaseWorldToLocal(eye, value);
  const TXyz scale = Canvas->GetScale();
  const GLfloat p[4] = {static_cast<GLfloat>(local.x * scale.x), static_cast<GLfloat>(local.y * scale.y),
                        static_cast<GLfloat>(local.z * scale.z), 1.0f};
  // OpenGL transforms GL_POSITION by the current model-view matrix. An identity matrix keeps the
  // local coordinates as they are, and the push/pop restores the model matrix.
  gl::glPushMatrix();
  gl::glLoadIdentity();
  gl::glLightfv(static_cast<GLenum>(LightNumber), GL_POSITION, p);
  gl::glPopMatrix();
}

void TKVOglLight::SetDirection(const TXyz &value) {
  Tlight::SetDirection(value);
  if (!Sends()) return;
  const TXyzBase base = Canvas->GetProjectionBase();
  // The direction is tip minus the transformed origin, so the base's translation cancels and only
  // its rotation applies.
  const TXyz tip = BaseWorldToLocal(base, value);
  const TXyz root = BaseWorldToLocal(base, TXyz{0, 0, 0});
  const TXyz scale = Canvas->GetScale();
  gl::glPushMatrix();
  const GLfloat d[3] = {static_cast<GLfloat>((tip.x - root.x) * scale.x),
                        static_cast<GLfloat>((tip.y - root.y) * scale.y),
                        static_cast<GLfloat>((tip.z - root.z) * scale.z)};
  gl::glLoadIdentity();
  gl::glLightfv(static_cast<GLenum>(LightNumber), GL_SPOT_DIRECTION, d);
  gl::glPopMatrix();
}

// --- display list

TOglDisplayList::TOglDisplayList(TKvOglCanvas *canvas) : TDisplayList(canvas), Canvas(canvas) {}

TOglDisplayList::~TOglDisplayList() {
  // A list is deleted only while the context is current and the id still names a list.
  if (ActiveCanvas() != nullptr && ListId != 0 && gl::glIsList(static_cast<GLuint>(ListId)))
    gl::glDeleteLists(static_cast<GLuint>(ListId), 1);
}

TKvOglCanvas *TOglDisplayList::ActiveCanvas() const {
  return Canvas != nullptr && Canvas->Activate() ? Canvas : nullptr;
}

void TOglDisplayList::BeginCompile(int32_t mode) {
  if (Canvas == nullptr) return TDisplayList::BeginCompile(mode);
  if (ActiveCanvas() == nullptr) return;
  Canvas->CheckErrors();
  // A new id is generated whenever the current one names no list, for example on the first compile
  // with id 0.
  if (!gl::glIsList(static_cast<GLuint>(ListId))) SetListId(static_cast<int32_t>(gl::glGenLists(1)));
  gl::glNewList(static_cast<GLuint>(ListId), static_cast<GLenum>(mode));
  Canvas->CheckErrors();
}

void TOglDisplayList::EndCompile() {
  if (Canvas == nullptr) return TDisplayList::EndCompile();
  if (ActiveCanvas() == nullptr) return;
  gl::glEndList();
  SetValid(true);
  Canvas->CheckErrors();
}

void TOglDisplayList::Call() {
  if (Canvas == nullptr) return TDisplayList::Call();
  if (ActiveCanvas() != nullptr && ListId != 0 && gl::glIsList(static_cast<GLuint>(ListId)))
    gl::glCallList(static_cast<GLuint>(ListId));
  // Errors are checked even when no list was called.
  Canvas->CheckErrors();
}

void TOglDisplayList::DeleteList() {
  if (ActiveCanvas() != nullptr && gl::glIsList(static_cast<GLuint>(ListId)))
    gl::glDeleteLists(static_cast<GLuint>(ListId), 1);
}

}  // namespace kv
