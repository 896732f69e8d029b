/*
 * Pins the Config.RA image to literal byte offsets, so a constant changed by mistake in the header
 * fails a test. Plain fields are listed in two tables that shared checks walk; the paging and
 * function-key texts take an index and have tests of their own. Those write raw bytes and read
 * through the getters, or store through the setters and inspect the bytes, so the same mistake in
 * getter and setter cannot cancel out.
 */
#include "kit/records/config_ra.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = ConfigRaRecord;

// Rows are written by hand, not derived from config_ra_field::kAll, so a new numeric field needs
// its own row here.
constexpr record_checks::NumberField<R> kNumbers[] = {
    TIVA_NUMBER_FIELD(R, ConfigVersion, 0, 2, false),     TIVA_NUMBER_FIELD(R, DirectScreen, 1475, 1, false),
    TIVA_NUMBER_FIELD(R, NoSnow, 1476, 1, false),         TIVA_NUMBER_FIELD(R, CommandBufferFlag, 1496, 1, false),
    TIVA_NUMBER_FIELD(R, StatusFore, 1524, 1, false),     TIVA_NUMBER_FIELD(R, StatusBack, 1525, 1, false),
    TIVA_NUMBER_FIELD(R, ChatMarkFore, 1528, 1, false),   TIVA_NUMBER_FIELD(R, ChatMarkBack, 1529, 1, false),
    TIVA_NUMBER_FIELD(R, MultiNode, 1538, 1, false),      TIVA_NUMBER_FIELD(R, LogStyle, 1547, 1, false),
    TIVA_NUMBER_FIELD(R, ShellWithMCode, 3026, 1, false),
};

constexpr record_checks::TextField<R> kTexts[] = {
    TIVA_TEXT_FIELD(R, TextFilesDir, 812, 183, false),  TIVA_TEXT_FIELD(R, InfoFilesDir, 995, 61, false),
    TIVA_TEXT_FIELD(R, SystemPath, 1056, 256, false),   TIVA_TEXT_FIELD(R, LogFile, 1410, 61, false),
    TIVA_TEXT_FIELD(R, NodeFilesDir, 3027, 256, false),
};

TEST(ConfigRaRecordTest, NumbersSitAtTheirOffsets) { record_checks::CheckNumberFields<R>(kNumbers); }

TEST(ConfigRaRecordTest, TextsSitAtTheirOffsetsAndAreCut) { record_checks::CheckTextFields<R>(kTexts); }

TEST(ConfigRaRecordTest, PagingHoursAreSevenSixByteTextsFromSunday) {
  ConfigRaRecord config;
  for (std::size_t day = 0; day < 7; ++day) {
    const char digit = static_cast<char>('0' + day);
    const std::size_t start = 595 + 6 * day;
    const std::size_t end = 637 + 6 * day;
    config.Bytes()[start] = 5;
    config.Bytes()[end] = 5;
    // Byte 0 is the length, so i runs from 1 and the colon is at 3. Day 2 puts "22:22" in bytes
    // 608 to 612. The digit exposes a wrong day, the E a mix-up of the two tables.
    for (std::size_t i = 1; i <= 5; ++i) {
      config.Bytes()[start + i] = static_cast<std::uint8_t>(i == 3 ? ':' : digit);
      config.Bytes()[end + i] = static_cast<std::uint8_t>(i == 3 ? ':' : 'E');
    }
  }
  for (std::size_t day = 0; day < 7; ++day) {
    const std::string digit(1, static_cast<char>('0' + day));
    EXPECT_EQ(config.PagingStart(day).view(), digit + digit + ":" + digit + digit) << "day " << day;
    EXPECT_EQ(config.PagingEnd(day).view(), "EE:EE") << "day " << day;
  }
}

TEST(ConfigRaRecordTest, PagingTextsStoreIntoTheirOwnSixBytes) {
  ConfigRaRecord config;
  // Fourteen characters are cut to five, filling bytes 631 to 636.
  config.SetPagingStart(6, "23:59 and more");
  config.SetPagingEnd(0, "08:00");
  EXPECT_EQ(config.PagingStart(6).view(), "23:59");
  EXPECT_EQ(config.Bytes()[595 + 36], 5);
  EXPECT_EQ(config.Bytes()[637], 5);  // Sunday's end follows Saturday's start
  EXPECT_EQ(config.Bytes()[638], '0');
  EXPECT_EQ(config.PagingEnd(0).view(), "08:00");
}

TEST(ConfigRaRecordTest, DaysAndKeysOutsideTheTablesAreEmptyAndNotStored) {
  ConfigRaRecord config;
  const ConfigRaRecord before = config;
  config.SetPagingStart(7, "12:00");
  config.SetPagingEnd(99, "12:00");
  config.SetFunctionKeyText(0, "nothing");
  config.SetFunctionKeyText(11, "nothing");
  EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().end(), config.Bytes().begin()));
  // With every byte 3, an unchecked read would give a three-character text: day 7 of the start
  // table would land on Sunday's end at 637, and key 0 would wrap round to 1491.
  for (auto& byte : config.Bytes()) byte = 3;
  EXPECT_TRUE(config.PagingStart(7).empty());
  EXPECT_TRUE(config.FunctionKeyText(0).empty());
  EXPECT_TRUE(config.FunctionKeyText(11).empty());
}

TEST(ConfigRaRecordTest, FunctionKeyTextsAreTenSixtyOneByteEntriesFromAltF1) {
  ConfigRaRecord config;
  for (std::size_t key = 1; key <= 10; ++key) {
    const std::size_t at = 1552 + 61 * (key - 1);
    config.Bytes()[at] = 2;
    config.Bytes()[at + 1] = 'F';
    // Key 10 gives '0', keeping each label to one digit.
    config.Bytes()[at + 2] = static_cast<std::uint8_t>('0' + key % 10);
  }
  for (std::size_t key = 1; key <= 10; ++key) {
    const char digit = static_cast<char>('0' + key % 10);
    EXPECT_EQ(config.FunctionKeyText(key).view(), std::string("F") + digit) << "Alt-F" << key;
  }
  // The tenth entry covers bytes 2101 to 2161, a length byte and 60 characters, so 2162 must keep
  // its initial zero.
  config.SetFunctionKeyText(10, std::string(80, 'z'));
  EXPECT_EQ(config.FunctionKeyText(10).size(), 60u);
  EXPECT_EQ(config.Bytes()[1552 + 610], 0);  // nothing written past the tenth entry
}

}  // namespace
}  // namespace tiva
