// sample_system.h — builds a small, complete BBS tree for trying and testing
// the door: the BBS's configuration, a node's drop files, the door with its
// control and display files, and the environment a BBS would hand over.
// The records come from the kit's own record classes, so the layouts live
// in one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/config_ra.h"
#include "kit/records/exit_info.h"
#include "kit/records/language_info.h"
#include "kit/records/limits_ra.h"
#include "kit/records/modem_ra.h"
#include "kit/records/user_on.h"

namespace tiva {

// One record of LIMITS.RA: a security level, its minutes, and one limit
// for every speed.
struct SampleLimit {
  std::uint16_t security = 0;
  std::uint16_t minutes = 0;
  std::uint16_t limit = 0;
};

// A message another node has left for node `node`: the file's bytes.
struct SampleNodeMessage {
  std::uint8_t node = 1;
  std::string text;
};

// Everything the generated system can vary. The defaults make a local
// call on a multi-node system with a nice demo in quibo.ctl.
struct SampleSystemOptions {
  // The caller. A remote caller has a speed; a local one has speed 0.
  bool remote = false;
  std::uint16_t speed = 38400;
  std::string user_name = "Joe Caller";
  std::string user_city = "Springfield";
  std::string user_handle = "Joe";
  std::string data_phone = "555-0100";
  std::string voice_phone = "555-0199";
  bool ansi = true;
  bool avatar = false;
  bool clear_screen = true;
  std::uint16_t security = 100;
  std::uint16_t minutes_left = 60;
  std::uint16_t minutes_used = 5;
  std::uint8_t status_page = 1;
  // Length of EXITINFO.BBS: the record is cut, or followed by more pattern.
  std::size_t exitinfo_length = kExitInfoSize;
  // The fourth line of DORINFO1.DEF.
  std::string com_port = "COM1";

  // The BBS.
  bool write_config = true;
  std::uint16_t config_version = kMinConfigVersion;
  bool multi_node = true;
  bool log_file = true;  // LogFile C:\RA\RA.LOG, else empty
  std::uint8_t status_fore = 0;
  std::uint8_t status_back = 3;
  std::uint8_t chat_mark_fore = 15;
  std::uint8_t chat_mark_back = 4;
  // Config.RA's paging hours, the same every day of the week.
  std::string paging_start = "00:00";
  std::string paging_end = "23:59";
  // The first line's bytes of RA/PageStat.RA; no file when empty.
  std::optional<std::string> page_stat;
  // Config.RA's NodeFilesDir is C:\RA\NODES (made in the tree), else empty.
  bool node_files_dir = false;
  // Config.RA lets Ctrl-X codes run commands.
  bool command_codes = false;
  // Config.RA's sysop function-key texts, Alt-F1 first; a text is cut to
  // the 60 characters the record holds.
  std::array<std::string, kFunctionKeyCount> function_keys;
  // Config.RA's shell option: the sysop's DOS shell key runs the command
  // processor through the door's program hook (*C*M).
  bool shell_through_hook = false;
  // NODEn.RA files in the node files directory (RA\NODES or RA).
  std::vector<SampleNodeMessage> node_messages;
  bool write_modem = true;
  std::string speed_suffix = "/ARQ";
  // LANGUAGE.RA with one language, English, and its ENGLISH.RAL.
  bool write_language = true;
  // Prompts of ENGLISH.RAL by number, without a colour, in place of the
  // sample's own; the file then holds prompts up to the highest number.
  std::map<std::uint16_t, std::string> prompts;
  // UserOn.BBS: one record per node, as many as user_on_nodes or as the
  // caller's node needs. The caller's record is node `node`'s, unless
  // caller_on_line is false; the other nodes hold other callers.
  bool write_user_on = true;
  std::uint8_t node = 1;
  std::uint8_t user_on_nodes = 1;
  bool caller_on_line = true;
  // LIMITS.RA with one record per entry, in the system directory.
  bool write_limits = false;
  std::vector<SampleLimit> limits;

  // The door's control file.
  bool write_control_file = true;
  std::string headline = "Is the SysOp in?";
  int pause_ms = 60;
  std::vector<std::string> first_list = {"The SysOp is in!", "Go ahead, page him", "He is awake - for once"};
  std::vector<std::string> second_list = {"Gone fishing", "Out to lunch", "Sleeping, let him be"};

  // The folder sample.env names as drive C:, for a tree written in one
  // place and then moved there; empty: where the tree is written.
  std::string drive_path;
};

// The byte that fills the drop file where no field is, so that a test can
// see those bytes carried through: (i * 7 + 3) mod 256 at offset i.
constexpr std::uint8_t SamplePatternByte(std::size_t offset) {
  return static_cast<std::uint8_t>((offset * 7 + 3) & 0xFF);
}

// The records and files, each as the bytes the tree will hold.
ConfigRaRecord SampleConfigRa(const SampleSystemOptions& options);
ModemRaRecord SampleModemRa(const SampleSystemOptions& options);
ExitInfoRecord SampleExitInfo(const SampleSystemOptions& options);
// The drop file cut to, or padded with pattern up to, exitinfo_length.
std::vector<std::uint8_t> SampleExitInfoFile(const SampleSystemOptions& options);
std::string SampleDorInfo(const SampleSystemOptions& options);
// The record of node `node` (from 1) in UserOn.BBS; bytes no field uses
// hold SamplePatternByte of their place in the file.
UserOnRecord SampleUserOnRecord(const SampleSystemOptions& options, std::uint8_t node);
std::string SampleUserOnFile(const SampleSystemOptions& options);
std::string SampleLimitsFile(const SampleSystemOptions& options);
// The one record of LANGUAGE.RA: "English", C:\RA\ENGLISH.RAL, C:\RA\TXT\.
LanguageInfoRecord SampleLanguageInfo();
// ENGLISH.RAL: prompts 1 to 73, or up to the highest of the options'
// prompts, of which a few have texts (68 with its answer keys marked and a
// colour, and the options' prompts); the others are empty, so the kit's
// built-in texts stand in for them.
std::string SampleRalFile(const SampleSystemOptions& options);
std::string SampleControlFile(const SampleSystemOptions& options);
// The door's display file for plain-text and for ANSI callers: a frame
// that leaves rows 6 to 16, columns 30 to 52 free for the animation.
std::string SampleAsciiScreen();
std::string SampleAnsiScreen();
// Shell lines that map drive C: to `root` and set RA as a BBS would.
std::string SampleEnvironment(const std::filesystem::path& root);

// The node files directory as Config.RA names it, and the tree's folder
// for it (below `root`).
std::string SampleNodeFilesDir(const SampleSystemOptions& options);
std::filesystem::path SampleNodeFilesFolder(const std::filesystem::path& root, const SampleSystemOptions& options);

// Writes the whole tree under `root` (made if missing; `root` is drive C:):
//   RA/CONFIG.RA, RA/MODEM.RA, RA/LANGUAGE.RA, RA/ENGLISH.RAL, RA/TXT/,
//   RA/USERON.BBS, RA/LIMITS.RA when asked for,
//   RA/NODE1/EXITINFO.BBS and DORINFO1.DEF (in RA/ for a single-node system;
//   the directory is NODE1 whatever node the caller is on),
//   RA/PageStat.RA and the node message files when asked for (RA/NODES/
//   holds the latter when it is the node files directory),
//   DOORS/QUIBO/quibo.ctl, QUIBO.ASC, QUIBO.ANS, and sample.env. Files the
//   options leave out are removed, so a tree can be made again over itself.
// Returns an empty text, or what went wrong.
std::string WriteSampleSystem(const std::filesystem::path& root, const SampleSystemOptions& options);

}  // namespace tiva
