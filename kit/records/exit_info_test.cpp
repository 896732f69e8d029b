/*
 * Checks the accessors of the exit-info record against its raw bytes. Two tables pair accessors
 * with literal places, and the shared checks walk them, reading a patterned record, storing
 * through the setters and comparing the bytes around each field. Further tests fill bytes by hand
 * to pin byte order, sign and how far a text reads when its length byte claims too much. The last
 * test ties the size of the tables to the layout's field list. Each test builds its own records,
 * so none depends on another.
 */
#include "kit/records/exit_info.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = ExitInfoRecord;

// A row gives offset, width in bytes and signedness, which must agree with the getter's return
// type because the check expects a negative value exactly when the top bit is set in a signed
// field. The stored test value follows from the row too: 65533 for the unsigned two-byte Speed, -2
// for SystemCalls.
constexpr record_checks::NumberField<R> kNumbers[] = {
    TIVA_NUMBER_FIELD(R, Speed, 0, 2, false),
    TIVA_NUMBER_FIELD(R, SystemCalls, 2, 4, true),
    TIVA_NUMBER_FIELD(R, UserAttr, 675, 1, false),
    TIVA_NUMBER_FIELD(R, UserAttr2, 676, 1, false),
    TIVA_NUMBER_FIELD(R, FlagsA, 677, 1, false),
    TIVA_NUMBER_FIELD(R, FlagsB, 678, 1, false),
    TIVA_NUMBER_FIELD(R, FlagsC, 679, 1, false),
    TIVA_NUMBER_FIELD(R, FlagsD, 680, 1, false),
    TIVA_NUMBER_FIELD(R, NetmailCredit, 681, 4, true),
    TIVA_NUMBER_FIELD(R, MsgsPosted, 689, 2, false),
    TIVA_NUMBER_FIELD(R, Security, 691, 2, false),
    TIVA_NUMBER_FIELD(R, HighRead, 693, 4, true),
    TIVA_NUMBER_FIELD(R, TimesCalled, 697, 4, true),
    TIVA_NUMBER_FIELD(R, UploadFiles, 701, 4, true),
    TIVA_NUMBER_FIELD(R, DownloadFiles, 705, 4, true),
    TIVA_NUMBER_FIELD(R, UploadK, 709, 4, true),
    TIVA_NUMBER_FIELD(R, DownloadK, 713, 4, true),
    TIVA_NUMBER_FIELD(R, MinutesUsed, 721, 2, false),
    TIVA_NUMBER_FIELD(R, ScreenLength, 723, 2, false),
    TIVA_NUMBER_FIELD(R, Group, 726, 2, false),
    TIVA_NUMBER_FIELD(R, LanguageNumber, 1156, 1, false),
    TIVA_NUMBER_FIELD(R, DateFormat, 1157, 1, false),
    TIVA_NUMBER_FIELD(R, NumberK1, 1194, 2, false),
    TIVA_NUMBER_FIELD(R, NumberK2, 1196, 2, false),
    TIVA_NUMBER_FIELD(R, ShownChar, 1198, 1, false),
    TIVA_NUMBER_FIELD(R, FileGroup, 1199, 2, false),
    TIVA_NUMBER_FIELD(R, Gender, 1202, 1, false),
    TIVA_NUMBER_FIELD(R, MessageGroup, 1207, 2, false),
    TIVA_NUMBER_FIELD(R, EventPending, 1257, 1, false),
    TIVA_NUMBER_FIELD(R, EventErrorLevel, 1264, 1, false),
    TIVA_NUMBER_FIELD(R, MinutesLeft, 1293, 2, false),
    TIVA_NUMBER_FIELD(R, ProgramNumber, 1299, 2, true),
    TIVA_NUMBER_FIELD(R, NumberKF, 1303, 2, false),
    TIVA_NUMBER_FIELD(R, LimitForSpeed, 1305, 2, false),
    TIVA_NUMBER_FIELD(R, WantsChat, 1317, 1, false),
    TIVA_NUMBER_FIELD(R, SpeedSuffixFlag, 1971, 1, false),
    TIVA_NUMBER_FIELD(R, SysopNext, 1972, 1, false),
    TIVA_NUMBER_FIELD(R, EmsiHandshake, 1973, 1, false),
    TIVA_NUMBER_FIELD(R, StatusPage, 2263, 1, false),
    TIVA_NUMBER_FIELD(R, RipOn, 2276, 1, false),
};

// The open-ended texts store into the room up to the next field.
constexpr record_checks::TextField<R> kTexts[] = {
    TIVA_TEXT_FIELD(R, LastCaller, 6, 235, true),      TIVA_TEXT_FIELD(R, UserName, 241, 36, false),
    TIVA_TEXT_FIELD(R, UserCity, 277, 26, false),      TIVA_TEXT_FIELD(R, UserText1, 354, 51, false),
    TIVA_TEXT_FIELD(R, UserText2, 405, 51, false),     TIVA_TEXT_FIELD(R, UserText3, 456, 51, false),
    TIVA_TEXT_FIELD(R, UserHandle, 507, 36, false),    TIVA_TEXT_FIELD(R, UserComment, 543, 85, true),
    TIVA_TEXT_FIELD(R, DataPhone, 628, 16, false),     TIVA_TEXT_FIELD(R, VoicePhone, 644, 16, false),
    TIVA_TEXT_FIELD(R, LastCallTime, 660, 6, false),   TIVA_TEXT_FIELD(R, LastCallDate, 666, 9, false),
    TIVA_TEXT_FIELD(R, FirstCallDate, 1128, 9, false), TIVA_TEXT_FIELD(R, BirthDate, 1137, 9, false),
    TIVA_TEXT_FIELD(R, OtherDate, 1146, 9, false),     TIVA_TEXT_FIELD(R, OtherName, 1158, 36, false),
    TIVA_TEXT_FIELD(R, EventTime, 1258, 6, false),     TIVA_TEXT_FIELD(R, DoorTime, 1307, 6, false),
    TIVA_TEXT_FIELD(R, EmsiTextA, 2097, 41, false),    TIVA_TEXT_FIELD(R, EmsiTextB, 2138, 125, true),
};

// The pattern puts 7 and 20 in bytes 0 and 1, so Speed must read 20 * 256 + 7 = 5127.
TEST(ExitInfoRecordTest, NumbersSitAtTheirOffsetsLittleEndian) { record_checks::CheckNumberFields<R>(kNumbers); }

// UserName, 36 bytes with its length byte, must store 35 of the 300 characters offered. LastCaller
// stores 234, yet reads 255 when its length byte says so.
TEST(ExitInfoRecordTest, TextsSitAtTheirOffsetsAndAreCut) { record_checks::CheckTextFields<R>(kTexts); }

TEST(ExitInfoRecordTest, HandBuiltBytesReadAsTheirFields) {
  ExitInfoRecord info;
  auto b = info.Bytes();
  // 0x9600 is above 32767, so a signed read would give -27136 instead.
  b[0] = 0x00, b[1] = 0x96;  // 38400
  // The length byte at 241 counts only the characters, which start at 242.
  b[241] = 4, b[242] = 'J', b[243] = 'o', b[244] = 'e', b[245] = '!';
  b[691] = 0xE8, b[692] = 0x03;                        // 1000
  b[1293] = 0x2C, b[1294] = 0x01;                      // 300
  // 0xFFFE is 65534 unsigned, so -2 proves that the getter returns a signed value.
  b[1299] = 0xFE, b[1300] = 0xFF;                      // -2
  b[2] = 0xFF, b[3] = 0xFF, b[4] = 0xFF, b[5] = 0x7F;  // the largest total of calls
  b[2263] = 7;
  EXPECT_EQ(info.Speed(), 38400);
  EXPECT_EQ(info.UserName().view(), "Joe!");
  EXPECT_EQ(info.Security(), 1000);
  EXPECT_EQ(info.MinutesLeft(), 300);
  EXPECT_EQ(info.ProgramNumber(), -2);
  EXPECT_EQ(info.SystemCalls(), 2147483647);
  EXPECT_EQ(info.StatusPage(), 7);
}

// Open-ended texts follow their length byte past the next field, limited only by the end of the
// record. EmsiTextB has its characters from byte 2139 and the record ends at 2362, so a length of
// 250 yields 224.
TEST(ExitInfoRecordTest, OpenEndedTextsReadToTheRecordEndAtMost) {
  ExitInfoRecord info;
  for (auto& byte : info.Bytes()) byte = 'x';
  struct Case {
    std::size_t offset;
    std::uint8_t length;
    std::size_t expected;
  };
  // A UserComment of 200 characters covers bytes 544 to 743, well past DataPhone at 628. A
  // LastCaller of 255 covers 7 to 261 and so runs into UserName at 241.
  constexpr Case kCases[] = {
      {2138, 250, 2363 - 2139},  // EmsiTextB: stops at the last byte of the record
      {2138, 100, 100},          // past its room up to StatusPage, but inside the record
      {543, 200, 200},           // UserComment runs over the fields after it
      {6, 255, 255},
  };
  for (const Case& c : kCases) {
    info.Bytes()[c.offset] = c.length;
    // The offset selects the getter, and any offset without a branch falls to LastCaller, so a
    // case for another field needs a branch here.
    const std::size_t got = c.offset == 2138  ? info.EmsiTextB().size()
                            : c.offset == 543 ? info.UserComment().size()
                                              : info.LastCaller().size();
    EXPECT_EQ(got, c.expected) << "offset " << c.offset << " length " << int(c.length);
  }
}

TEST(ExitInfoRecordTest, FixedTextWithTooLongALengthByteIsCutToItsField) {
  ExitInfoRecord info;
  info.Bytes()[241] = 200;  // UserName holds at most 35
  // The filler reaches byte 281, beyond UserName's last byte at 276 and into UserCity, so there
  // are characters to pick up if the cut were missing.
  for (std::size_t i = 242; i < 242 + 40; ++i) info.Bytes()[i] = 'n';
  EXPECT_EQ(info.UserName().size(), 35u);
  info.Bytes()[1307] = 9;  // DoorTime holds at most 5
  EXPECT_EQ(info.DoorTime().size(), 5u);
}

// Only the counts are compared, so a field added to the layout fails here until it gets a row in
// one of the tables.
TEST(ExitInfoRecordTest, EveryFieldIsInTheLayoutTable) {
  // Both tables of this test together name as many fields as the layout.
  EXPECT_EQ(std::size(kNumbers) + std::size(kTexts), exit_info_field::kAll.size());
}

}  // namespace
}  // namespace tiva
