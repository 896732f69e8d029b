// record_layout.h — compile-time checks of a record's field table.
#pragma once

#include <array>
#include <cstddef>

#include "kit/records/record_image.h"

namespace tiva {

// True when every span lies wholly inside a record of N bytes and each one
// ends before the next begins (the table is in offset order).
template <std::size_t N, std::size_t M>
constexpr bool FieldsInOrder(const std::array<FieldSpan, M>& fields) {
  for (std::size_t i = 0; i < M; ++i) {
    if (!RecordImage<N>::Fits(fields[i])) return false;
    if (i + 1 < M && fields[i].offset + fields[i].size > fields[i + 1].offset) return false;
  }
  return true;
}

}  // namespace tiva
