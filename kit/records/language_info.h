// language_info.h — one record of Language.Ra: 466 bytes per language, of
// which the kit reads the name, the compiled language file and the
// language's display-file directory. Every other byte is carried unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kLanguageInfoSize = 466;

// Where each field lies; a text field of n bytes holds at most n - 1
// characters after its length byte.
namespace language_info_field {
inline constexpr FieldSpan kName{0, 21};
inline constexpr FieldSpan kRalFile{22, 61};
inline constexpr FieldSpan kTextPath{144, 61};

// Every field in offset order.
inline constexpr std::array kAll = {kName, kRalFile, kTextPath};
}  // namespace language_info_field

static_assert(FieldsInOrder<kLanguageInfoSize>(language_info_field::kAll));
static_assert(language_info_field::kName.offset == 0 && language_info_field::kName.size == 21);
static_assert(language_info_field::kRalFile.offset == 22 && language_info_field::kRalFile.size == 61);
static_assert(language_info_field::kTextPath.offset == 144 && language_info_field::kTextPath.size == 61);
// The record ends with 261 bytes the kit does not read.
static_assert(kLanguageInfoSize - (language_info_field::kTextPath.offset + language_info_field::kTextPath.size) == 261);

// A language record as its exact bytes. Setters cut texts to their field.
class LanguageInfoRecord : public RecordImage<kLanguageInfoSize> {
 public:
  // The language's name, at most 20 characters.
  Text<> Name() const { return TextAt(language_info_field::kName); }
  void SetName(std::string_view v) { SetTextAt(language_info_field::kName, v); }
  // The compiled language file, at most 60 characters, used as written
  // (absolute, or relative to the current directory).
  Text<> RalFile() const { return TextAt(language_info_field::kRalFile); }
  void SetRalFile(std::string_view v) { SetTextAt(language_info_field::kRalFile, v); }
  // The directory searched first for display files in this language.
  Text<> TextPath() const { return TextAt(language_info_field::kTextPath); }
  void SetTextPath(std::string_view v) { SetTextAt(language_info_field::kTextPath, v); }
};

static_assert(sizeof(LanguageInfoRecord) == kLanguageInfoSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
