// Class references of the framework: every component class has one record naming it and its base
// class, so that a class can be stored in a field (a container's required child class), compared
// along the inheritance chain at run time and named in error texts.
#pragma once

namespace kv {

// The record of one component class.
struct TClassInfo {
  const char *Name;          // the class name as written in the source, "TKvComponent"
  const TClassInfo *Parent;  // the base class; nullptr for TComponent

  // Whether this class is other or derives from it; false for nullptr.
  bool InheritsFrom(const TClassInfo *other) const;
};

// A class reference: the address of a class's TClassInfo.
using TComponentClass = const TClassInfo *;

}  // namespace kv

// Inside the body of a component class: declares its class reference. Every class derived from
// TComponent carries it, otherwise it reports the class of its base.
#define KV_DECLARE_CLASS(Type)              \
 public:                                    \
  static kv::TComponentClass StaticClass(); \
  kv::TComponentClass ClassType() const override;

// In the class's source file: defines the class reference of Type, derived from Base.
#define KV_DEFINE_CLASS(Type, Base)                               \
  kv::TComponentClass Type::StaticClass() {                       \
    static const kv::TClassInfo info{#Type, Base::StaticClass()}; \
    return &info;                                                 \
  }                                                               \
  kv::TComponentClass Type::ClassType() const {                   \
    return StaticClass();                                         \
  }
