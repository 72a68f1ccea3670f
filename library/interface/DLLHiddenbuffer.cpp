/*
 * Bridges the kernel's internal callbacks to the plain function pointers set through the public
 * interface, calling each with the buffer's handle. The constructor installs one lambda per
 * callback. Each lambda checks whether its pointer is set and otherwise falls back: distance 0,
 * projection left as it is, straight-line interpolation, and drawing, break and start/end calls
 * skipped. GetData and SetData copy the pointers, flags and user data to and from the public
 * record.
 */
#include "interface/DLLHiddenbuffer.h"

#include <cstring>

namespace kv {
namespace {
// Pub reinterprets internal points as public records, and this assert is what allows that cast.
static_assert(sizeof(::TXyz) == sizeof(kv::TXyz) && sizeof(::TXY) == sizeof(kv::TXY),
              "public and internal point records share one layout");

const ::TXyz *Pub(const kv::TXyz &p) {
  return reinterpret_cast<const ::TXyz *>(&p);
}
}  // namespace

TDLLHiddenbuffer::TDLLHiddenbuffer(int32_t handle) : handle_(handle) {
  OnDistance = [this](TkvHiddenbuffer &, const TXyz &pkt, const TXyz &planePoint, const TXyz &normal) {
    if (!Distance) return 0.0;  // nothing hides anything except faces that face away
    // The callee is handed pointers to these local copies, so writes through them cannot change
    // the kernel's points.
    TXyz a = pkt, b = planePoint, c = normal;
    return Distance(handle_, Pub(a), Pub(b), Pub(c));
  };
  OnProjection = [this](const TXyz &p, TXY &q) {
    if (!Projection) return;  // the projected point keeps its value
    TXyz world = p;
    Projection(handle_, Pub(world), reinterpret_cast<::TXY *>(&q));
  };
  OnInterpolate = [this](TkvHiddenbuffer &, const TXyz &a, const TXyz &b, double t, TXyz &r) {
    if (!Interpolate) {
      r = XyzAdd(a, XyzScale(XyzSub(b, a), t));
      return;
    }
    TXyz ca = a, cb = b;
    Interpolate(handle_, Pub(ca), Pub(cb), t, reinterpret_cast<::TXyz *>(&r));
  };
  OnLineTo = [this](TkvHiddenbuffer &, int16_t down, double x, double y) {
    if (!LineTo) return;
    ::TXY p{x, y};
    LineTo(handle_, down != 0 ? 1 : 0, &p);
  };
  OnMoveTo = [this](TkvHiddenbuffer &, double x, double y) {
    if (!MoveTo) return;
    ::TXY p{x, y};
    MoveTo(handle_, &p);
  };
  OnBreak = [this](TkvHiddenbuffer &, int16_t &stop) {
    if (Break) Break(handle_, &stop);
  };
  OnStartCompute = [this](TkvHiddenbuffer &) {
    if (StartCompute) StartCompute(handle_);
  };
  OnEndCompute = [this](TkvHiddenbuffer &) {
    if (EndComputeProc) EndComputeProc(handle_);
  };
}

void TDLLHiddenbuffer::GetData(TKVSDData &data) const {
  // Zeroing first leaves every field of the record that is not set below at zero.
  std::memset(&data, 0, sizeof data);
  data.Distance = Distance;
  data.Projection = Projection;
  data.Interpolate = Interpolate;
  data.LineTo = LineTo;
  data.MoveTo = MoveTo;
  data.CheckBreak = Break;
  data.StartCompute = StartCompute;
  data.EndCompute = EndComputeProc;
  // True goes out as -1 and false as 0, while SetData reads any nonzero value as true.
  data.ClockWise = ClockWise ? -1 : 0;
  data.ShowHiddenLines = ShowHiddenLines ? -1 : 0;
  data.UserData1 = UserData1;
  data.UserData2 = UserData2;
  data.FaceCount = Count();
}

void TDLLHiddenbuffer::SetData(const TKVSDData &data) {
  Distance = data.Distance;
  Projection = data.Projection;
  Interpolate = data.Interpolate;
  LineTo = data.LineTo;
  MoveTo = data.MoveTo;
  Break = data.CheckBreak;
  StartCompute = data.StartCompute;
  EndComputeProc = data.EndCompute;
  ClockWise = data.ClockWise != 0;
  ShowHiddenLines = data.ShowHiddenLines != 0;
  UserData1 = data.UserData1;
  UserData2 = data.UserData2;
}

}  // namespace kv
