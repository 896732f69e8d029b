// config_ra.h — the Config.RA system configuration record image.
#pragma once

#include "kit/bbsfiles/record_image.h"

namespace tiva {

inline constexpr std::size_t kConfigRaSize = 6331;

class ConfigRaRecord : public RecordImage<kConfigRaSize> {};

}  // namespace tiva
