/*
 * Checks the limits record: where its two-byte numbers lie, and which of them answers for a given
 * caller speed. The table drives the shared accessor checks, while the other tests write bytes or
 * numbers directly and ask the record for the result.
 */
#include "kit/records/limits_ra.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = LimitsRaRecord;

constexpr record_checks::NumberField<R> kNumbers[] = {
    TIVA_NUMBER_FIELD(R, Security, 0, 2, false),    TIVA_NUMBER_FIELD(R, MinutesAllowed, 2, 2, false),
    TIVA_NUMBER_FIELD(R, Limit300, 4, 2, false),    TIVA_NUMBER_FIELD(R, Limit1200, 6, 2, false),
    TIVA_NUMBER_FIELD(R, Limit2400, 8, 2, false),   TIVA_NUMBER_FIELD(R, Limit4800, 10, 2, false),
    TIVA_NUMBER_FIELD(R, Limit7200, 12, 2, false),  TIVA_NUMBER_FIELD(R, Limit9600, 14, 2, false),
    TIVA_NUMBER_FIELD(R, Limit12000, 16, 2, false), TIVA_NUMBER_FIELD(R, Limit14400, 18, 2, false),
    TIVA_NUMBER_FIELD(R, Limit16800, 20, 2, false), TIVA_NUMBER_FIELD(R, Limit19200, 22, 2, false),
    TIVA_NUMBER_FIELD(R, LimitOther, 24, 2, false), TIVA_NUMBER_FIELD(R, LimitLocal, 26, 2, false),
};

TEST(LimitsRaRecordTest, NumbersSitAtTheirOffsetsLittleEndian) { record_checks::CheckNumberFields<R>(kNumbers); }

TEST(LimitsRaRecordTest, EachSpeedTakesItsOwnFieldAndEveryOtherSpeedTheCommonOne) {
  // Limit field at offset o holds o * 100 + 1, so each answer names its field.
  LimitsRaRecord record;
  // Offsets 4 to 26 are the limit fields, so Limit300 holds 401, LimitOther 2401 and LimitLocal
  // 2601.
  for (std::size_t offset = 4; offset < 28; offset += 2)
    record.SetU16(offset, static_cast<std::uint16_t>(offset * 100 + 1));
  struct Case {
    std::uint16_t speed;
    std::size_t field_offset;
  };
  // Speeds match exactly and are not rounded: 301 gets the common field at 24, not the one for
  // 300. Speed 0 is the local caller at 26, while 1 is already an ordinary unlisted speed.
  constexpr Case kCases[] = {
      {0, 26},     {300, 4},    {1200, 6},   {2400, 8},   {4800, 10}, {7200, 12}, {9600, 14}, {12000, 16}, {14400, 18},
      {16800, 20}, {19200, 22}, {38400, 24}, {57600, 24}, {110, 24},  {1, 24},    {301, 24},  {65535, 24}, {28800, 24},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(record.LimitFor(c.speed), c.field_offset * 100 + 1) << "speed " << c.speed;
  }
}

TEST(LimitsRaRecordTest, HandBuiltBytesReadAsTheirFields) {
  LimitsRaRecord record;
  auto b = record.Bytes();
  b[0] = 0x2C, b[1] = 0x01;    // level 300
  b[2] = 0x5A, b[3] = 0x00;    // 90 minutes
  b[24] = 0x10, b[25] = 0x27;  // 10000 for other speeds
  b[79] = 0xAB;                // not a field: left as it is
  EXPECT_EQ(record.Security(), 300);
  EXPECT_EQ(record.MinutesAllowed(), 90);
  EXPECT_EQ(record.LimitFor(38400), 10000);
  // Bytes 26 and 27 were not written, so this relies on a new record starting out as zeros.
  EXPECT_EQ(record.LimitLocal(), 0);
  // Storing a neighbouring field must not disturb the unused last byte.
  record.SetLimitLocal(5);
  EXPECT_EQ(record.Bytes()[79], 0xAB);
}

}  // namespace
}  // namespace tiva
