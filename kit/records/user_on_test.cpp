/*
 * Checks the record's accessors from two sides: tables of hand-written offsets and sizes go
 * through the shared field checks, and one test fills raw bytes and reads them back as fields.
 */
#include "kit/records/user_on.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = UserOnRecord;

// The offsets and sizes are literals instead of user_on_field constants, so a shifted constant
// does not shift the expected number with it.
constexpr record_checks::NumberField<R> kNumbers[] = {
    TIVA_NUMBER_FIELD(R, NodeNumber, 72, 1, false),
    TIVA_NUMBER_FIELD(R, Status, 101, 1, false),
};

constexpr record_checks::TextField<R> kTexts[] = {
    TIVA_TEXT_FIELD(R, Name, 0, 36, false),
    TIVA_TEXT_FIELD(R, Alias, 36, 36, false),
    TIVA_TEXT_FIELD(R, Location, 75, 26, false),
    TIVA_TEXT_FIELD(R, StatusText, 103, 11, false),
};

TEST(UserOnRecordTest, NumbersSitAtTheirOffsets) { record_checks::CheckNumberFields<R>(kNumbers); }

TEST(UserOnRecordTest, TextsSitAtTheirOffsetsAndAreCut) { record_checks::CheckTextFields<R>(kTexts); }

TEST(UserOnRecordTest, HandBuiltBytesReadAsTheirFields) {
  UserOnRecord record;
  auto b = record.Bytes();
  // A text starts with its length byte: the 3 at offset 0 makes Name take bytes 1 to 3, and the
  // zeros after them stay outside the text.
  b[0] = 3, b[1] = 'A', b[2] = 'n', b[3] = 'n';
  b[36] = 2, b[37] = 'A', b[38] = 'O';
  b[72] = 12;
  b[75] = 4, b[76] = 'R', b[77] = 'o', b[78] = 'm', b[79] = 'e';
  b[101] = 0xFF;
  b[103] = 4, b[104] = 'D', b[105] = 'o', b[106] = 'o', b[107] = 'r';
  EXPECT_EQ(record.Name().view(), "Ann");
  EXPECT_EQ(record.Alias().view(), "AO");
  EXPECT_EQ(record.NodeNumber(), 12);
  EXPECT_EQ(record.Location().view(), "Rome");
  EXPECT_EQ(record.Status(), kUserOnStatusInText);
  EXPECT_EQ(record.StatusText().view(), "Door");
}

}  // namespace
}  // namespace tiva
