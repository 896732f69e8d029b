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
                     "\n"
                     "Quibo, the \"Is the SysOp in?\" door for the RemoteAccess BBS. It takes no\n"
                     "arguments: the BBS starts it in the node's directory, where EXITINFO.BBS\n"
                     "and DORINFO1.DEF are, and it reads quibo.ctl from its own directory.\n"
                     "\n"
                     "Host settings come from these environment variables:\n"
                     "  RA, TIVA_DRIVE_C (any drive letter), TIVA_CONSOLE, TIVA_VIDEO,\n"
                     "  TIVA_LOCAL_KEYS, TIVA_SCROLL_LOCK, TIVA_COM1 .. TIVA_COM8\n"
                     "\n"
                     "What each one means, and how to wire the door into a BBS, is told in\n"
                     "  ";
  text += kDocumentationDirectory;
  text += "/README.md\n"
          "\n"
          "  --help     show this text and end\n"
          "  --version  show the version and end\n";
  return text;
}

}  // namespace

std::optional<std::string> CommandLineReply(std::span<const char* const> argv) {
  for (const std::string_view argument : argv.subspan(argv.empty() ? 0 : 1)) {
    if (argument == "--version") return VersionText();
    if (argument == "--help") return HelpText();
  }
  return std::nullopt;
}

}  // namespace quibo
