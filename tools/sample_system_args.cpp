#include "tools/sample_system_args.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

namespace tiva {

namespace {

// A whole decimal number, or 0x and hexadecimal digits, within [low, high].
bool ParseNumber(std::string_view text, long long low, long long high, long long& value) {
  int base = 10;
  // std::from_chars does not accept a "0x" prefix, so it is cut off here: "0x0200" leaves "0200",
  // which is 512 in base 16. A bare "0x" is too short for this branch and later fails as a decimal
  // number, because reading stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  long long parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // All of the text has to be used up, so "12a" is refused although its start is a number. An
  // empty text and a value too large for long long are refused too. A minus sign is read, and the
  // range test below then decides; a plus sign is not accepted.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (parsed < low || parsed > high) return false;
  // Assigned only on success; a failed call leaves the caller's variable as it was.
  value = parsed;
  return true;
}

// Copies the pieces, so they do not depend on `text` afterwards. "a||b" gives three entries with
// an empty one in the middle, "a|" gives "a" and an empty entry, and an empty text gives none.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  while (true) {
    const std::size_t bar = text.find('|');
    // When no bar is left, `bar` is npos and substr takes all that remains, so the last entry is
    // stored before the loop ends.
    entries.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return entries;
}

// Splits at every `mark`; an empty text is no pieces.
std::vector<std::string_view> Pieces(std::string_view text, char mark) {
  // The pieces are views into the caller's text and are valid only as long as that text is. A mark
  // at the end yields a final empty piece.
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  while (true) {
    const std::size_t at = text.find(mark);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// "N:TEXT" with N a number from `low` to `high`; only the first colon
// parts the number from the text.
bool ParseNumbered(std::string_view text, long long low, long long high, long long& number, std::string& rest) {
  // "5:a:b" gives 5 and "a:b". "5:" is accepted with an empty rest, while ":x" is refused because
  // there is no number before the colon.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), low, high, number)) return false;
  rest = text.substr(colon + 1);
  return true;
}

// "level:minutes:limit" entries separated by commas; an empty text is an
// empty list.
bool ParseLimits(std::string_view text, std::vector<SampleLimit>& limits) {
  constexpr long long kU16 = std::numeric_limits<std::uint16_t>::max();
  // Starting from an empty list makes a second --limits replace the first instead of adding to it.
  limits.clear();
  for (const std::string_view entry : Pieces(text, ',')) {
    const std::vector<std::string_view> parts = Pieces(entry, ':');
    // "100:60:30,50:20:10" gives two records. A comma at the end leaves an empty entry, which has
    // no parts and so fails here.
    if (parts.size() != 3) return false;
    long long numbers[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
      // The upper bound is what makes the casts to 16 bits below lossless. An empty part, as in
      // "100::30", fails as well.
      if (!ParseNumber(parts[k], 0, kU16, numbers[k])) return false;
    }
    limits.push_back({static_cast<std::uint16_t>(numbers[0]), static_cast<std::uint16_t>(numbers[1]),
                      static_cast<std::uint16_t>(numbers[2])});
  }
  return true;
}

}  // namespace

std::string SampleSystemUsage() {
  return R"(usage: tiva-sample-system DIR [options]
       tiva-sample-system --help | --version

Writes a small RemoteAccess system under DIR (which stands for drive C:):
  RA/CONFIG.RA, RA/MODEM.RA, RA/USERON.BBS, RA/TXT/,
  RA/LANGUAGE.RA and RA/ENGLISH.RAL
  RA/NODE1/EXITINFO.BBS, RA/NODE1/DORINFO1.DEF   (in RA/ with --single-node)
  DOORS/QUIBO/quibo.ctl, QUIBO.ASC, QUIBO.ANS
  sample.env        shell lines: TIVA_DRIVE_C=DIR and RA='C:\RA'
Run the door from RA/NODE1 after sourcing sample.env.

The caller (EXITINFO.BBS, DORINFO1.DEF):
  --remote               a remote caller (default: local, speed 0)
  --speed N              the remote caller's speed (default 38400)
  --name TEXT            the caller's name (default "Joe Caller")
  --city TEXT            the caller's location
  --ansi | --no-ansi     the ANSI bit of the user attributes (default on)
  --avatar               the AVATAR bit of the second user attributes
  --security N           security level (default 100)
  --minutes N            minutes left (default 60)
  --minutes-used N       minutes used today (default 5)
  --status-page N        status-line page, 1 to 10 (default 1)
  --exitinfo-length N    length of EXITINFO.BBS in bytes (default 2363;
                         shorter cuts the record, longer adds filler)
  --port TEXT            fourth line of DORINFO1.DEF (default COM1)

The BBS (CONFIG.RA, MODEM.RA, USERON.BBS, LIMITS.RA):
  --single-node          MultiNode off: drop files in the system directory
  --multi-node           MultiNode on (the default): drop files in RA/NODE1
  --node-files-dir       NodeFilesDir C:\RA\NODES (made), for the user-does
                         file and node messages (default: empty, so RA)
  --paging-hours A-B     paging hours every day, HH:MM-HH:MM (default
                         00:00-23:59; "-" leaves both empty)
  --page-stat TEXT       RA/PageStat.RA holding the line TEXT (1 paging
                         hours, 2 off, 3 on; default: no file)
  --node-message N:TEXT  NODEn.RA holding TEXT as it is (no line end added;
                         may be given more than once)
  --command-codes        let Ctrl-X codes in texts run commands
  --function-key N:TEXT  the sysop's function key Alt-FN, N 1 to 10, runs TEXT
                         (at most 60 characters: "#NAME" shows a display
                         file, "?..." or empty does nothing, anything else is
                         a command line; may be given more than once)
  --shell-through-hook   the sysop's DOS shell runs through the door's program
                         hook (*C*M)
  --config-version N     configuration version (default 0x0200; 511 is too old)
  --no-config            no CONFIG.RA at all
  --no-modem             no MODEM.RA
  --no-log-file          an empty log-file name
  --speed-suffix TEXT    shown after the speed on the status line (default /ARQ)
  --node N               the caller's node in RA/USERON.BBS, 1 to 255 (default 1;
                         the node directory stays RA/NODE1)
  --useron-nodes K       records in RA/USERON.BBS, one per node (default 1, and
                         at least up to the caller's node); other nodes hold
                         other callers
  --useron-without-caller  no record of RA/USERON.BBS names the caller
  --no-useron            no RA/USERON.BBS at all
  --limits LIST          RA/LIMITS.RA with a record per "level:minutes:limit"
                         (comma-separated; the limit stands for every speed;
                         "" writes an empty file; default: no file)

The language (ENGLISH.RAL):
  --prompt N:TEXT        prompt N, 1 to 1000, says TEXT (at most 255
                         characters; may be given more than once). Prompts 72
                         and 73 are shown when the sysop shells out and comes
                         back, 473 before a function key's command runs

The door (quibo.ctl):
  --headline TEXT        line 1 (default "Is the SysOp in?")
  --pause MS             milliseconds after each animated character (default 60)
  --first "a|b|c"        messages while Scroll Lock is off
  --second "x|y|z"       messages while Scroll Lock is on
  --no-ctl               no quibo.ctl at all

  --drive-path DIR       the folder sample.env names as drive C: (default DIR
                         itself), for a tree that is moved there afterwards

  --help                 this text
  --version              the version
)";
}

SampleSystemArgs ParseSampleSystemArgs(const std::vector<std::string_view>& args) {
  SampleSystemArgs result;
  SampleSystemOptions& o = result.options;
  std::size_t i = 0;

  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };
  // The value after option `name`, if there is one.
  auto value = [&](std::string_view name, std::string_view& out) {
    if (i + 1 >= args.size()) {
      result.error = std::string(name) + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  auto number = [&](std::string_view name, long long low, long long high, long long& out) {
    std::string_view text;
    if (!value(name, text)) return false;
    if (!ParseNumber(text, low, high, out)) {
      result.error = std::string(name) + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ": " + std::string(text);
      return false;
    }
    return true;
  };
  constexpr long long kU16 = std::numeric_limits<std::uint16_t>::max();
  // HH:MM: what a paging time field of Config.RA holds after its length.
  constexpr std::size_t kPagingTextMax = config_ra_field::kPagingTextSize - 1;
  constexpr std::size_t kFunctionKeyTextMax = config_ra_field::kFunctionKeyTextSize - 1;
  constexpr std::size_t kPromptTextMax = 255;
  // Enough for every prompt a language file of the BBS holds.
  constexpr long long kHighestSamplePrompt = 1000;

  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view text;
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      return result;
    } else if (arg == "--version") {
      result.version = true;
      return result;
    } else if (arg == "--remote") {
      o.remote = true;
    } else if (arg == "--speed") {
      if (!number(arg, 0, kU16, n)) return result;
      o.speed = static_cast<std::uint16_t>(n);
    } else if (arg == "--name") {
      if (!value(arg, text)) return result;
      o.user_name = text;
    } else if (arg == "--city") {
      if (!value(arg, text)) return result;
      o.user_city = text;
    } else if (arg == "--ansi") {
      o.ansi = true;
    } else if (arg == "--no-ansi") {
      o.ansi = false;
    } else if (arg == "--avatar") {
      o.avatar = true;
    } else if (arg == "--security") {
      if (!number(arg, 0, kU16, n)) return result;
      o.security = static_cast<std::uint16_t>(n);
    } else if (arg == "--minutes") {
      if (!number(arg, 0, kU16, n)) return result;
      o.minutes_left = static_cast<std::uint16_t>(n);
    } else if (arg == "--minutes-used") {
      if (!number(arg, 0, kU16, n)) return result;
      o.minutes_used = static_cast<std::uint16_t>(n);
    } else if (arg == "--status-page") {
      if (!number(arg, 1, 10, n)) return result;
      o.status_page = static_cast<std::uint8_t>(n);
    } else if (arg == "--exitinfo-length") {
      if (!number(arg, 0, 1 << 20, n)) return result;
      o.exitinfo_length = static_cast<std::size_t>(n);
    } else if (arg == "--port") {
      if (!value(arg, text)) return result;
      o.com_port = text;
    } else if (arg == "--single-node") {
      o.multi_node = false;
    } else if (arg == "--multi-node") {
      o.multi_node = true;
    } else if (arg == "--node-files-dir") {
      o.node_files_dir = true;
    } else if (arg == "--paging-hours") {
      if (!value(arg, text)) return result;
      const std::size_t dash = text.find('-');
      if (dash == std::string_view::npos || dash > kPagingTextMax || text.size() - dash - 1 > kPagingTextMax) {
        return fail("--paging-hours: not START-END with at most five characters each: " + std::string(text));
      }
      o.paging_start = text.substr(0, dash);
      o.paging_end = text.substr(dash + 1);
    } else if (arg == "--page-stat") {
      if (!value(arg, text)) return result;
      o.page_stat = std::string(text);
    } else if (arg == "--node-message") {
      if (!value(arg, text)) return result;
      std::string message;
      if (!ParseNumbered(text, 1, 255, n, message)) {
        return fail("--node-message: not N:TEXT with a node from 1 to 255: " + std::string(text));
      }
      o.node_messages.push_back({static_cast<std::uint8_t>(n), std::move(message)});
    } else if (arg == "--command-codes") {
      o.command_codes = true;
    } else if (arg == "--function-key") {
      if (!value(arg, text)) return result;
      std::string key_text;
      if (!ParseNumbered(text, 1, static_cast<long long>(kFunctionKeyCount), n, key_text)) {
        return fail("--function-key: not N:TEXT with a key from 1 to 10: " + std::string(text));
      }
      if (key_text.size() > kFunctionKeyTextMax) {
        return fail("--function-key: the text of key " + std::to_string(n) + " is longer than 60 characters");
      }
      o.function_keys[static_cast<std::size_t>(n) - 1] = std::move(key_text);
    } else if (arg == "--shell-through-hook") {
      o.shell_through_hook = true;
    } else if (arg == "--prompt") {
      if (!value(arg, text)) return result;
      std::string prompt;
      if (!ParseNumbered(text, 1, kHighestSamplePrompt, n, prompt)) {
        return fail("--prompt: not N:TEXT with a prompt from 1 to 1000: " + std::string(text));
      }
      if (prompt.size() > kPromptTextMax) {
        return fail("--prompt: the text of prompt " + std::to_string(n) + " is longer than 255 characters");
      }
      o.prompts[static_cast<std::uint16_t>(n)] = std::move(prompt);
    } else if (arg == "--config-version") {
      if (!number(arg, 0, kU16, n)) return result;
      o.config_version = static_cast<std::uint16_t>(n);
    } else if (arg == "--no-config") {
      o.write_config = false;
    } else if (arg == "--no-modem") {
      o.write_modem = false;
    } else if (arg == "--no-log-file") {
      o.log_file = false;
    } else if (arg == "--speed-suffix") {
      if (!value(arg, text)) return result;
      o.speed_suffix = text;
    } else if (arg == "--node") {
      if (!number(arg, 1, 255, n)) return result;
      o.node = static_cast<std::uint8_t>(n);
    } else if (arg == "--useron-nodes") {
      if (!number(arg, 1, 255, n)) return result;
      o.user_on_nodes = static_cast<std::uint8_t>(n);
    } else if (arg == "--useron-without-caller") {
      o.caller_on_line = false;
    } else if (arg == "--no-useron") {
      o.write_user_on = false;
    } else if (arg == "--limits") {
      if (!value(arg, text)) return result;
      if (!ParseLimits(text, o.limits))
        return fail("--limits: not a list of level:minutes:limit: " + std::string(text));
      o.write_limits = true;
    } else if (arg == "--headline") {
      if (!value(arg, text)) return result;
      o.headline = text;
    } else if (arg == "--pause") {
      if (!number(arg, 0, std::numeric_limits<std::int16_t>::max(), n)) return result;
      o.pause_ms = static_cast<int>(n);
    } else if (arg == "--first") {
      if (!value(arg, text)) return result;
      o.first_list = SplitList(text);
    } else if (arg == "--second") {
      if (!value(arg, text)) return result;
      o.second_list = SplitList(text);
    } else if (arg == "--no-ctl") {
      o.write_control_file = false;
    } else if (arg == "--drive-path") {
      if (!value(arg, text)) return result;
      o.drive_path = text;
    } else if (arg.starts_with("-")) {
      return fail("unknown option " + std::string(arg));
    } else if (result.directory.empty()) {
      result.directory = arg;
    } else {
      return fail("more than one directory: " + std::string(arg));
    }
  }
  if (result.directory.empty()) return fail("no directory given");
  return result;
}

}  // namespace tiva
