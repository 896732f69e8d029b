// modem_ra.h — the Modem.RA modem configuration record image.
#pragma once

#include "kit/bbsfiles/record_image.h"

namespace tiva {

inline constexpr std::size_t kModemRaSize = 1159;

class ModemRaRecord : public RecordImage<kModemRaSize> {};

}  // namespace tiva
