#include "StopCheck.h"

namespace vislin {

void TStopCheck::Ask() {
  // However many units one step counted, the callbacks are asked once for it.
  nextAsk_ = work_ + kAskEvery;
  if (progress_ && *progress_ && (*progress_)(1.0)) stopped_ = true;
  if (!stopped_ && stop_ && *stop_ && (*stop_)()) stopped_ = true;
}

}  // namespace vislin
