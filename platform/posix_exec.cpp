#include "platform/posix_exec.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/errno_to_dos.h"
#include "platform/io_result.h"

extern char** environ;

namespace tiva {

namespace {

// The descriptors open in this process, read from /proc before any is
// touched (the directory's own descriptor is gone again by then).
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) {
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 0; fd < (limit > 0 ? limit : 1024); ++fd) fds.push_back(fd);
  } else {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') fds.push_back(std::atoi(entry->d_name));
    }
    closedir(dir);
  }
  std::erase_if(fds, [](int fd) { return fcntl(fd, F_GETFD) == -1; });
  return fds;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

bool Kept(const ExecRequest& request, int fd) {
  return std::find(request.kept_descriptors.begin(), request.kept_descriptors.end(), fd) !=
         request.kept_descriptors.end();
}

// Standard streams first (the null device where none is given, opened
// after the copies so that none of them copies it by mistake), then the
// kept descriptors made inheritable (a dup2 onto itself clears
// close-on-exec), then everything else closed.
int AddFileActions(const ExecRequest& request, posix_spawn_file_actions_t* actions) {
  const int streams[] = {request.standard_input, request.standard_output, request.standard_error};
  for (int target = 0; target < 3; ++target) {
    if (streams[target] < 0) continue;
    if (const int rc = posix_spawn_file_actions_adddup2(actions, streams[target], target)) return rc;
  }
  for (int target = 0; target < 3; ++target) {
    if (streams[target] >= 0) continue;
    if (const int rc = posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_RDWR, 0)) return rc;
  }
  for (const int fd : request.kept_descriptors) {
    if (const int rc = posix_spawn_file_actions_adddup2(actions, fd, fd)) return rc;
  }
  for (const int fd : OpenDescriptors()) {
    if (fd <= 2 || Kept(request, fd)) continue;
    if (const int rc = posix_spawn_file_actions_addclose(actions, fd)) return rc;
  }
  if (request.working_directory) {
    return posix_spawn_file_actions_addchdir_np(actions, request.working_directory->c_str());
  }
  return 0;
}

int SetDefaultSignals(posix_spawnattr_t* attributes) {
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  if (const int rc = posix_spawnattr_setsigdefault(attributes, &all)) return rc;
  if (const int rc = posix_spawnattr_setsigmask(attributes, &none)) return rc;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

ExecResult NotStarted(int host_error) {
  ExecResult result;
  result.ending = ExecEnding::kNotStarted;
  result.error = DosErrorFromErrno(host_error, dos_error::kFileNotFound);
  result.error_text = std::strerror(host_error);
  return result;
}

constexpr int kStopCheckMs = 1000;
// Without a pidfd nothing wakes the wait when the child ends: it looks
// this often instead.
constexpr int kFallbackStepMs = 100;

// A child being waited for. A pidfd (where the kernel has them) turns its
// end into readiness, so the wait can have a time limit and still wake the
// moment the child ends; a signal wakes it too.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~Child() {
    if (pidfd_ >= 0) close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // True once the child has ended (or cannot be waited for); otherwise
  // waits up to `timeout_ms` for that, less when a signal comes.
  bool Ended(int timeout_ms) {
    if (Reaped()) return true;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      (void)poll(&p, 1, timeout_ms);
    } else {
      (void)poll(nullptr, 0, std::min(timeout_ms, kFallbackStepMs));
    }
    return Reaped();
  }

  // Waits for the end however long it takes, signals or not.
  void WaitForEnd() {
    while (!Ended(kStopCheckMs)) {
    }
  }

  void Signal(int sig) const { kill(pid_, sig); }

  ExecResult Result() const {
    if (wait_error_ != 0) return NotStarted(wait_error_);
    ExecResult result;
    if (WIFSIGNALED(status_)) {
      result.ending = ExecEnding::kSignalled;
      result.signal = WTERMSIG(status_);
    } else {
      result.ending = ExecEnding::kExited;
      result.exit_code = WEXITSTATUS(status_);
    }
    return result;
  }

 private:
  bool Reaped() {
    if (ended_) return true;
    const pid_t got = waitpid(pid_, &status_, WNOHANG);
    if (got == pid_) {
      ended_ = true;
    } else if (got == -1 && errno != EINTR) {
      wait_error_ = errno;
      ended_ = true;
    }
    return ended_;
  }

  pid_t pid_;
  int pidfd_;
  bool ended_ = false;
  int status_ = 0;
  int wait_error_ = 0;
};

// Asks the child to end the way a hang-up ends a terminal's programs, then
// makes sure it does.
void EndChild(Child& child, int grace_ms) {
  child.Signal(SIGHUP);
  child.Signal(SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (child.Ended(static_cast<int>(left.count()))) return;
  }
  child.Signal(SIGKILL);
  child.WaitForEnd();
}

ExecResult WaitFor(pid_t pid, const std::function<bool()>& stop_requested, int grace_ms) {
  Child child(pid);
  // The check comes before each wait; a signal between the two is only
  // seen at the end of that wait, hence its limit.
  for (;;) {
    if (stop_requested && stop_requested()) {
      EndChild(child, grace_ms);
      break;
    }
    if (child.Ended(kStopCheckMs)) break;
  }
  return child.Result();
}

// SIGINT and SIGQUIT ignored for as long as it lives; their handling as
// it was before is put back after.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &ignore, &previous_[i]);
  }
  ~KeyboardSignalsIgnored() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  static constexpr std::array<int, 2> kSignals = {SIGINT, SIGQUIT};
  std::array<struct sigaction, 2> previous_{};
};

}  // namespace

ExecResult PosixExec::Run(const ExecRequest& request) {
  FileActions actions;
  SpawnAttributes attributes;
  if (const int rc = AddFileActions(request, actions.get())) return NotStarted(rc);
  if (const int rc = SetDefaultSignals(attributes.get())) return NotStarted(rc);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const KeyboardSignalsIgnored keyboard_signals;
  pid_t pid = 0;
  const bool on_path = request.program.find('/') == std::string::npos;
  const int rc = on_path ? posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ)
                         : posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  if (rc != 0) return NotStarted(rc);
  return WaitFor(pid, request.stop_requested, stop_grace_ms_);
}

}  // namespace tiva
