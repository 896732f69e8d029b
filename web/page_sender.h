// page_sender.h — what goes out to one page, written by a thread of its
// own, so that a page that stops reading holds up nobody else: the board's
// watching thread only queues.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tiva::web {

class PageSender {
 public:
  // `write` sends one message and says whether it went; `close` asks the
  // page to go (it reconnects and gets the whole board afresh).
  using Write = std::function<bool(const std::string&)>;
  using Close = std::function<void()>;

  // More than this waiting means the page has stopped reading: what waits
  // is dropped and the page is closed.
  static constexpr std::size_t kMaxWaiting = 8 * 1024 * 1024;

  PageSender(Write write, Close close);
  ~PageSender();  // waits for the thread (a write under way ends by its timeout)
  PageSender(const PageSender&) = delete;
  PageSender& operator=(const PageSender&) = delete;

  // Never blocks.
  void Queue(std::string message);
  // True once the page has been given up (it lagged, or a write failed).
  bool GivenUp();

 private:
  void Run();

  Write write_;
  Close close_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::size_t bytes_ = 0;
  bool lagging_ = false;
  bool given_up_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tiva::web
