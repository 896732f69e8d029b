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
                     "       quibo [-D PATH] [-N NODE] [--link LINK] [--check]\n"
                     "\n"
                     "Quibo, the \"Is the SysOp in?\" door for the RemoteAccess BBS. The BBS\n"
                     "starts it in the node's directory, where EXITINFO.BBS and DORINFO1.DEF\n"
                     "are (or, for other BBSes, DOOR32.SYS, DOOR.SYS or DORINFO1.DEF alone),\n"
                     "and it reads quibo.ctl from its own folder (the one it was started\n"
                     "from, TIVA_DOOR_DIR or /etc/quibo).\n"
                     "\n"
                     "Host settings come from these environment variables:\n"
                     "  RA, TIVA_DRIVE_C (any drive letter), TIVA_CONSOLE, TIVA_VIDEO,\n"
                     "  TIVA_LOCAL_KEYS, TIVA_SCROLL_LOCK, TIVA_COM1 .. TIVA_COM8, TIVA_TELNET,\n"
                     "  TIVA_LOG, TIVA_DOOR_DIR, TIVA_EMULATION\n"
                     "\n"
                     "What each one means, and how to wire the door into a BBS, is told in\n"
                     "  ";
  text += kDocumentationDirectory;
  text += "/README.md\n"
          "\n"
          "  -D, --dropfile PATH  the drop file; its directory is the node's\n"
          "  -N, --node NODE      the node number (1-255)\n"
          "  --link LINK          the caller's link, as a TIVA_COMn setting\n"
          "  --check              check the set-up for these words, run no door\n"
          "  --help               show this text and end\n"
          "  --version            show the version and end\n";
  return text;
}

}  // namespace

std::optional<std::string> CommandLineReply(std::span<const char* const> argv) {
  // Skips the program name. An empty argv has none, and subspan(1) on an empty span would be
  // undefined.
  for (const std::string_view argument : argv.subspan(argv.empty() ? 0 : 1)) {
    // The whole argument must match, case included: "--versions" and "--Version" do not.
    if (argument == "--version") return VersionText();
    if (argument == "--help") return HelpText();
  }
  return std::nullopt;
}

}  // namespace quibo
