// code_info_files.h — the BBS files some control codes insert data from:
// the message counts of MsgInfo.Bbs, the number of records in Users.Bbs,
// and group names from FGROUPS.RA and MGROUPS.RA. Each is opened for
// reading (others may read but not write), read and closed again at once;
// nothing is cached.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"
#include "kit/util/text.h"

namespace tiva {

inline constexpr std::string_view kMsgInfoName = "MsgInfo.Bbs";
inline constexpr std::string_view kUsersName = "Users.Bbs";
inline constexpr std::string_view kFileGroupsName = "FGROUPS.RA";
inline constexpr std::string_view kMessageGroupsName = "MGROUPS.RA";

// The start of MsgInfo.Bbs the codes read: three 16-bit numbers.
inline constexpr std::size_t kMsgInfoReadSize = 6;
inline constexpr std::size_t kUserRecordSize = 1016;

// One group of FGROUPS.RA or MGROUPS.RA; group g is record g - 1. The name
// is read by its length byte, up to the end of the record at most.
inline constexpr std::size_t kGroupRecordSize = 153;
namespace group_field {
inline constexpr FieldSpan kName{2, kGroupRecordSize - 2};
inline constexpr std::array kAll = {kName};
}  // namespace group_field
static_assert(FieldsInOrder<kGroupRecordSize>(group_field::kAll));
static_assert(group_field::kName.offset == 2 && group_field::kName.offset + group_field::kName.size == 153);

// MsgInfo.Bbs's three numbers, in file order. A file shorter than six
// bytes gives 0 for each number it does not hold whole.
struct MsgInfoCounts {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::uint16_t third = 0;
};

// The counts from MsgInfo.Bbs in Config.RA's InfoFilesDir; nothing when
// the file cannot be opened.
std::optional<MsgInfoCounts> ReadMsgInfo(DoorState& state);

// The number of whole user records in Users.Bbs in InfoFilesDir; nothing
// when the file cannot be opened or its size cannot be had.
std::optional<std::uint64_t> UserRecordCount(DoorState& state);

// The name of group `group` in the group file `file_name`, looked for in
// CurrentDir and then in SystemDir. Empty when neither copy opens or the
// record is not there whole (group 0, or past the end of the file).
Text<> GroupName(DoorState& state, std::string_view file_name, std::uint16_t group);

}  // namespace tiva
