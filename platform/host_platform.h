// host_platform.h — the real platform, wired from the host settings
// (TIVA_CONSOLE, TIVA_VIDEO, TIVA_LOCAL_KEYS, TIVA_SCROLL_LOCK, TIVA_COMn).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tiva {

class HostPlatform {
 public:
  // Builds every host service; on failure returns null and says why in
  // `error` (naming the setting and the file).
  static std::unique_ptr<HostPlatform> Create(std::string* error);
  ~HostPlatform();
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  Platform& platform() { return platform_; }
  // Lines for the sysop's error stream as the door starts (the sysop's
  // terminal is too small, say).
  const std::vector<std::string>& StartNotices() const { return start_notices_; }

 private:
  HostPlatform();
  // A link on the standard streams that the drop file or the command line
  // chose after the console was opened: the console lets go of the
  // caller's terminal if it is on it.
  void LeaveCallersTerminal();
  struct Parts;
  std::unique_ptr<Parts> parts_;
  Platform platform_;
  std::vector<std::string> start_notices_;
};

}  // namespace tiva
