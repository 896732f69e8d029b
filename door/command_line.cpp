#include "door/command_line.h"

#include <string_view>

#include "door/build_info.h"

namespace quibo {

namespace {

std::string VersionText() {
  std::string text = "quibo ";
  text += kVersion;
  text += '\n';
  return text;
}

std::string HelpText() {
  std::string text = "Usage: quibo [--help | --version]\n"
                     "       quibo [-D PATH] [-N NODE] [--link SPEC]\n"
                     "\n"
                     "Quibo, the \"Is the SysOp in?\" door for the RemoteAccess BBS. The BBS\n"
                     "starts it in the node's directory, where EXITINFO.BBS and DORINFO1.DEF\n"
                     "are (or, for other BBSes, DOOR32.SYS, DOOR.SYS or DORINFO1.DEF alone),\n"
                     "and it reads quibo.ctl from its own directory.\n"
                     "\n"
                     "Host settings come from these environment variables:\n"
                     "  RA, TIVA_DRIVE_C (any drive letter), TIVA_CONSOLE, TIVA_VIDEO,\n"
                     "  TIVA_LOCAL_KEYS, TIVA_SCROLL_LOCK, TIVA_COM1 .. TIVA_COM8, TIVA_TELNET,\n"
                     "  TIVA_LOG\n"
                     "\n"
                     "What each one means, and how to wire the door into a BBS, is told in\n"
                     "  ";
  text += kDocumentationDirectory;
  text += "/README.md\n"
          "\n"
          "  -D, --dropfile PATH  the drop file; its directory is the node's\n"
          "  -N, --node NODE      the node number (1-255)\n"
          "  --link SPEC          the caller's link, as a TIVA_COMn setting\n"
          "  --help               show this text and end\n"
          "  --version            show the version and end\n";
  return text;
}

struct Option {
  std::string_view name;  // as the command line has it, without "=VALUE"
  std::string_view value;
  bool has_value = false;
};

Option SplitOption(std::string_view argument) {
  const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
  if (equals == std::string_view::npos) return {argument, {}, false};
  return {argument.substr(0, equals), argument.substr(equals + 1), true};
}

bool ParseNode(std::string_view text, std::uint8_t& node) {
  unsigned value = 0;
  if (text.empty() || text.size() > 3) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 255) return false;
  node = static_cast<std::uint8_t>(value);
  return true;
}

// Takes one option's value into `arguments`; the problem, if any.
std::string TakeOption(std::string_view name, std::string_view value, tiva::DoorArguments& arguments) {
  if (value.empty()) return std::string(name) + " wants a value";
  if (name == "-D" || name == "--dropfile") {
    arguments.drop_file = std::string(value);
  } else if (name == "-N" || name == "--node") {
    if (!ParseNode(value, arguments.node)) return std::string(name) + " wants a node number from 1 to 255";
  } else {
    arguments.link = std::string(value);
  }
  return {};
}

bool TakesValue(std::string_view name) {
  return name == "-D" || name == "--dropfile" || name == "-N" || name == "--node" || name == "--link";
}

}  // namespace

ParsedArguments ParseDoorArguments(std::span<const char* const> argv) {
  ParsedArguments parsed;
  const std::span<const char* const> rest = argv.subspan(argv.empty() ? 0 : 1);
  for (std::size_t i = 0; i < rest.size() && parsed.problem.empty(); ++i) {
    const Option option = SplitOption(rest[i]);
    if (!TakesValue(option.name)) {
      parsed.problem = "unknown argument " + std::string(rest[i]);
    } else if (option.has_value) {
      parsed.problem = TakeOption(option.name, option.value, parsed.arguments);
    } else if (i + 1 < rest.size()) {
      parsed.problem = TakeOption(option.name, rest[++i], parsed.arguments);
    } else {
      parsed.problem = std::string(option.name) + " wants a value";
    }
  }
  return parsed;
}

std::string UsageLine(const std::string& problem) {
  return "quibo: " + problem + "\nUsage: quibo [-D PATH] [-N NODE] [--link SPEC] | --help | --version\n";
}

std::optional<std::string> CommandLineReply(std::span<const char* const> argv) {
  for (const std::string_view argument : argv.subspan(argv.empty() ? 0 : 1)) {
    if (argument == "--version") return VersionText();
    if (argument == "--help") return HelpText();
  }
  return std::nullopt;
}

}  // namespace quibo
