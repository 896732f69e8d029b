#include "platform/output_queue_bound.h"

#include <algorithm>

namespace tiva {

void OutputQueueBound::Waited(Clock::duration waited) {
  if (waited > kDrainTime / 2) bound_ = std::max(bound_ / 2, kMin);
  if (waited < kGrowWithin) bound_ = std::min(bound_ * 2, kMax);
}

void OutputQueueBound::LookedAfterFullPiece(bool queue_empty, Clock::duration since_full_piece) {
  if (!queue_empty || since_full_piece >= kGrowWithin) {
    quick_takes_ = 0;
    return;
  }
  if (++quick_takes_ < 2) return;
  quick_takes_ = 0;
  bound_ = std::min(bound_ * 2, kMax);
}

}  // namespace tiva
