#include "web/board_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "board/who_is_on.h"
#include "platform/cp437.h"
#include "web/screen_update.h"

namespace tiva::web {

namespace {

using Clock = std::chrono::steady_clock;

// Changes to a folder's files; opening is watched for the key FIFOs (a
// door opens its FIFO as it starts) and ignored for everything else.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                     IN_OPEN | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

std::string Normal(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string Dump(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Glyphs(const std::string& cp437) {
  std::string out;
  for (const char ch : cp437) AppendUtf8(out, static_cast<std::uint8_t>(ch));
  return out;
}

}  // namespace

BoardWatch::BoardWatch(board::BoardArgs board, Broadcast broadcast)
    : board_(std::move(board)), broadcast_(std::move(broadcast)), log_(Normal(board_.log)) {
  for (board::NodeSpec spec : board_.nodes) {
    spec.screen = Normal(spec.screen);
    spec.keys = Normal(spec.keys);
    spec.folder = Normal(spec.folder);
    Node node;
    node.spec = std::move(spec);
    nodes_.push_back(std::move(node));
  }
}

BoardWatch::~BoardWatch() {
  Stop();
  for (const int fd : {inotify_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

bool BoardWatch::Start(std::string& error, std::vector<std::string>& warnings) {
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0 || pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot watch files: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> folders;
  for (const Node& node : nodes_) {
    folders.insert(folders.end(), {FolderOf(node.spec.screen), FolderOf(node.spec.keys), node.spec.folder});
  }
  if (!board_.system.empty()) folders.push_back(Normal(board_.system));
  if (!board::NodeFilesFolder(board_).empty()) folders.push_back(Normal(board::NodeFilesFolder(board_)));
  if (!board_.log.empty()) folders.push_back(FolderOf(log_.Path()));
  for (const std::string& folder : folders) {
    const int wd = inotify_add_watch(inotify_, folder.c_str(), kWatchMask);
    if (wd < 0) {
      warnings.push_back(folder + ": cannot be watched (" + std::strerror(errno) + ")");
      continue;
    }
    // The same folder twice gives the same descriptor.
    bool known = false;
    for (const auto& [known_wd, known_folder] : watched_) known = known || known_wd == wd;
    if (!known) watched_.emplace_back(wd, folder);
  }
  for (Node& node : nodes_) TryDoorStart(node);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void BoardWatch::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  (void)!write(wake_[1], "x", 1);
  thread_.join();
}

bool BoardWatch::NeedsLooks() const {
  if (pages_ == 0) return false;
  if (who_dirty_ || log_dirty_) return true;
  // A running door tells of each change of its screen (the file's time
  // is set), so a still screen costs no looks.
  for (const Node& node : nodes_) {
    if (node.dirty) return true;
  }
  return false;
}

void BoardWatch::Run() {
  Clock::time_point next_look = Clock::now();
  while (!stop_) {
    std::vector<pollfd> fds = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int timeout = -1;
    {
      const std::lock_guard hold(lock_);
      for (const Node& node : nodes_) {
        // A FIFO's write end reports POLLERR, whatever is asked, once the door has gone.
        if (node.keys) fds.push_back({node.keys->Descriptor(), node.keys->WantedEvents(), 0});
      }
      if (NeedsLooks()) {
        // Rounded up: a wait cut short of the look would come straight
        // back with nothing to do.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_look - Clock::now()).count();
        timeout = static_cast<int>(std::max<long long>(0, wait));
        // A look is coming anyway: file events wait in the kernel (which
        // folds repeats of one) and are taken with it, so a screen that
        // changes all the time does not wake the thread at every change.
        fds[0].fd = -1;
      }
    }
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return;
    const std::lock_guard hold(lock_);
    if (fds[1].revents != 0) {
      char drain[64];
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents != 0) TakeEvents();
    std::size_t at = 2;
    for (Node& node : nodes_) {
      // Only FIFOs that were in this round's poll set, and said something.
      if (!node.keys || at >= fds.size() || fds[at].fd != node.keys->Descriptor()) continue;
      const short revents = fds[at++].revents;
      if (revents == 0) continue;
      node.keys->OnPollResult(revents);
      if (node.keys->DoorEnded()) DoorEnded(node);
    }
    if (NeedsLooks() && Clock::now() >= next_look) {
      TakeEvents();
      Look();
      next_look = Clock::now() + std::chrono::milliseconds(kLookMs);
    }
  }
}

void BoardWatch::TakeEvents() {
  alignas(inotify_event) char buffer[8192];
  while (true) {
    const ssize_t got = read(inotify_, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: everything is looked at again.
        who_dirty_ = log_dirty_ = true;
        for (Node& node : nodes_) {
          node.dirty = true;
          TryDoorStart(node);
        }
        continue;
      }
      for (const auto& [wd, folder] : watched_) {
        if (wd == event->wd && event->len > 0) OnFileEvent(folder + "/" + event->name, event->mask);
      }
    }
  }
}

void BoardWatch::OnFileEvent(const std::string& path, std::uint32_t mask) {
  bool known = false;
  for (Node& node : nodes_) {
    if (path == node.spec.keys) {
      known = true;
      if (!node.keys) TryDoorStart(node);
    }
    if (path == node.spec.screen) {
      known = true;
      if (mask & IN_OPEN) continue;
      node.dirty = true;
      // A file made anew is opened anew.
      if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM)) node.video.reset();
    }
  }
  if (!board_.log.empty() && path == log_.Path()) {
    known = true;
    if (!(mask & IN_OPEN)) log_dirty_ = true;
  }
  if (!known && !(mask & IN_OPEN)) who_dirty_ = true;
}

void BoardWatch::TryDoorStart(Node& node) {
  board::DoorKeysFifo::Opened opened = board::DoorKeysFifo::Open(node.spec.keys);
  if (!opened.fifo) return;
  node.keys = std::move(opened.fifo);
  node.dirty = true;
  node.video.reset();
  if (pages_ > 0) broadcast_(NodeState(node));
  // The thread's poll set gets the FIFO on its next round.
  (void)!write(wake_[1], "x", 1);
}

void BoardWatch::DoorEnded(Node& node) {
  node.keys.reset();
  node.dirty = true;
  who_dirty_ = true;
  if (pages_ > 0) broadcast_(NodeState(node));
}

std::string BoardWatch::NodeState(const Node& node) const {
  return Dump({{"type", "node"}, {"node", node.spec.node}, {"live", node.keys != nullptr}});
}

void BoardWatch::Look() {
  for (Node& node : nodes_) {
    if (node.dirty) LookAtScreen(node);
  }
  if (who_dirty_) LookAtWho();
  if (log_dirty_) LookAtLog();
}

void BoardWatch::LookAtScreen(Node& node) {
  node.dirty = false;
  if (!node.video) {
    board::VideoFile::Opened opened = board::VideoFile::Open(node.spec.screen);
    if (!opened.file) return;
    node.video = std::move(opened.file);
  }
  board::ScreenCells now{};
  std::string error;
  if (!node.video->Read(now, error)) {
    node.video.reset();
    return;
  }
  const std::string update = ScreenUpdate(node.spec.node, node.have_shown ? &node.shown : nullptr, now);
  node.shown = now;
  node.have_shown = true;
  if (!update.empty() && pages_ > 0) broadcast_(update);
}

void BoardWatch::LookAtWho() {
  who_dirty_ = false;
  nlohmann::json callers = nlohmann::json::array();
  for (const board::NodeCaller& caller : board::ReadWhoIsOn(board_)) {
    callers.push_back({{"node", caller.node},
                       {"on", caller.on},
                       {"name", Glyphs(caller.name)},
                       {"city", Glyphs(caller.city)},
                       {"doing", Glyphs(caller.doing)}});
  }
  std::string who = Dump({{"type", "who"}, {"callers", std::move(callers)}});
  if (who == who_) return;
  who_ = std::move(who);
  if (pages_ > 0) broadcast_(who_);
}

void BoardWatch::LookAtLog() {
  log_dirty_ = false;
  if (board_.log.empty()) return;
  bool restarted = false;
  const std::vector<std::string> added = log_.ReadNew(restarted);
  if ((added.empty() && !restarted) || pages_ == 0) return;
  broadcast_(Dump({{"type", "log"}, {"reset", restarted}, {"lines", added}}));
}

void BoardWatch::Join(const std::function<void(const std::string&)>& deliver, const std::function<void()>& join,
                      bool may_control, bool read_only) {
  const std::lock_guard hold(lock_);
  // What changed while no page was open is brought up to date first,
  // without telling anyone: the new page gets it all below.
  const int pages = pages_;
  pages_ = 0;
  for (Node& node : nodes_) LookAtScreen(node);
  LookAtWho();
  LookAtLog();
  pages_ = pages;
  nlohmann::json nodes = nlohmann::json::array();
  for (const Node& node : nodes_) nodes.push_back(node.spec.node);
  deliver(Dump({{"type", "hello"}, {"nodes", nodes}, {"control", may_control}, {"readOnly", read_only}}));
  for (const Node& node : nodes_) {
    deliver(NodeState(node));
    if (node.have_shown) deliver(ScreenUpdate(node.spec.node, nullptr, node.shown));
  }
  deliver(who_);
  const std::vector<std::string> lines(log_.Lines().begin(), log_.Lines().end());
  deliver(Dump({{"type", "log"}, {"reset", true}, {"lines", lines}}));
  join();
  ++pages_;
  (void)!write(wake_[1], "x", 1);
}

void BoardWatch::Leave(const std::function<bool()>& leave) {
  const std::lock_guard hold(lock_);
  if (leave() && pages_ > 0) --pages_;
}

std::string BoardWatch::SendKeys(int node_number, const std::string& keys) {
  const std::lock_guard hold(lock_);
  for (Node& node : nodes_) {
    if (node.spec.node != node_number) continue;
    if (!node.keys) return "no door runs on node " + std::to_string(node_number);
    node.keys->Send(keys);
    (void)!write(wake_[1], "x", 1);
    return {};
  }
  return "no such node";
}

}  // namespace tiva::web
