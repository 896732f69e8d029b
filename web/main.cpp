// tiva-web: the sysop's board in a browser.
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "web/web_args.h"
#include "web/web_server.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const tiva::web::WebArgs parsed = tiva::web::ParseWebArgs(args);
  if (parsed.help) {
    std::fputs(tiva::web::WebUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("tiva-web %s\n", TIVA_VERSION);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tiva-web: %s\n(tiva-web --help tells more)\n", parsed.error.c_str());
    return 2;
  }
  // The signals that end the server are taken by sigwait below, in this
  // thread only: the library's threads inherit the blocked mask.
  sigset_t endings;
  sigemptyset(&endings);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, signal);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tiva::web::WebArgs board_args = parsed;
  std::string warning;
  tiva::board::FindNodeFilesFolder(board_args.board, warning);
  if (!warning.empty()) std::fprintf(stderr, "tiva-web: %s\n", warning.c_str());
  tiva::web::WebServer server(board_args);
  std::string error;
  std::vector<std::string> warnings;
  const bool started = server.Start(error, warnings);
  for (const std::string& warning : warnings) std::fprintf(stderr, "tiva-web: %s\n", warning.c_str());
  if (!started) {
    std::fprintf(stderr, "tiva-web: %s\n", error.c_str());
    return 1;
  }
  const std::string host = parsed.listen.substr(0, parsed.listen.rfind(':'));
  // A token the sysop gave is theirs to know; one made here is printed
  // once, as part of the board's address.
  const std::string query = parsed.token_given ? std::string() : "?token=" + server.Token();
  std::printf("tiva-web: the board is at http://%s:%d/%s%s\n", host.c_str(), server.Port(), query.c_str(),
              parsed.read_only ? " (read-only)" : "");
  std::fflush(stdout);
  int taken = 0;
  sigwait(&endings, &taken);
  server.Stop();
  return 0;
}
