// exit_info.h — the EXITINFO.BBS drop file record image.
#pragma once

#include "kit/bbsfiles/record_image.h"

namespace tiva {

inline constexpr std::size_t kExitInfoSize = 2363;

class ExitInfoRecord : public RecordImage<kExitInfoSize> {};

}  // namespace tiva
