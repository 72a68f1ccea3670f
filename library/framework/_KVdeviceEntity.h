// TKvEntity: a framework component with a local frame (Base), a per-axis Scale, a Visible switch
// and an attribute set, that paints itself and its children on a device. The paint traversal
// brackets each entity with the device's matrix stack and attribute state: the entity's frame and
// scale apply to its own content and to its children, and its attribute set (unless
// ParentAttributes) applies on top of what the enclosing object left on the device.
//
// A change of the attribute set, of its material or of its texture is a change of the entity.
#pragma once

#include <cstdint>

#include "framework/_KVComTypesAttributes.h"
#include "framework/_KVPlatformComponent.h"
#include "geometry/Matrix.h"

namespace kv {

class TKVDevice;

class TKvEntity : public TKvComponent {
  KV_DECLARE_CLASS(TKvEntity)
 public:
  // A visible entity with the identity frame, scale (0, 0, 0) and a new attribute set of its own.
  explicit TKvEntity(TComponent *owner = nullptr);

  // A watched component begins or ends a change, or is destroyed; nothing in the entity.
  virtual void WatchedBeginChange(TkvChangeReceiver *receiver, TKvComponent *changeObject);
  virtual void WatchedEndChange(TkvChangeReceiver *receiver, TKvComponent *changeObject);
  virtual void WatchedDestroyed(TkvChangeReceiver *receiver, TKvComponent *changeObject);
  // A part (attribute set, material, texture) begins or ends a change: Changing(true / false).
  virtual void PartBeginChange();
  virtual void PartEndChange();

  virtual TKVattributes *GetAttributes() const { return Attributes; }
  // Takes attributes over (the entity frees it) inside a change bracket and frees the set it
  // replaces; nullptr leaves the entity without attribute set.
  virtual void SetAttributes(TKVattributes *attributes);
  bool GetVisible() const { return Visible; }
  // Nothing when unchanged; otherwise stores inside a change bracket.
  virtual void SetVisible(bool visible);
  // Stores the frame inside a change bracket.
  virtual void SetBase(const TXyzBase &base);
  virtual TXyzBase GetBase() const { return Base; }
  TXyz GetScale() const { return Scale; }
  // Stores the scale inside a change bracket.
  void SetScale(const TXyz &scale) { StoreInBracket(Scale, scale); }
  bool GetParentAttributes() const { return ParentAttributes; }
  // Stores the switch inside a change bracket.
  void SetParentAttributes(bool value) { StoreInBracket(ParentAttributes, value); }
  bool GetPainting() const { return Painting; }

  // Moves the entity below parent (nullptr: root level) inside a change bracket; below a parent
  // entity it takes that entity's Visible.
  virtual void SetParentEntity(TKvEntity *parent);
  // The parent when it is an entity, else nullptr.
  virtual TKvEntity *GetParentEntity() const;

  // Draws the entity's own content on device; nothing in the entity.
  virtual void DrawContent(TKVDevice *device);
  // Marks the entity as painting itself.
  virtual void MarkPainting() { Painting = true; }
  // Paints the entity and its children on device (the paint traversal).
  virtual void PaintTree(TKVDevice *device);
  // Clears the painting mark.
  virtual void UnmarkPainting() { Painting = false; }
  // Moves the frame by matrix; nothing in the entity.
  virtual void Transform(const TXyzMatrix &matrix);
  // Paints the entity on device with the device's painting flag set for the duration (unless it
  // already was) and the entity marked as painting.
  virtual void PaintWith(TKVDevice *device);

  // The frame as a matrix.
  TXyzMatrix GetMatrix() const;
  // The frame's matrix followed by those of every ancestor entity, nearest first: a local point
  // goes through its own frame first, as in the paint traversal.
  TXyzMatrix GetWorldMatrix() const;
  // Child entity index (children that are not entities are passed over).
  TKvEntity *ChildEntity(int32_t index) const;
  int32_t ChildEntityCount() const;

 protected:
  // Frees the children without owner, the attribute set, then the component.
  ~TKvEntity() override;
  // Forgets an attribute set that goes away.
  void Notification(TComponent *component, TOperation operation) override;
  // Step of the traversal that draws the own content: DrawContent, an error shown in a message
  // box. A graphic object adds the display-list cache.
  virtual void PaintOwnContent(TKVDevice *device);
  // Wires the hooks of the attribute set and its parts to this entity (nullptr: unwire).
  void WireAttributes(TKVattributes *attributes, bool wire);

  bool ParentAttributes = false;
  bool Painting = false;
  TXyzBase Base{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool Visible = true;
  TXyz Scale{0, 0, 0};
  TKVattributes *Attributes = nullptr;
};

}  // namespace kv
