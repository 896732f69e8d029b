// modem_ra.h — the Modem.RA modem configuration record image: the first
// 1159 bytes of the file, with the two fields the kit reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kModemRaSize = 1159;

// Where each field lies. The suffix text's size is not fixed by the file;
// a whole text fits before the record ends.
namespace modem_ra_field {
inline constexpr FieldSpan kSendBreak{10, 1};
inline constexpr FieldSpan kSpeedSuffix{843, 256};

inline constexpr std::array kAll = {kSendBreak, kSpeedSuffix};
}  // namespace modem_ra_field

static_assert(FieldsInOrder<kModemRaSize>(modem_ra_field::kAll));

// Modem.RA as its exact bytes, with a getter and a setter per field.
class ModemRaRecord : public RecordImage<kModemRaSize> {
 public:
  // Non-zero: purging the output also sends a break.
  std::uint8_t SendBreak() const { return U8(modem_ra_field::kSendBreak.offset); }
  void SetSendBreak(std::uint8_t v) { SetU8(modem_ra_field::kSendBreak.offset, v); }
  // Shown after the speed on the status line when the drop file asks
  // (with a "/" in front unless it starts with one).
  Text<> SpeedSuffix() const { return TextAt(modem_ra_field::kSpeedSuffix); }
  void SetSpeedSuffix(std::string_view v) { SetTextAt(modem_ra_field::kSpeedSuffix, v); }
};

static_assert(sizeof(ModemRaRecord) == kModemRaSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
