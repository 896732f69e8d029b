#include "platform/posix_exec.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Standard streams first, then the kept descriptors made inheritable (a
// dup2 onto itself clears close-on-exec), then everything else closed.
int AddFileActions(const ExecRequest& request, posix_spawn_file_actions_t* actions) {
  const int streams[] = {request.standard_input, request.standard_output, request.standard_error};
  for (int target = 0; target < 3; ++target) {
    if (const int rc = posix_spawn_file_actions_adddup2(actions, streams[target], target)) return rc;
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

ExecResult WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return NotStarted(errno);
  }
  ExecResult result;
  if (WIFSIGNALED(status)) {
    result.ending = ExecEnding::kSignalled;
    result.signal = WTERMSIG(status);
  } else {
    result.ending = ExecEnding::kExited;
    result.exit_code = WEXITSTATUS(status);
  }
  return result;
}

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

  pid_t pid = 0;
  const bool on_path = request.program.find('/') == std::string::npos;
  const int rc = on_path ? posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ)
                         : posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  if (rc != 0) return NotStarted(rc);
  return WaitFor(pid);
}

}  // namespace tiva
