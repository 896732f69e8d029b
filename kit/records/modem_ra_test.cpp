/*
 * Checks the two fields of the modem record, by table and on hand-set bytes.
 */
#include "kit/records/modem_ra.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = ModemRaRecord;

constexpr record_checks::NumberField<R> kNumbers[] = {
    TIVA_NUMBER_FIELD(R, SendBreak, 10, 1, false),
};

// 256 bytes leave room for 255 characters, the most a length byte can count, so no length is cut
// here.
constexpr record_checks::TextField<R> kTexts[] = {
    TIVA_TEXT_FIELD(R, SpeedSuffix, 843, 256, false),
};

TEST(ModemRaRecordTest, FieldsSitAtTheirOffsets) {
  record_checks::CheckNumberFields<R>(kNumbers);
  record_checks::CheckTextFields<R>(kTexts);
}

TEST(ModemRaRecordTest, HandBuiltSuffix) {
  ModemRaRecord modem;
  const std::string_view suffix = "/ARQ/V42";
  modem.Bytes()[843] = static_cast<std::uint8_t>(suffix.size());
  // The characters start at 844, right after the length byte, which is 8 here.
  std::copy(suffix.begin(), suffix.end(), modem.Bytes().begin() + 844);
  modem.Bytes()[10] = 1;
  EXPECT_EQ(modem.SpeedSuffix().view(), suffix);
  EXPECT_EQ(modem.SendBreak(), 1);
}

}  // namespace
}  // namespace tiva
