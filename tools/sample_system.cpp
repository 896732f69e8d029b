#include "tools/sample_system.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "kit/text/ral_format.h"
#include "platform/screen.h"

namespace tiva {

namespace {

// DOS line end for the door's and the BBS's text files. SampleEnvironment uses a plain newline
// instead, because a shell reads its output.
constexpr std::string_view kLineEnd = "\r\n";

// Where the tree keeps things, seen from the BBS (drive C: is the root).
constexpr std::string_view kSystemPath = "C:\\RA\\";
constexpr std::string_view kLogFile = "C:\\RA\\RA.LOG";
constexpr std::string_view kTextFilesDir = "C:\\RA\\TXT\\";
constexpr std::string_view kInfoFilesDir = "C:\\RA\\";
constexpr std::string_view kRalFile = "C:\\RA\\ENGLISH.RAL";
// Without a backslash at its end, as a sysop may well type it.
constexpr std::string_view kNodeFilesDir = "C:\\RA\\NODES";
// The last part of kNodeFilesDir, for building the host path; change the two together.
constexpr std::string_view kNodeFilesFolder = "NODES";

// The caller's history: fixed values, so that a test can look for them.
constexpr std::string_view kLastCaller = "Sysop";
constexpr std::string_view kLastCallTime = "21:30";
// Stored month first, as the 14 shows, whatever order kDateFormat selects for display.
constexpr std::string_view kLastCallDate = "06-14-95";
constexpr std::string_view kFirstCallDate = "01-02-94";
constexpr std::string_view kBirthDate = "03-15-70";
constexpr std::uint16_t kScreenLength = 24;
constexpr std::uint8_t kDateFormat = 1;  // dates shown as DD-MM-YY
constexpr std::uint8_t kLanguageNumber = 1;

// The three texts whose size the file does not fix are written over the
// pattern: only their length byte and characters replace it.
bool IsOpenEndedText(const FieldSpan& field) {
  // Fields are recognised by their offset alone. SampleExitInfo asks this before it zeroes a
  // field.
  return field.offset == exit_info_field::kLastCaller.offset || field.offset == exit_info_field::kUserComment.offset ||
         field.offset == exit_info_field::kEmsiTextB.offset;
}

// A count of zero or less gives an empty text.
std::string Repeat(std::string_view piece, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += piece;
  return result;
}

// Pads on the left only and rounds the margin down: on an 80-column screen the 26 characters of
// kTitle get (80 - 26) / 2 = 27 spaces. A text as wide as the screen or wider comes back unpadded;
// without that test the unsigned subtraction would wrap to a huge margin.
std::string Centred(std::string_view text) {
  const std::size_t width = kScreenColumns;
  const std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  return std::string(left, ' ') + std::string(text);
}

// The frame around the animated area: columns 27 to 55, rows 4 to 18, so
// that its inside (28 to 54, 5 to 17) holds rows 6-16, columns 30-52.
constexpr int kFrameIndent = 26;
constexpr int kFrameInside = 27;
constexpr int kFrameInsideRows = 13;
constexpr std::string_view kTitle = "Quibo  -  Is the SysOp in?";
constexpr std::string_view kFooter = "Press any key to return to the BBS";

// Each piece has to fill exactly one screen cell, or the right border no longer lines up. The
// members are views, so the texts they point to must outlive the call to Frame; both callers pass
// literals.
struct FrameGlyphs {
  std::string_view top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

// The colour arguments go in front of the title, each border piece, the
// inside and the footer, and `reset` after each (colour codes for ANSI,
// nothing for plain text).
std::string Frame(const FrameGlyphs& g, std::string_view title_colour, std::string_view border, std::string_view inside,
                  std::string_view footer_colour, std::string_view reset) {
  // Goes out before the border colour, so the margin keeps the colours left by the last reset.
  const std::string indent(kFrameIndent, ' ');
  std::string screen;
  // This blank line, the title and the next blank line take rows 1 to 3, which puts the top border
  // on row 4, the 13 inside rows on 5 to 17 and the bottom border on 18. Adding or dropping a line
  // here moves the frame away from the area the animation uses.
  screen += kLineEnd;
  screen += std::string(title_colour) + Centred(kTitle) + std::string(reset) + std::string(kLineEnd);
  screen += kLineEnd;
  screen += indent + std::string(border) + std::string(g.top_left) + Repeat(g.horizontal, kFrameInside) +
            std::string(g.top_right) + std::string(reset) + std::string(kLineEnd);
  for (int row = 0; row < kFrameInsideRows; ++row) {
    // The border colour is sent a second time because the inside colour is still active when the
    // right edge is drawn. The reset comes before the line end, so no background colour carries
    // over into the next row.
    screen += indent + std::string(border) + std::string(g.vertical) + std::string(inside) +
              std::string(kFrameInside, ' ') + std::string(border) + std::string(g.vertical) + std::string(reset) +
              std::string(kLineEnd);
  }
  screen += indent + std::string(border) + std::string(g.bottom_left) + Repeat(g.horizontal, kFrameInside) +
            std::string(g.bottom_right) + std::string(reset) + std::string(kLineEnd);
  screen += kLineEnd;
  screen += std::string(footer_colour) + Centred(kFooter) + std::string(reset) + std::string(kLineEnd);
  return screen;
}

// Replaces an earlier file and writes in binary mode, so that CR LF and record bytes reach the
// disk unchanged. The stream is closed before it is tested, because buffered bytes may fail only
// when flushed; a failed open or write also leaves the stream in a failed state, so the one test
// covers all three. `error` is left alone on success.
bool WriteFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

// Gives a view of the record's own bytes, not a copy, so the record has to live as long as the
// view is used. A temporary record will do inside a single call expression.
template <std::size_t N>
std::string_view BytesOf(const RecordImage<N>& record) {
  return {reinterpret_cast<const char*>(record.Bytes().data()), N};
}

// The cast to unsigned char is required: where char is signed, bytes above 127 are negative, and
// std::toupper is undefined for those.
std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Expects a name already in upper case, as RemoveFilesNamed supplies it; that is how the
// "PageStat.RA" written below is found again.
bool IsPageStatName(const std::string& upper) { return upper == "PAGESTAT.RA"; }

// NODE, a node number and .RA, in any case.
bool IsNodeMessageName(const std::string& upper) {
  constexpr std::string_view kStart = "NODE";
  constexpr std::string_view kEnd = ".RA";
  // The length must exceed 4 + 3, which demands at least one character for the number: "NODE.RA"
  // is refused, while "NODE12.RA" leaves "12". The directory NODE1 lacks the ending and so is
  // never taken for a message file.
  if (upper.size() <= kStart.size() + kEnd.size() || !upper.starts_with(kStart) || !upper.ends_with(kEnd)) {
    return false;
  }
  const std::string_view number =
      std::string_view(upper).substr(kStart.size(), upper.size() - kStart.size() - kEnd.size());
  // Any run of digits will do, without a range check, so NODE0.RA and NODE999.RA match as well.
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the files of `dir` whose upper-case names `matches` accepts (the
// BBS's names are matched without regard to case); a missing `dir` holds
// none.
void RemoveFilesNamed(const std::filesystem::path& dir, bool (*matches)(const std::string&)) {
  std::error_code ec;
  // Matches are gathered first and removed after the walk, because it is unspecified what a
  // directory iterator reports once entries vanish under it.
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (matches(UpperCase(entry.path().filename().string()))) found.push_back(entry.path());
  }
  // Best effort: an error ends up in `ec` and is not passed on.
  for (const auto& path : found) std::filesystem::remove(path, ec);
}

// A text quoted for a POSIX shell.
std::string ShellQuoted(std::string_view text) {
  // Between single quotes a POSIX shell takes every character literally except the single quote
  // itself.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quoted part, adds an escaped quote and opens a new part: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

// Paths go in as the BBS sees them, on drive C:, never as host paths. Fields not set here keep
// what a newly made record holds.
ConfigRaRecord SampleConfigRa(const SampleSystemOptions& options) {
  ConfigRaRecord config;
  config.SetConfigVersion(options.config_version);
  for (std::size_t day = 0; day < kPagingDays; ++day) {
    config.SetPagingStart(day, options.paging_start);
    config.SetPagingEnd(day, options.paging_end);
  }
  config.SetTextFilesDir(kTextFilesDir);
  config.SetInfoFilesDir(kInfoFilesDir);
  config.SetSystemPath(kSystemPath);
  config.SetLogFile(options.log_file ? kLogFile : "");
  config.SetStatusFore(options.status_fore);
  config.SetStatusBack(options.status_back);
  config.SetChatMarkFore(options.chat_mark_fore);
  config.SetChatMarkBack(options.chat_mark_back);
  config.SetMultiNode(options.multi_node ? 1 : 0);
  config.SetNodeFilesDir(SampleNodeFilesDir(options));
  config.SetCommandBufferFlag(options.command_codes ? 1 : 0);
  // The record counts its keys from 1 and the options' array from 0, so the text for Alt-F1 comes
  // from function_keys[0].
  for (std::size_t key = 1; key <= kFunctionKeyCount; ++key) {
    config.SetFunctionKeyText(key, options.function_keys[key - 1]);
  }
  config.SetShellWithMCode(options.shell_through_hook ? 1 : 0);
  return config;
}

// Only the speed suffix follows the options; the send-break field is fixed at 0.
ModemRaRecord SampleModemRa(const SampleSystemOptions& options) {
  ModemRaRecord modem;
  modem.SetSendBreak(0);
  modem.SetSpeedSuffix(options.speed_suffix);
  return modem;
}

// Works in three passes whose order matters: the pattern over the whole record, zeros over the
// known fields, then the values. Bytes that belong to no field therefore keep the pattern.
ExitInfoRecord SampleExitInfo(const SampleSystemOptions& options) {
  ExitInfoRecord info;
  auto bytes = info.Bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = SamplePatternByte(i);
  for (const FieldSpan& field : exit_info_field::kAll) {
    if (IsOpenEndedText(field)) continue;
    // Clears the room behind short texts and the fields no setter below touches, which would
    // otherwise hold pattern bytes that look like data.
    for (std::size_t i = 0; i < field.size; ++i) bytes[field.offset + i] = 0;
  }

  // A local call is recorded as speed 0 even though options.speed still holds its default of
  // 38400.
  info.SetSpeed(options.remote ? options.speed : 0);
  info.SetSystemCalls(1234);
  info.SetLastCaller(kLastCaller);
  info.SetUserName(options.user_name);
  info.SetUserCity(options.user_city);
  info.SetUserHandle(options.user_handle);
  // Needed although the text is empty: this field was not zeroed above, so without the call its
  // length byte would be a pattern byte. The same goes for SetEmsiTextB below.
  info.SetUserComment("");
  info.SetDataPhone(options.data_phone);
  info.SetVoicePhone(options.voice_phone);
  info.SetLastCallTime(kLastCallTime);
  info.SetLastCallDate(kLastCallDate);
  // Clear-screen and ANSI share this attribute byte, while AVATAR sits in the second one, so the
  // three can be combined freely.
  std::uint8_t attr = 0;
  if (options.clear_screen) attr |= user_attr::kClearScreen;
  if (options.ansi) attr |= user_attr::kAnsi;
  info.SetUserAttr(attr);
  info.SetUserAttr2(options.avatar ? user_attr::kAvatar : 0);
  info.SetSecurity(options.security);
  info.SetTimesCalled(42);
  info.SetMsgsPosted(7);
  info.SetMinutesUsed(options.minutes_used);
  info.SetScreenLength(kScreenLength);
  info.SetFirstCallDate(kFirstCallDate);
  info.SetBirthDate(kBirthDate);
  info.SetLanguageNumber(kLanguageNumber);
  info.SetDateFormat(kDateFormat);
  info.SetMinutesLeft(options.minutes_left);
  info.SetEmsiTextB("");
  info.SetStatusPage(options.status_page);
  return info;
}

std::vector<std::uint8_t> SampleExitInfoFile(const SampleSystemOptions& options) {
  const ExitInfoRecord info = SampleExitInfo(options);
  std::vector<std::uint8_t> file(options.exitinfo_length);
  for (std::size_t i = 0; i < file.size(); ++i) {
    // The pattern goes by the offset in the file, so it runs on without a break behind the record.
    // A length of 10 gives the record's first 10 bytes, kExitInfoSize + 5 gives the full record
    // and five filler bytes, and 0 gives an empty file.
    file[i] = i < kExitInfoSize ? info.Bytes()[i] : SamplePatternByte(i);
  }
  return file;
}

std::string SampleDorInfo(const SampleSystemOptions& options) {
  // First name and the rest, as the BBS splits them.
  const std::size_t space = options.user_name.find(' ');
  // Without a space the count is npos, which makes substr take the entire name.
  const std::string first = options.user_name.substr(0, space);
  // The split is at the first space only: "Joe van Caller" gives "Joe" and "van Caller". A name
  // without a space needs its own case, since npos + 1 wraps to 0 and would repeat the full name
  // here; it gets an empty line instead.
  const std::string last = space == std::string::npos ? std::string() : options.user_name.substr(space + 1);
  const std::uint16_t speed = options.remote ? options.speed : 0;
  // The reader goes by line position, so an empty value still takes up its line and the order must
  // not change. AVATAR takes precedence over ANSI: with both on, the graphics line is "2".
  const std::string lines[] = {
      "Quibo Sample BBS",
      "Sample",
      "Sysop",
      options.com_port,
      std::to_string(speed) + " BAUD,N,8,1",
      "0",
      first,
      last,
      options.user_city,
      options.avatar ? "2"
      : options.ansi ? "1"
                     : "0",
      std::to_string(options.security),
      std::to_string(options.minutes_left),
  };
  std::string text;
  for (const std::string& line : lines) text += line + std::string(kLineEnd);
  return text;
}

UserOnRecord SampleUserOnRecord(const SampleSystemOptions& options, std::uint8_t node) {
  UserOnRecord record;
  auto bytes = record.Bytes();
  // `node` must be at least 1. The pattern continues from the record's place in the file: node 3
  // starts at 2 * kUserOnSize, as if the pattern had been laid over the whole file.
  const std::size_t start = static_cast<std::size_t>(node - 1) * kUserOnSize;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = SamplePatternByte(start + i);
  for (const FieldSpan& field : user_on_field::kAll) {
    for (std::size_t i = 0; i < field.size; ++i) bytes[field.offset + i] = 0;
  }
  const std::string number = std::to_string(node);
  // The caller's names appear on the caller's own node only. Any other node, and this one too when
  // caller_on_line is off, gets made-up names: node 3 holds "Caller 3", "Guest3" and "Elsewhere".
  if (node == options.node && options.caller_on_line) {
    record.SetName(options.user_name);
    record.SetAlias(options.user_handle);
    record.SetLocation(options.user_city);
  } else {
    record.SetName("Caller " + number);
    record.SetAlias("Guest" + number);
    record.SetLocation("Elsewhere");
  }
  record.SetNodeNumber(node);
  return record;
}

std::string SampleUserOnFile(const SampleSystemOptions& options) {
  // Extends the file far enough to hold the caller's node: user_on_nodes 2 with node 5 gives five
  // records.
  const int nodes = std::max(options.user_on_nodes, options.node);
  std::string file;
  // Counts in an int because the last node may be 255; an 8-bit counter would wrap to 0 and never
  // end the loop.
  for (int node = 1; node <= nodes; ++node) {
    const UserOnRecord record = SampleUserOnRecord(options, static_cast<std::uint8_t>(node));
    file += BytesOf(record);
  }
  return file;
}

// Records follow the order of the options' list, duplicates included. An empty list gives an empty
// text, hence a file of no bytes when LIMITS.RA is asked for.
std::string SampleLimitsFile(const SampleSystemOptions& options) {
  std::string file;
  for (const SampleLimit& limit : options.limits) {
    LimitsRaRecord record;
    record.SetSecurity(limit.security);
    record.SetMinutesAllowed(limit.minutes);
    // Goes through the table of speed fields and writes by offset, so every speed listed there
    // gets the same limit; SetLimitOther below fills the remaining one.
    for (const limits_ra_field::SpeedLimitField& speed : limits_ra_field::kSpeedLimits) {
      record.SetU16(speed.field.offset, limit.limit);
    }
    record.SetLimitOther(limit.limit);
    file += BytesOf(record);
  }
  return file;
}

// The language file named here has to be the ENGLISH.RAL that WriteSampleSystem puts in RA.
LanguageInfoRecord SampleLanguageInfo() {
  LanguageInfoRecord record;
  record.SetName("English");
  record.SetRalFile(kRalFile);
  record.SetTextPath(kTextFilesDir);
  return record;
}

std::string SampleRalFile(const SampleSystemOptions& options) {
  constexpr std::uint16_t kPromptCount = 73;
  // The map is sorted by number, so its last key is the highest. An empty map has no last element
  // to read, hence the test.
  const std::uint16_t highest = options.prompts.empty() ? 0 : options.prompts.rbegin()->first;
  // Prompt n sits at index n - 1. A highest prompt of 473 gives 473 entries, with 74 to 472 empty
  // unless the options fill them; a highest of 5 still gives 73, which the fixed prompts below
  // need.
  std::vector<RalPrompt> prompts(std::max(kPromptCount, highest));
  auto set = [&prompts](std::uint16_t number, std::uint8_t attr, std::string_view text) {
    prompts[number - 1] = RalPrompt{attr, text};
  };
  set(1, 0, "Y Yes");
  set(2, 0, "N No");
  set(40, 0, "minutes");
  set(65, 12, "WARNING -- Time remaining:");
  set(67, 12, "You are about to be disconnected for inactivity!");
  // Byte 255 marks the answer keys, so the colour goes after "YN= ".
  set(68, 14, "YN= Continue? [Yes/no/=]\xFF");
  set(72, 0, "The SysOp has gone to DOS for a moment, please wait...");
  set(73, 0, "The SysOp is back.");
  // Runs after the fixed prompts, so a text from the options replaces both their text and their
  // colour. Number 0 is passed over because it would index before the first entry.
  for (const auto& [number, text] : options.prompts) {
    if (number >= 1) set(number, 0, text);
  }
  // A build that yields nothing becomes an empty text, which WriteSampleSystem reports as prompts
  // that do not fit.
  return BuildRalFile(prompts).value_or(std::string());
}

std::string SampleControlFile(const SampleSystemOptions& options) {
  std::string text;
  auto line = [&text](std::string_view s) { text += std::string(s) + std::string(kLineEnd); };
  line(options.headline);
  line(std::to_string(options.pause_ms));
  // Each list is preceded by its count, which shows where the first ends and the second begins. An
  // empty list is the line "0" with no entries after it.
  line(std::to_string(options.first_list.size()));
  for (const std::string& entry : options.first_list) line(entry);
  line(std::to_string(options.second_list.size()));
  for (const std::string& entry : options.second_list) line(entry);
  return text;
}

// All colours are empty, so the result has the same layout as the ANSI screen but holds no escape
// sequences.
std::string SampleAsciiScreen() { return Frame({"+", "-", "+", "|", "+", "+"}, "", "", "", "", ""); }

std::string SampleAnsiScreen() {
  // Code page 437 double-line box; the inside is blue like the door's
  // animation background.
  const FrameGlyphs box{"\xC9", "\xCD", "\xBB", "\xBA", "\xC8", "\xBC"};
  // Title in bright yellow, border in bright cyan, footer in white, all on black. The border sets
  // its black background explicitly, which is what ends the blue of the inside at the right edge.
  return Frame(box, "\x1B[0;1;33;40m", "\x1B[0;1;36;40m", "\x1B[44m", "\x1B[0;37;40m", "\x1B[0m");
}

// `root` should be absolute, as WriteSampleSystem passes it, because the door runs from another
// directory than the tool. The value of RA is in single quotes so that its backslash survives the
// shell.
std::string SampleEnvironment(const std::filesystem::path& root) {
  return "export TIVA_DRIVE_C=" + ShellQuoted(root.string()) + "\nexport RA='C:\\RA'\n";
}

std::string SampleNodeFilesDir(const SampleSystemOptions& options) {
  return options.node_files_dir ? std::string(kNodeFilesDir) : std::string();
}

std::filesystem::path SampleNodeFilesFolder(const std::filesystem::path& root, const SampleSystemOptions& options) {
  const std::filesystem::path ra = root / "RA";
  return options.node_files_dir ? ra / kNodeFilesFolder : ra;
}

std::string WriteSampleSystem(const std::filesystem::path& root_given, const SampleSystemOptions& options) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::absolute(root_given, ec);
  if (ec) return "cannot resolve " + root_given.string() + ": " + ec.message();
  const std::filesystem::path ra = root / "RA";
  const std::filesystem::path node = ra / "NODE1";
  const std::filesystem::path door = root / "DOORS" / "QUIBO";
  std::vector<std::filesystem::path> dirs = {node, ra / "TXT", door};
  if (options.node_files_dir) dirs.push_back(ra / kNodeFilesFolder);
  for (const auto& dir : dirs) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot make " + dir.string() + ": " + ec.message();
  }
  // A single-node BBS keeps the drop files in its system directory.
  const std::filesystem::path drop_dir = options.multi_node ? node : ra;

  // What was not asked for must not linger from an earlier run.
  const std::filesystem::path unwanted[] = {
      options.write_config ? std::filesystem::path() : ra / "CONFIG.RA",
      options.write_modem ? std::filesystem::path() : ra / "MODEM.RA",
      options.write_language ? std::filesystem::path() : ra / "LANGUAGE.RA",
      options.write_language ? std::filesystem::path() : ra / "ENGLISH.RAL",
      options.write_control_file ? std::filesystem::path() : door / "quibo.ctl",
      options.write_user_on ? std::filesystem::path() : ra / "USERON.BBS",
      options.write_limits ? std::filesystem::path() : ra / "LIMITS.RA",
      (options.multi_node ? ra : node) / "EXITINFO.BBS",
      (options.multi_node ? ra : node) / "DORINFO1.DEF",
  };
  for (const auto& path : unwanted) {
    if (!path.empty()) std::filesystem::remove(path, ec);
  }
  RemoveFilesNamed(ra, IsPageStatName);
  RemoveFilesNamed(ra, IsNodeMessageName);
  RemoveFilesNamed(ra / kNodeFilesFolder, IsNodeMessageName);

  std::string error;
  if (options.write_config && !WriteFile(ra / "CONFIG.RA", BytesOf(SampleConfigRa(options)), error)) return error;
  if (options.write_modem && !WriteFile(ra / "MODEM.RA", BytesOf(SampleModemRa(options)), error)) return error;
  if (options.write_language) {
    if (!WriteFile(ra / "LANGUAGE.RA", BytesOf(SampleLanguageInfo()), error)) return error;
    const std::string ral = SampleRalFile(options);
    if (ral.empty()) return "the prompts do not fit in a language file";
    if (!WriteFile(ra / "ENGLISH.RAL", ral, error)) return error;
  }
  if (options.write_user_on && !WriteFile(ra / "USERON.BBS", SampleUserOnFile(options), error)) return error;
  if (options.write_limits && !WriteFile(ra / "LIMITS.RA", SampleLimitsFile(options), error)) return error;
  const std::vector<std::uint8_t> exit_info = SampleExitInfoFile(options);
  const std::string_view exit_info_bytes(reinterpret_cast<const char*>(exit_info.data()), exit_info.size());
  if (!WriteFile(drop_dir / "EXITINFO.BBS", exit_info_bytes, error)) return error;
  if (!WriteFile(drop_dir / "DORINFO1.DEF", SampleDorInfo(options), error)) return error;
  if (options.write_control_file && !WriteFile(door / "quibo.ctl", SampleControlFile(options), error)) return error;
  if (!WriteFile(door / "QUIBO.ASC", SampleAsciiScreen(), error)) return error;
  if (!WriteFile(door / "QUIBO.ANS", SampleAnsiScreen(), error)) return error;
  std::filesystem::path drive = root;
  if (!options.drive_path.empty()) {
    drive = std::filesystem::absolute(options.drive_path, ec);
    if (ec) return "cannot resolve " + options.drive_path + ": " + ec.message();
  }
  if (!WriteFile(root / "sample.env", SampleEnvironment(drive), error)) return error;
  if (options.page_stat && !WriteFile(ra / "PageStat.RA", *options.page_stat + std::string(kLineEnd), error)) {
    return error;
  }
  for (const SampleNodeMessage& message : options.node_messages) {
    const std::string name = "NODE" + std::to_string(message.node) + ".RA";
    if (!WriteFile(SampleNodeFilesFolder(root, options) / name, message.text, error)) return error;
  }
  return {};
}

}  // namespace tiva
