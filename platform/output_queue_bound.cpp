#include "platform/output_queue_bound.h"

#include <algorithm>

namespace tiva {

void OutputQueueBound::Waited(Clock::duration waited) {
  if (waited > kDrainTime / 2) bound_ = std::max(bound_ / 2, kMin);
  if (waited < kGrowWithin) bound_ = std::min(bound_ * 2, kMax);
}

}  // namespace tiva
