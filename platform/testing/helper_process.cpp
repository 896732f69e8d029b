#include "platform/testing/helper_process.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tiva {

namespace {

// Every message is a 32-bit length and that many bytes; answers are one
// 32-bit number. MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t received = recv(fd, bytes, size, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return false;
    bytes += received;
    size -= static_cast<std::size_t>(received);
  }
  return true;
}

// The child's whole life: it never returns into the test framework, and
// _exit skips the parent's exit handlers and leak checks.
[[noreturn]] void ServeUntilClosed(int fd, const HelperProcess::Serve& serve) {
  for (;;) {
    std::uint32_t length = 0;
    if (!ReceiveAll(fd, &length, sizeof length)) _exit(0);
    std::string request(length, '\0');
    if (!ReceiveAll(fd, request.data(), length)) _exit(1);
    const std::int32_t answer = serve(request);
    if (!SendAll(fd, &answer, sizeof answer)) _exit(1);
  }
}

// The child keeps none of the test's descriptors but its end of the
// socket: a copy of an open file would keep that open's locks and sharing
// alive after the test closed it.
void CloseAllBut(int kept) {
  constexpr unsigned kFirst = 3;  // standard input, output and error stay
  const auto fd = static_cast<unsigned>(kept);
  if (fd > kFirst) (void)close_range(kFirst, fd - 1, 0);
  (void)close_range(fd < kFirst ? kFirst : fd + 1, ~0U, 0);
}

}  // namespace

HelperProcess::HelperProcess(const Serve& serve) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("helper process: socketpair");
    std::abort();
  }
  pid_ = fork();
  if (pid_ < 0) {
    std::perror("helper process: fork");
    std::abort();
  }
  if (pid_ == 0) {
    CloseAllBut(ends[1]);
    ServeUntilClosed(ends[1], serve);
  }
  close(ends[1]);
  socket_ = ends[0];
}

HelperProcess::~HelperProcess() {
  close(socket_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

int HelperProcess::Ask(std::string_view request) {
  const auto length = static_cast<std::uint32_t>(request.size());
  std::int32_t answer = 0;
  if (!SendAll(socket_, &length, sizeof length) || !SendAll(socket_, request.data(), request.size()) ||
      !ReceiveAll(socket_, &answer, sizeof answer)) {
    return kNoAnswer;
  }
  return answer;
}

}  // namespace tiva
