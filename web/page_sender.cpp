#include "web/page_sender.h"

namespace tiva::web {

PageSender::PageSender(Write write, Close close)
    : write_(std::move(write)), close_(std::move(close)), thread_([this] { Run(); }) {}

PageSender::~PageSender() {
  {
    const std::lock_guard hold(lock_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PageSender::Queue(std::string message) {
  if (message.empty()) return;
  {
    const std::lock_guard hold(lock_);
    if (lagging_ || given_up_ || stop_) return;
    if (bytes_ + message.size() > kMaxWaiting) {
      queue_.clear();
      bytes_ = 0;
      lagging_ = true;
    } else {
      bytes_ += message.size();
      queue_.push_back(std::move(message));
    }
  }
  wake_.notify_one();
}

bool PageSender::GivenUp() {
  const std::lock_guard hold(lock_);
  return given_up_;
}

void PageSender::Run() {
  std::unique_lock hold(lock_);
  while (true) {
    wake_.wait(hold, [this] { return stop_ || lagging_ || !queue_.empty(); });
    if (stop_ || given_up_) return;
    if (lagging_) {
      given_up_ = true;
      hold.unlock();
      close_();
      return;
    }
    std::string message = std::move(queue_.front());
    queue_.pop_front();
    bytes_ -= message.size();
    hold.unlock();
    const bool sent = write_(message);
    hold.lock();
    if (!sent) {
      given_up_ = true;
      queue_.clear();
      bytes_ = 0;
      return;
    }
  }
}

}  // namespace tiva::web
