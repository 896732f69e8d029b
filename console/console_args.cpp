/*
 * Turns the console's command line into a ConsoleArgs value and supplies the help text. The parser
 * walks the arguments once, letting OptionValue consume a following value by moving the shared
 * index. Problems are not thrown or printed here: they come back as text in the error field, which
 * is empty when the arguments are usable.
 */
#include "console/console_args.h"

#include <optional>

#include "console/detach_key.h"

namespace tiva::console {

namespace {

// The value of option `name` at args[index], given as "--name=VALUE" or as
// "--name VALUE" (then `index` moves past it); nothing when args[index] is
// another option. `missing` is set when the value is not there.
std::optional<std::string> OptionValue(std::span<const std::string_view> args, std::size_t& index,
                                       std::string_view name, bool& missing) {
  const std::string_view arg = args[index];
  // The length test comes first so that arg[name.size()] stays in range. For "--video=a" the '='
  // is at index 7 and the value starts at 8; "--videos=a" has 's' there and does not match.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    return std::string(arg.substr(name.size() + 1));
  }
  if (arg != name) return std::nullopt;
  // An engaged but empty result still claims the argument, so the caller reports a missing value
  // instead of an unknown argument.
  if (index + 1 == args.size()) {
    missing = true;
    return std::string();
  }
  // The next argument is taken whatever it looks like: "--video --help" makes "--help" the file
  // name.
  return std::string(args[++index]);
}

}  // namespace

// A repeated option overwrites its earlier value, and the first error found is the one kept.
ConsoleArgs ParseConsoleArgs(std::span<const std::string_view> args) {
  ConsoleArgs parsed;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    bool missing = false;
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (auto video = OptionValue(args, index, "--video", missing)) {
      parsed.video = std::move(*video);
    } else if (auto keys = OptionValue(args, index, "--keys", missing)) {
      parsed.keys = std::move(*keys);
    } else if (parsed.error.empty()) {
      parsed.error = "unknown argument \"" + std::string(arg) + "\"";
    }
    // arg was read before the index could move, so the message names the option itself.
    if (missing && parsed.error.empty()) parsed.error = std::string(arg) + " needs a value";
  }
  // Help or version wins over errors anywhere on the line, so "--bogus --help" reports none.
  if (parsed.help || parsed.version) {
    parsed.error.clear();
  } else if (parsed.error.empty() && (parsed.video.empty() || parsed.keys.empty())) {
    // An empty value such as "--keys=" also ends here, since it counts as not given.
    parsed.error = "both --video FILE and --keys FIFO are needed";
  }
  return parsed;
}

std::string ConsoleUsage() {
  std::string text = "Usage: tiva-console --video FILE --keys FIFO\n"
                     "       tiva-console --help | --version\n"
                     "\n"
                     "Shows, in this terminal, the live local screen of a door that runs\n"
                     "without a local console (TIVA_CONSOLE=none), its status line included,\n"
                     "and passes the keys typed here to the door as the sysop's keys (F1-F10,\n"
                     "Alt keys, arrows, Up and Down for a minute more or less, ...).\n"
                     "\n"
                     "  --video FILE  the door's TIVA_VIDEO file, the screen it keeps live\n"
                     "  --keys FIFO   the door's TIVA_LOCAL_KEYS FIFO (made once with mkfifo)\n"
                     "  --help        show this text and end\n"
                     "  --version     show the version and end\n"
                     "\n";
  // The key's name comes from the shared constant, so the help follows when that changes.
  text += kDetachKeyName;
  text += " detaches: the console ends and the door goes on running. When the\n"
          "door ends, the console says so and ends. Any number of consoles may\n"
          "watch one door, and one console may attach again and again. A terminal\n"
          "smaller than 80x25 shows the screen's top-left part, with the status\n"
          "line kept on its bottom rows.\n";
  return text;
}

}  // namespace tiva::console
