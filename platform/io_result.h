// io_result.h — results of host operations, carrying DOS-style error numbers.
#pragma once

#include <utility>

namespace tiva {

// DOS and run-time library error numbers the kit reports and tests.
namespace dos_error {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kRangeCheck = 201;
inline constexpr int kInvalidScreenRow = 255;
}  // namespace dos_error

// Outcome of an operation without a value: error 0 means success.
// `host_error` is the host's own error number (an errno value) behind a
// failure where the host gave one, so that the sysop can be told the real
// cause ("no space left on device" rather than "disk write error"); 0 when
// there is none.
struct [[nodiscard]] IoResult {
  int error = dos_error::kNone;
  int host_error = 0;
  bool ok() const { return error == dos_error::kNone; }
};

// Outcome of an operation that yields a value; `value` is meaningful only when ok().
template <class T>
struct [[nodiscard]] IoValue {
  T value{};
  int error = dos_error::kNone;
  int host_error = 0;  // as in IoResult
  bool ok() const { return error == dos_error::kNone; }
  static IoValue Fail(int e, int host = 0) { return IoValue{T{}, e, host}; }
};

}  // namespace tiva
