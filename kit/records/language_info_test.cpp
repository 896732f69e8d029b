/*
 * Checks the three texts of the language record, first through the shared table checks and then on
 * a record laid out by hand, where filler bytes show that reading leaves the gaps alone.
 */
#include "kit/records/language_info.h"

#include <gtest/gtest.h>

#include "kit/records/record_field_checks.h"

namespace tiva {
namespace {

using R = LanguageInfoRecord;

constexpr record_checks::TextField<R> kTexts[] = {
    TIVA_TEXT_FIELD(R, Name, 0, 21, false),
    TIVA_TEXT_FIELD(R, RalFile, 22, 61, false),
    TIVA_TEXT_FIELD(R, TextPath, 144, 61, false),
};

TEST(LanguageInfoRecordTest, TextsSitAtTheirOffsetsAndAreCut) { record_checks::CheckTextFields<R>(kTexts); }

TEST(LanguageInfoRecordTest, AHandBuiltRecordReadsByItsBytes) {
  LanguageInfoRecord record;
  auto bytes = record.Bytes();
  // The fill has to come before the texts, which it would otherwise overwrite.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = 0xEE;  // what the kit never reads
  const auto put = [&bytes](std::size_t at, std::string_view text) {
    bytes[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
  };
  put(0, "Nederlands");
  put(22, "C:\\RA\\LANG\\DUTCH.RAL");
  put(144, "C:\\RA\\TXT\\NL\\");
  EXPECT_EQ(record.Name().view(), "Nederlands");
  EXPECT_EQ(record.RalFile().view(), "C:\\RA\\LANG\\DUTCH.RAL");
  EXPECT_EQ(record.TextPath().view(), "C:\\RA\\TXT\\NL\\");
  // Byte 21 lies between Name, which ends at 20, and RalFile's length byte at 22.
  EXPECT_EQ(bytes[21], 0xEE);
  EXPECT_EQ(bytes[465], 0xEE);
}

}  // namespace
}  // namespace tiva
