// TDLLHiddenbuffer: the object behind a KVSD handle. It connects every engine event to an adapter
// that calls the caller's plain callback when one is installed and otherwise falls back to a fixed
// default.
#pragma once

#include "geometry/StandardView.h"
#include "hidden/HiddenBuffer.h"
#include "vislin.h"

namespace kv {

class TDLLHiddenbuffer : public TkvHiddenbuffer {
 public:
  explicit TDLLHiddenbuffer(int32_t handle);

  // The callback table and user values, as exchanged through TKVSDData.
  TKVSDDistanceFunc Distance = nullptr;
  TKVSDProjectionProc Projection = nullptr;
  TKVSDInterpolateProc Interpolate = nullptr;
  TKVSDMoveToProc MoveTo = nullptr;
  TKVSDLineToProc LineTo = nullptr;
  TKVSDBreakProc Break = nullptr;
  TKVSDNotifyProc StartCompute = nullptr;
  TKVSDNotifyProc EndComputeProc = nullptr;
  // The built-in view, used instead of the projection, distance and interpolation callbacks while
  // StandardView points to it.
  TStandardView View;
  intptr_t UserData1 = 0;
  intptr_t UserData2 = 0;

  int32_t Handle() const { return handle_; }
  // Fills the settings record from the buffer's state.
  void GetData(TKVSDData &data) const;
  // Takes every field except FaceCount from the record.
  void SetData(const TKVSDData &data);

 private:
  int32_t handle_;
};

}  // namespace kv
