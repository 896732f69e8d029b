// limits_ra.h — one record of LIMITS.RA: 80 bytes, little-endian, holding
// the time allowance and the per-speed limits of one security level. The
// bytes the kit does not use are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kLimitsRaSize = 80;

namespace limits_ra_field {
inline constexpr FieldSpan kSecurity{0, 2};
inline constexpr FieldSpan kMinutesAllowed{2, 2};
inline constexpr FieldSpan kLimit300{4, 2};
inline constexpr FieldSpan kLimit1200{6, 2};
inline constexpr FieldSpan kLimit2400{8, 2};
inline constexpr FieldSpan kLimit4800{10, 2};
inline constexpr FieldSpan kLimit7200{12, 2};
inline constexpr FieldSpan kLimit9600{14, 2};
inline constexpr FieldSpan kLimit12000{16, 2};
inline constexpr FieldSpan kLimit14400{18, 2};
inline constexpr FieldSpan kLimit16800{20, 2};
inline constexpr FieldSpan kLimit19200{22, 2};
inline constexpr FieldSpan kLimitOther{24, 2};
inline constexpr FieldSpan kLimitLocal{26, 2};

inline constexpr std::array kAll = {
    kSecurity,  kMinutesAllowed, kLimit300,   kLimit1200,  kLimit2400,  kLimit4800,  kLimit7200,
    kLimit9600, kLimit12000,     kLimit14400, kLimit16800, kLimit19200, kLimitOther, kLimitLocal,
};

// The speeds that have a limit of their own, with its field; a local
// caller has speed 0. Every other speed takes kLimitOther.
struct SpeedLimitField {
  std::uint16_t speed;
  FieldSpan field;
};
inline constexpr std::array kSpeedLimits = {
    SpeedLimitField{0, kLimitLocal},     SpeedLimitField{300, kLimit300},     SpeedLimitField{1200, kLimit1200},
    SpeedLimitField{2400, kLimit2400},   SpeedLimitField{4800, kLimit4800},   SpeedLimitField{7200, kLimit7200},
    SpeedLimitField{9600, kLimit9600},   SpeedLimitField{12000, kLimit12000}, SpeedLimitField{14400, kLimit14400},
    SpeedLimitField{16800, kLimit16800}, SpeedLimitField{19200, kLimit19200},
};
}  // namespace limits_ra_field

static_assert(FieldsInOrder<kLimitsRaSize>(limits_ra_field::kAll));

class LimitsRaRecord : public RecordImage<kLimitsRaSize> {
 public:
  // The security level the record applies to.
  std::uint16_t Security() const { return U16(limits_ra_field::kSecurity.offset); }
  void SetSecurity(std::uint16_t v) { SetU16(limits_ra_field::kSecurity.offset, v); }
  // Minutes a caller of that level may be on line.
  std::uint16_t MinutesAllowed() const { return U16(limits_ra_field::kMinutesAllowed.offset); }
  void SetMinutesAllowed(std::uint16_t v) { SetU16(limits_ra_field::kMinutesAllowed.offset, v); }

  std::uint16_t Limit300() const { return U16(limits_ra_field::kLimit300.offset); }
  void SetLimit300(std::uint16_t v) { SetU16(limits_ra_field::kLimit300.offset, v); }
  std::uint16_t Limit1200() const { return U16(limits_ra_field::kLimit1200.offset); }
  void SetLimit1200(std::uint16_t v) { SetU16(limits_ra_field::kLimit1200.offset, v); }
  std::uint16_t Limit2400() const { return U16(limits_ra_field::kLimit2400.offset); }
  void SetLimit2400(std::uint16_t v) { SetU16(limits_ra_field::kLimit2400.offset, v); }
  std::uint16_t Limit4800() const { return U16(limits_ra_field::kLimit4800.offset); }
  void SetLimit4800(std::uint16_t v) { SetU16(limits_ra_field::kLimit4800.offset, v); }
  std::uint16_t Limit7200() const { return U16(limits_ra_field::kLimit7200.offset); }
  void SetLimit7200(std::uint16_t v) { SetU16(limits_ra_field::kLimit7200.offset, v); }
  std::uint16_t Limit9600() const { return U16(limits_ra_field::kLimit9600.offset); }
  void SetLimit9600(std::uint16_t v) { SetU16(limits_ra_field::kLimit9600.offset, v); }
  std::uint16_t Limit12000() const { return U16(limits_ra_field::kLimit12000.offset); }
  void SetLimit12000(std::uint16_t v) { SetU16(limits_ra_field::kLimit12000.offset, v); }
  std::uint16_t Limit14400() const { return U16(limits_ra_field::kLimit14400.offset); }
  void SetLimit14400(std::uint16_t v) { SetU16(limits_ra_field::kLimit14400.offset, v); }
  std::uint16_t Limit16800() const { return U16(limits_ra_field::kLimit16800.offset); }
  void SetLimit16800(std::uint16_t v) { SetU16(limits_ra_field::kLimit16800.offset, v); }
  std::uint16_t Limit19200() const { return U16(limits_ra_field::kLimit19200.offset); }
  void SetLimit19200(std::uint16_t v) { SetU16(limits_ra_field::kLimit19200.offset, v); }
  // For every speed without a field of its own.
  std::uint16_t LimitOther() const { return U16(limits_ra_field::kLimitOther.offset); }
  void SetLimitOther(std::uint16_t v) { SetU16(limits_ra_field::kLimitOther.offset, v); }
  // For a local caller (speed 0).
  std::uint16_t LimitLocal() const { return U16(limits_ra_field::kLimitLocal.offset); }
  void SetLimitLocal(std::uint16_t v) { SetU16(limits_ra_field::kLimitLocal.offset, v); }

  // The limit for a caller at `speed`: the field of exactly that speed, or
  // the one for any other speed.
  std::uint16_t LimitFor(std::uint16_t speed) const {
    for (const limits_ra_field::SpeedLimitField& s : limits_ra_field::kSpeedLimits) {
      if (s.speed == speed) return U16(s.field.offset);
    }
    return LimitOther();
  }
};

static_assert(sizeof(LimitsRaRecord) == kLimitsRaSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
