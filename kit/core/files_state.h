// files_state.h — what the kit keeps about the BBS's files: the directories
// and paths, which BBS started the door, and the images of its records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/records/config_ra.h"
#include "kit/records/exit_info.h"
#include "kit/records/modem_ra.h"
#include "kit/records/user_on.h"
#include "kit/util/text.h"

namespace tiva {

// What BbsKind says about the BBS that started the door.
namespace bbs_kind {
inline constexpr std::uint8_t kRemoteAccess = 0;
inline constexpr std::uint8_t kRegistered = 1;  // found by a detector in BbsTypes
inline constexpr std::uint8_t kNone = 2;
}  // namespace bbs_kind

struct BbsType {
  std::function<bool()> detect;
  std::function<void()> write_back;
  // Takes in what a program run by the door may have changed in the drop
  // file written back before it; empty when there is nothing to read.
  std::function<void()> read_back;
  Text<16> name;
  // False for a kind whose drop file is never written back: its folder
  // need not take a new file.
  bool written_back = true;
};

struct FilesState {
  // Directories and paths. Host paths can be long, so these are kept whole.
  std::string ProgramDir;  // the door's folder (door_files.h); ends in a separator
  // The door's name as its main gave it to the kit, and the folders its own
  // files are looked for in, in order, each ending in a separator.
  std::string DoorName;
  std::vector<std::string> DoorPlaces;
  std::string StartDir;    // as the host reports it
  std::string CurrentDir;  // StartDir with a separator at the end
  std::string SystemDir;
  std::string ExitInfoPath;
  // The default system log when the program's directory is too long for
  // Config.RA's 60-character log file field.
  std::string DefaultLogFile;

  std::uint8_t BbsKind = bbs_kind::kRemoteAccess;
  // Entry 0 is RemoteAccess; a door may add more before StartDoor.
  std::vector<BbsType> BbsTypes = std::vector<BbsType>(1);
  std::size_t BbsTypeSelection = 0;

  bool ConfigRead = false;
  bool ExitInfoRead = false;
  bool ExitInfoWritten = false;
  bool SharePresent = false;
  // The result of the most recent record lock or unlock (0: done).
  std::uint8_t LastLockResult = 0;
  // Whether UserOn.BBS held the caller's record, and which one it was
  // (counted from 0); only a record found may be written back.
  bool UserOnFound = false;
  std::int32_t UserOnIndex = 0;
  // Set when a multi-node system's UserOn.BBS holds no record of the
  // caller, or cannot be read: NodeNumber is then only a guess, and this
  // node's files are left alone.
  bool NodeUnknown = false;
  std::uint8_t DorInfoPort = 0;
  // The drop file the command line named, as given; empty when it named
  // none and the drop files are looked for in CurrentDir.
  std::string DropFilePath;
  // What the door's command line held that the kit does not know, for the
  // system log once there is one; empty when nothing.
  std::string IgnoredArgumentsNote;
  // The node the command line named; 0 when it named none.
  std::uint8_t CommandLineNode = 0;
  // The directory of the drop file the door runs with (ends in a
  // separator): the node's own directory, where its lock is taken.
  std::string NodeDir;
  // The open lock file that keeps a second door off this node (-1: none),
  // and whether another door held it, so that this one touches nothing.
  int NodeLockHandle = -1;
  bool NodeInUse = false;
  // A node file (the user-does file, UserOn.BBS) that could not be written
  // is told once per run, not at every attempt.
  bool NodeFileProblemTold = false;

  // File images.
  ExitInfoRecord ExitInfo;
  ConfigRaRecord ConfigRa;
  ModemRaRecord ModemRa;
  // The caller's record of UserOn.BBS as it was read, with the kit's
  // changes; the type's name is spelt out because the field shares it.
  tiva::UserOnRecord UserOnRecord;
};

}  // namespace tiva
