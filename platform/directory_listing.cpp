#include "platform/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ascii_case.h"

namespace tiva {

namespace {

// A directory's names as last listed, kept for the run: a lookup that
// misses the exact name asks the system for one stat of the directory
// instead of a whole listing, as long as nothing was added, removed or
// renamed there since (its modification and change times say so).
struct Listing {
  timespec modified{};
  timespec changed{};
  std::vector<std::string> names;
  // Listed once the directory's last change was safely in the past, so
  // that any later change must show as a new change time.
  bool settled = false;
};

struct DirectoryId {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryId&) const = default;
};

struct DirectoryIdHash {
  std::size_t operator()(const DirectoryId& id) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 31 +
                                      static_cast<std::uint64_t>(id.device));
  }
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

std::int64_t MillisecondsBetween(const timespec& from, const timespec& to) {
  return (static_cast<std::int64_t>(to.tv_sec) - from.tv_sec) * 1000 +
         (static_cast<std::int64_t>(to.tv_nsec) - from.tv_nsec) / 1'000'000;
}

// File systems whose times this system's own kernel stamps, to the
// nanosecond, from its coarse clock (or a finer one, never an earlier
// time): a network share's server or a user-space file system keeps its
// own clock, and may keep whole seconds only.
bool StampedByThisSystem(const std::string& directory) {
  struct statfs info {};
  if (statfs(directory.empty() ? "." : directory.c_str(), &info) != 0) return false;
  constexpr std::array<std::uint32_t, 6> kLocal = {
      0xEF53,      // ext2, ext3, ext4
      0x01021994,  // tmpfs
      0x58465342,  // XFS
      0x9123683E,  // Btrfs
      0xF2F52010,  // F2FS
      0x794C7630,  // overlay (its upper file system stamps)
  };
  const auto type = static_cast<std::uint32_t>(info.f_type);
  return std::find(kLocal.begin(), kLocal.end(), type) != kLocal.end();
}

// Whether a listing begun after `coarse_before` (CLOCK_REALTIME_COARSE,
// the clock the kernel stamps changes from) may be kept while the
// directory's times stay as in `info`. A change the listing missed was
// made after it began, and so stamped with at least `coarse_before`: when
// that is later than the directory's change time as listed, the missed
// change must show as a new one. Elsewhere only the directory's age
// helps: past a few clock steps, or two seconds where whole seconds are
// kept (a change time without nanoseconds).
bool SettledListing(const struct stat& info, const timespec& coarse_before, bool stamped_here) {
  const timespec& changed = info.st_ctim;
  if (stamped_here && changed.tv_nsec != 0) return Later(coarse_before, changed);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr std::int64_t kClockStepsMs = 20;
  constexpr std::int64_t kWholeSecondsMs = 2000;
  return MillisecondsBetween(changed, now) > (changed.tv_nsec != 0 ? kClockStepsMs : kWholeSecondsMs);
}

// The kept listings, shared by every thread that looks names up.
std::mutex listings_lock;

// Whether the system stamps the times of the file system that holds
// `directory` (whose stat is `info`), asked once per file system.
// Called with listings_lock held.
bool StampedByThisSystem(const std::string& directory, const struct stat& info) {
  static std::unordered_map<dev_t, bool> known;
  const auto found = known.find(info.st_dev);
  if (found != known.end()) return found->second;
  const bool stamped = StampedByThisSystem(directory);
  known.emplace(info.st_dev, stamped);
  return stamped;
}

// The names in `directory` (whose stat is `info`), listed again only when
// it may have changed; nothing when it cannot be listed (errno says why).
// Called with listings_lock held; the names stay valid while it is.
const std::vector<std::string>* NamesIn(const std::string& directory, const struct stat& info) {
  static std::unordered_map<DirectoryId, Listing, DirectoryIdHash> listings;
  Listing& kept = listings[DirectoryId{info.st_dev, info.st_ino}];
  if (kept.settled && SameTime(kept.modified, info.st_mtim) && SameTime(kept.changed, info.st_ctim)) return &kept.names;
  const bool stamped_here = StampedByThisSystem(directory, info);
  // Read before the listing begins: what it misses is stamped later.
  timespec coarse_before{};
  clock_gettime(CLOCK_REALTIME_COARSE, &coarse_before);
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return nullptr;
  kept.names.clear();
  while (const dirent* entry = readdir(listing)) kept.names.emplace_back(entry->d_name);
  closedir(listing);
  kept.modified = info.st_mtim;
  kept.changed = info.st_ctim;
  kept.settled = SettledListing(info, coarse_before, stamped_here);
  return &kept.names;
}

}  // namespace

std::optional<std::string> NameIgnoringCase(const std::string& directory, const struct stat& info,
                                            std::string_view name, int& error) {
  error = 0;
  const std::lock_guard<std::mutex> hold(listings_lock);
  const std::vector<std::string>* names = NamesIn(directory, info);
  if (names == nullptr) {
    error = errno != 0 ? errno : EIO;
    return std::nullopt;
  }
  const std::string* best = nullptr;
  for (const std::string& candidate : *names) {
    if (EqualsIgnoringCase(candidate, name) && (best == nullptr || candidate < *best)) best = &candidate;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace tiva
