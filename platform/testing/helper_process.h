// helper_process.h — a second process for tests of what must hold between
// processes (sharing modes, record locks): forked from the test, it answers
// each request with what its serving function returns.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tiva {

class HelperProcess {
 public:
  using Serve = std::function<int(std::string_view request)>;
  // What Ask returns when the helper is gone or the exchange broke.
  static constexpr int kNoAnswer = -1;

  // Forks now; the child runs `serve` on each request, in order, and ends
  // when this object goes. The child has a copy of the test's memory but
  // none of its open files: whatever it opens is an open of its own.
  explicit HelperProcess(const Serve& serve);
  // Lets the child end and waits for it.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Sends `request` and waits for the child's answer.
  int Ask(std::string_view request);

 private:
  int pid_ = -1;  // the child's process id
  int socket_ = -1;
};

}  // namespace tiva
