// status_pages.h — the two texts of each status-line page, built from the
// drop file, the BBS's configuration and the door's own lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/util/text.h"
#include "platform/screen.h"

namespace tiva {

inline constexpr std::size_t kStatusLineWidth = kScreenColumns;

// One page: line 1 goes on the screen's row 24, line 2 on row 25.
struct StatusLines {
  Text<kStatusLineWidth> line1;
  Text<kStatusLineWidth> line2;
};

// The texts of the EMSI page (7): its heading, the label before the
// caller's EMSI text and the label of the line that text wraps onto.
inline constexpr std::string_view kEmsiHeading = "EMSI information of this call";
inline constexpr std::string_view kEmsiLabel = "Remote system : ";
inline constexpr std::string_view kEmsiWrapLabel = "   continued: ";

// Where page 1 shows the minutes left (line 2), which the call monitor
// refreshes between full redraws.
inline constexpr std::uint8_t kTimeLeftColumn = 22;

// The texts of page `page` (1 to 10) as they stand now; nullopt for a
// number that has no page (6, 0 and anything above 10). Page 1 reads
// PageStat.RA to tell whether paging is possible.
std::optional<StatusLines> StatusPageText(DoorState& state, std::uint8_t page);

}  // namespace tiva
