// board_watch.h — the board's one watching thread: every node's screen
// file, key FIFO and drop files, UserOn.BBS, the user-does files and the
// log, turned into messages for the pages.
//
// Files that change are learnt from inotify. A door writes its screen file
// through a shared mapping, which raises no notification by itself, so the
// door sets the file's time whenever its screen changed before it sleeps;
// a changed screen is then compared with what the pages show at most ten
// times a second. A still board, with pages open or not, sleeps until a
// file changes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_args.h"
#include "board/door_keys_fifo.h"
#include "board/screen_cells.h"
#include "board/video_file.h"
#include "web/log_tail.h"

namespace tiva::web {

inline constexpr int kLookMs = 100;

class BoardWatch {
 public:
  // Called with each message for every page, with the watch's lock held.
  using Broadcast = std::function<void(const std::string&)>;

  BoardWatch(board::BoardArgs board, Broadcast broadcast);
  ~BoardWatch();
  BoardWatch(const BoardWatch&) = delete;
  BoardWatch& operator=(const BoardWatch&) = delete;

  // Sets the watches and starts the thread. Folders that cannot be
  // watched are named in `warnings`; false when inotify itself fails.
  [[nodiscard]] bool Start(std::string& error, std::vector<std::string>& warnings);
  void Stop();

  // A new page: `deliver` gets the whole board (hello, every screen, who
  // is on, the log), then `join` adds the page to those Broadcast reaches,
  // both with the lock held, so the page misses nothing in between.
  void Join(const std::function<void(const std::string&)>& deliver, const std::function<void()>& join, bool may_control,
            bool read_only);
  // A page may have gone: `leave` (called with the lock held) says whether
  // it was one that had joined. With none left the screens are no longer
  // looked at.
  void Leave(const std::function<bool()>& leave);

  // Passes keys to the node's door. Empty, or why they could not go.
  std::string SendKeys(int node, const std::string& keys);

  const board::BoardArgs& Board() const { return board_; }

 private:
  struct Node {
    board::NodeSpec spec;
    std::unique_ptr<board::VideoFile> video;
    std::unique_ptr<board::DoorKeysFifo> keys;  // while its door runs
    board::ScreenCells shown{};
    bool have_shown = false;
    bool dirty = true;  // the screen file changed: look at it even without a door
  };

  void Run();
  void TakeEvents();
  void OnFileEvent(const std::string& path, std::uint32_t mask);
  void TryDoorStart(Node& node);
  void DoorEnded(Node& node);
  void Look();
  void LookAtScreen(Node& node);
  void LookAtWho();
  void LookAtLog();
  std::string NodeState(const Node& node) const;
  bool NeedsLooks() const;

  board::BoardArgs board_;
  Broadcast broadcast_;
  std::vector<Node> nodes_;
  LogTail log_;
  std::string who_;  // the who's-on message last sent
  bool who_dirty_ = true;
  bool log_dirty_ = true;
  int pages_ = 0;

  int inotify_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<std::pair<int, std::string>> watched_;  // watch descriptor, folder
  std::mutex lock_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

}  // namespace tiva::web
